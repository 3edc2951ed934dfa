/*
 * Finds, loads and caches one face for each type style. font() returns a cached face, or else
 * searches each search directory in turn: first the directory and its "fonts" subfolder, then the
 * archive, then that directory's default face. With no directories, only the archive is tried. A
 * fontconfig system face is the last resort before the program exits. InitialiseFontSystem must
 * run before font(). MapFont and MapMetrics change file names only for styles whose faces are not
 * loaded yet.
 */
#include "font/FontsStruct.h"

#include "archive/BaseReader.h"
#include "archive/DirPaths.h"
#include "archive/GameFiles.h"
#include "common/ProgramExit.h"
#include "platform/FileSystem.h"

#include <cstdio>
#include <vector>

#include <fontconfig/fontconfig.h>

// The single global instance that the free functions below configure.
FontsStruct Fonts;

namespace {

constexpr int INITIAL_FACE_SIZE_PX = 26;

// Wraps any int into 0..7, negatives included: -1 gives ((-1 % 8) + 8) % 8 = 7, and 10 gives 2.
int styleIndex(int style) { return ((style % NUM_FONT_STYLES) + NUM_FONT_STYLES) % NUM_FONT_STYLES; }

// The bytes of a face or metrics file, or none. A file that is there but
// cannot serve (a folder, a FIFO, a file over the cap, a read error) is
// reported and then treated as missing, so the search goes on to the next
// place and in the end to the fallback face. An empty file is no face.
std::vector<unsigned char> usableBytes(GameFileRead read, const CBString& name)
{
    if (read.ok()) return std::move(read.bytes);
    // Any status other than not found is reported; a plain absence stays silent because the search
    // expects many misses.
    if (read.status != GameFileRead::NOT_FOUND) {
        std::fprintf(stderr, "Font file %s is unusable: %s\n", read.path.empty() ? name.c_str() : read.path.c_str(),
                     read.reason());
    }
    return {};
}

std::unique_ptr<Font> faceFrom(const std::vector<unsigned char>& data, const std::vector<unsigned char>& metrics)
{
    // An empty metrics vector passes a null pointer, so the face loads without metrics.
    return std::make_unique<Font>(data.data(), data.size(), metrics.empty() ? nullptr : metrics.data(),
                                  metrics.size());
}

}  // namespace

