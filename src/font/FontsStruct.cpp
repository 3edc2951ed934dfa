#include "font/FontsStruct.h"

#include "archive/BaseReader.h"
#include "archive/DirPaths.h"
#include "common/ProgramExit.h"
#include "platform/FileSystem.h"

#include <cstdio>
#include <vector>

#include <fontconfig/fontconfig.h>

FontsStruct Fonts;

namespace {

constexpr int INITIAL_FACE_SIZE_PX = 26;

bool fileExists(const CBString& path)
{
    FILE* fp = std::fopen(path.c_str(), "rb");
    if (!fp) return false;
    std::fclose(fp);
    return true;
}

int styleIndex(int style) { return ((style % NUM_FONT_STYLES) + NUM_FONT_STYLES) % NUM_FONT_STYLES; }

std::vector<unsigned char> readMember(BaseReader& reader, const CBString& name)
{
    std::vector<unsigned char> data;
    if (name.empty()) return data;
    size_t length = reader.getFileLength(name);
    if (length == 0) return data;
    data.resize(length);
    size_t got = reader.getFile(name, data.data());
    data.resize(got < length ? got : length);
    return data;
}

}  // namespace

CBString findSystemFont(int style, bool japanese)
{
    if (!FcInit()) return CBString();
    FcPattern* pattern = FcPatternCreate();
    const bool sans = (style & 4) != 0;
    // Japanese faces are mostly sans-serif; asking for serif there would
    // trade coverage for a look.
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(sans || japanese ? "sans-serif" : "serif"));
    if (japanese) FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>("ja"));
    FcPatternAddInteger(pattern, FC_WEIGHT, (style & 2) ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, (style & 1) ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    FcPatternAddBool(pattern, FC_OUTLINE, FcTrue);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    CBString file;
    if (match) {
        FcChar8* path = nullptr;
        FcLangSet* langs = nullptr;
        bool covers = !japanese || (FcPatternGetLangSet(match, FC_LANG, 0, &langs) == FcResultMatch &&
                                    FcLangSetHasLang(langs, reinterpret_cast<const FcChar8*>("ja")) == FcLangEqual);
        if (covers && FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path) {
            file = reinterpret_cast<const char*>(path);
        }
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    return file;
}

FontsStruct::~FontsStruct()
{
    clearFaces();
    FontFinished();
}

void FontsStruct::clearFaces()
{
    for (auto& face : faces) face.reset();
}

std::unique_ptr<Font> FontsStruct::loadFromDirectory(int style, const CBString& dir)
{
    const CBString& file = font_file[style];
    const CBString& metrics = metrics_file[style];
    for (const CBString& folder : {dir, dir + "fonts" + platform::PATH_SEPARATOR}) {
        if (!fileExists(folder + file)) continue;
        CBString metrics_path;
        if (!metrics.empty() && fileExists(folder + metrics)) metrics_path = folder + metrics;
        return std::make_unique<Font>(folder + file, metrics_path);
    }
    return nullptr;
}

std::unique_ptr<Font> FontsStruct::loadFromArchive(int style)
{
    BaseReader* archive = reader ? reader() : nullptr;
    if (!archive) return nullptr;
    std::vector<unsigned char> data = readMember(*archive, font_file[style]);
    if (data.empty()) return nullptr;
    std::vector<unsigned char> metrics = readMember(*archive, metrics_file[style]);
    return std::make_unique<Font>(data.data(), data.size(), metrics.empty() ? nullptr : metrics.data(),
                                  metrics.size());
}

std::unique_ptr<Font> FontsStruct::loadSystemFallback(int style)
{
    CBString file = findSystemFont(style, japanese);
    if (file.empty()) return nullptr;
    if (!fallback_announced) {
        std::printf("No \"%s\" in the game: using the system font %s\n", default_file.c_str(), file.c_str());
        std::fflush(stdout);
        fallback_announced = true;
    }
    auto face = std::make_unique<Font>(file, CBString());
    // A Latin face alone would show Japanese text in a UTF-8 script as
    // boxes: give it a Japanese partner for the characters it lacks.
    if (!japanese) {
        CBString partner = findSystemFont(style, true);
        if (!partner.empty() && partner != file) face->setFallback(std::make_unique<Font>(partner, CBString()));
    }
    return face;
}

Font* FontsStruct::font(int style)
{
    if (!initialised) {
        std::fputs("ERROR: fonts struct not initialised\n", stderr);
        exitProgram(1);
    }
    style = styleIndex(style);
    if (faces[style]) return faces[style].get();

    std::unique_ptr<Font> face;
    const int dirs = paths ? paths->get_num_paths() : 0;
    for (int i = 0; i < dirs && !face; ++i) {
        const CBString dir = paths->get_path(i);
        face = loadFromDirectory(style, dir);
        if (!face) face = loadFromArchive(style);
        if (!face && fileExists(dir + default_file)) face = std::make_unique<Font>(dir + default_file, CBString());
    }
    if (!face && dirs == 0) face = loadFromArchive(style);
    if (!face && system_fallback) face = loadSystemFallback(style);
    if (!face) {
        std::fprintf(stderr, "Error: failed to open font %s\n", font_file[style].c_str());
        exitProgram(1);
    }
    face->set_size(INITIAL_FACE_SIZE_PX);
    face->setRendering(rendering);
    faces[style] = std::move(face);
    return faces[style].get();
}

void InitialiseFontSystem(const DirPaths* paths)
{
    FontInitialise();
    Fonts.initialised = true;
    Fonts.paths = paths;
    Fonts.default_file = "default.ttf";
    Fonts.clearFaces();
    Fonts.system_fallback = true;
    Fonts.japanese = false;
    Fonts.reader = nullptr;
    Fonts.fallback_announced = false;
    for (int i = 0; i < NUM_FONT_STYLES; ++i) {
        Fonts.font_file[i] = formatString("face%d.ttf", i);
        Fonts.metrics_file[i].clear();
    }
}

void MapFont(int style, const CBString& file)
{
    if (style < 0 || style >= NUM_FONT_STYLES) return;
    Fonts.font_file[style] = file;
}

void MapMetrics(int style, const CBString& file)
{
    if (style < 0 || style >= NUM_FONT_STYLES) return;
    Fonts.metrics_file[style] = file;
}

void FontsStruct::setRendering(const GlyphRendering& switches)
{
    rendering = switches;
    for (auto& face : faces)
        if (face) face->setRendering(switches);
}