CBString findSystemFont(int style, bool japanese)
{
    // Without a working fontconfig the result is an empty name, and the caller moves on.
    if (!FcInit()) return CBString();
    FcPattern* pattern = FcPatternCreate();
    // Style bits are 4 for sans-serif, 2 for bold and 1 for italic, so style 6 asks for bold roman
    // sans-serif.
    const bool sans = (style & 4) != 0;
    // Japanese faces are mostly sans-serif; asking for serif there would
    // trade coverage for a look.
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(sans || japanese ? "sans-serif" : "serif"));
    if (japanese) FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>("ja"));
    FcPatternAddInteger(pattern, FC_WEIGHT, (style & 2) ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, (style & 1) ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    FcPatternAddBool(pattern, FC_OUTLINE, FcTrue);
    // Configuration and default substitution complete the pattern before it is matched.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    CBString file;
    if (match) {
        FcChar8* path = nullptr;
        FcLangSet* langs = nullptr;
        // For Japanese, a match counts only when its language set covers "ja" exactly; otherwise
        // no file name is returned even though fontconfig found a face.
        bool covers = !japanese || (FcPatternGetLangSet(match, FC_LANG, 0, &langs) == FcResultMatch &&
                                    FcLangSetHasLang(langs, reinterpret_cast<const FcChar8*>("ja")) == FcLangEqual);
        if (covers && FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path) {
            file = reinterpret_cast<const char*>(path);
        }
        // Both patterns are destroyed on every path that created them.
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    return file;
}

FontsStruct::~FontsStruct()
{
    // Faces are dropped before FontFinished, the counterpart of the FontInitialise call in
    // InitialiseFontSystem.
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
    const GameFiles files(paths, nullptr);
    // The first folder holding usable face bytes wins even when its metrics file is missing; the
    // face then loads without metrics.
    for (const CBString& folder : {dir, dir + "fonts" + platform::PATH_SEPARATOR}) {
        std::vector<unsigned char> data = usableBytes(files.readInFolder(folder, file, GameFileKind::FONT), file);
        if (data.empty()) continue;
        std::vector<unsigned char> metrics_data;
        if (!metrics.empty())
            metrics_data = usableBytes(files.readInFolder(folder, metrics, GameFileKind::FONT), metrics);
        return faceFrom(data, metrics_data);
    }
    return nullptr;
}

std::unique_ptr<Font> FontsStruct::loadFromArchive(int style)
{
    // The reader is asked on each load, so an archive swapped in by a command serves the faces
    // loaded after the swap.
    BaseReader* archive = reader ? reader() : nullptr;
    if (!archive) return nullptr;
    const GameFiles files(paths, archive);
    std::vector<unsigned char> data =
        usableBytes(files.readMember(font_file[style], GameFileKind::FONT), font_file[style]);
    if (data.empty()) return nullptr;
    std::vector<unsigned char> metrics;
    if (!metrics_file[style].empty())
        metrics = usableBytes(files.readMember(metrics_file[style], GameFileKind::FONT), metrics_file[style]);
    return faceFrom(data, metrics);
}

std::unique_ptr<Font> FontsStruct::loadDefault(const CBString& dir)
{
    std::vector<unsigned char> data =
        usableBytes(GameFiles(paths, nullptr).readInFolder(dir, default_file, GameFileKind::FONT), default_file);
    // The default face never gets a metrics file.
    return data.empty() ? nullptr : faceFrom(data, {});
}

std::unique_ptr<Font> FontsStruct::loadSystemFallback(int style)
{
    CBString file = findSystemFont(style, japanese);
    if (file.empty()) return nullptr;
    // The notice prints once per initialisation, however many styles fall back.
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
        // The partner is attached only when it is a different file, so a face is never its own
        // fallback.
        if (!partner.empty() && partner != file) face->setFallback(std::make_unique<Font>(partner, CBString()));
    }
    return face;
}

Font* FontsStruct::font(int style)
{
    // Calling this before InitialiseFontSystem is fatal.
    if (!initialised) {
        std::fputs("ERROR: fonts struct not initialised\n", stderr);
        exitProgram(1);
    }
    style = styleIndex(style);
    // Cached faces are returned as they are: a later MapFont for this style has no effect until
    // clearFaces runs.
    if (faces[style]) return faces[style].get();

    std::unique_ptr<Font> face;
    const int dirs = paths ? paths->get_num_paths() : 0;
    // The loop stops at the first face found, so an earlier directory's default.ttf beats a later
    // directory's own style file.
    for (int i = 0; i < dirs && !face; ++i) {
        const CBString dir = paths->get_path(i);
        face = loadFromDirectory(style, dir);
        if (!face) face = loadFromArchive(style);
        if (!face) face = loadDefault(dir);
    }
    // With no search directories, the archive is the only game source.
    if (!face && dirs == 0) face = loadFromArchive(style);
    if (!face && system_fallback) face = loadSystemFallback(style);
    if (!face) {
        std::fprintf(stderr, "Error: failed to open font %s\n", font_file[style].c_str());
        exitProgram(1);
    }
    // Every new face starts at 26 px with the current glyph switches.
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
    // Faces from an earlier setup are dropped so that the new paths and names apply.
    Fonts.clearFaces();
    Fonts.system_fallback = true;
    Fonts.japanese = false;
    Fonts.reader = nullptr;
    Fonts.fallback_announced = false;
    for (int i = 0; i < NUM_FONT_STYLES; ++i) {
        // Styles 0 to 7 default to face0.ttf through face7.ttf, without metrics.
        Fonts.font_file[i] = formatString("face%d.ttf", i);
        Fonts.metrics_file[i].clear();
    }
}

void MapFont(int style, const CBString& file)
{
    // Out-of-range styles are ignored here, not wrapped as font() wraps them.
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
    // The switches are stored so that font() hands them to faces loaded later.
    rendering = switches;
    for (auto& face : faces)
        if (face) face->setRendering(switches);
}
