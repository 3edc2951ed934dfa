// Faces over FreeType: where faces are found, the metrics and the switches
// that change them, the rendered coverage and its palette.

#include "FontTestSupport.h"

#include "archive/BaseReader.h"
#include "archive/GameFiles.h"
#include "common/ProgramExit.h"
#include "support/SpecialFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

namespace {

// A reader that serves members from memory.
class MemoryReader : public BaseReader {
public:
    // Keyed by member name. open, close and getFileByIndex do nothing useful, so only lookups by
    // name work.
    std::map<CBString, std::string> members;

    int open(const CBString&, int) override { return 0; }
    int close() override { return 0; }
    CBString getArchiveName() const override { return "memory"; }
    int getNumFiles() override { return static_cast<int>(members.size()); }
    void registerCompressionType(const CBString&, int) override {}
    EntryInfo getFileByIndex(unsigned int) override { return EntryInfo(); }
    // Gives 0 for a name that is not held.
    size_t getFileLength(const CBString& name) override
    {
        auto found = members.find(name);
        return found == members.end() ? 0 : found->second.size();
    }
    // Copies the whole member into buffer, which the caller must size from getFileLength. An
    // unknown name returns 0 and writes nothing. The third argument is not used.
    size_t getFile(const CBString& name, unsigned char* buffer, int*) override
    {
        auto found = members.find(name);
        if (found == members.end()) return 0;
        std::copy(found->second.begin(), found->second.end(), buffer);
        return found->second.size();
    }
};

// Only default.ttf exists, so every style from 1 up gets a face whose W advance equals the upright
// one at size 26.
TEST(FontFaces, DefaultFaceServesEveryStyle)
{
    TempDir dir;
    dir.write("default.ttf", readFile(SANS_FACE));
    FontSystemFixture fonts(dir.path());
    Font* upright = Fonts.font(0);
    ASSERT_NE(upright, nullptr);
    for (int style = 1; style < NUM_FONT_STYLES; ++style) {
        Font* face = Fonts.font(style);
        ASSERT_NE(face, nullptr) << style;
        face->set_size(26);
        upright->set_size(26);
        EXPECT_EQ(face->advance('W'), upright->advance('W')) << style;
    }
    // A second request for style 0 gives the same pointer.
    EXPECT_EQ(Fonts.font(0), upright) << "a face is loaded once";
}

TEST(FontFaces, StyleFaceComesFromDirectoryFontsFolderOrArchive)
{
    TempDir dir;
    dir.write("default.ttf", readFile(SANS_FACE));
    dir.write("fonts/face2.ttf", readFile(SERIF_FACE));
    MemoryReader archive;
    archive.members["face4.ttf"] = readFile(SERIF_FACE);
    FontSystemFixture fonts(dir.path());
    // face2.ttf is taken from the fonts subfolder and face4.ttf from the archive that reader
    // returns. Both hold the serif face, so their advances match each other and differ from the
    // sans one.
    Fonts.reader = [&archive] { return &archive; };

    Font* sans = Fonts.font(0);
    Font* from_folder = Fonts.font(2);
    Font* from_archive = Fonts.font(4);
    for (Font* face : {sans, from_folder, from_archive}) face->set_size(40);
    // The serif face is wider than the sans one for these letters.
    EXPECT_NE(from_folder->advance('m'), sans->advance('m'));
    EXPECT_EQ(from_folder->advance('m'), from_archive->advance('m'));
}

TEST(FontFaces, MapFontRenamesAStyleFile)
{
    TempDir dir;
    dir.write("serif.ttf", readFile(SERIF_FACE));
    dir.write("default.ttf", readFile(SANS_FACE));
    FontSystemFixture fonts(dir.path());
    // Style 1 now loads serif.ttf in place of its usual name, which font_file records.
    MapFont(1, "serif.ttf");
    MapFont(9, "ignored.ttf");
    EXPECT_EQ(Fonts.font_file[1], "serif.ttf");
    Font* mapped = Fonts.font(1);
    Font* plain = Fonts.font(0);
    mapped->set_size(40);
    plain->set_size(40);
    EXPECT_NE(mapped->advance('m'), plain->advance('m'));
}

// No faces and no system fallback: asking for style 3 throws ProgramExit with status 1 and names
// face3.ttf.
TEST(FontFaces, MissingFaceIsFatalWithoutTheSystemFallback)
{
    TempDir dir;
    FontSystemFixture fonts(dir.path());
    testing::internal::CaptureStderr();
    try {
        Fonts.font(3);
        FAIL() << "a missing face must end the program";
    } catch (const ProgramExit& exit) {
        EXPECT_EQ(exit.status, 1);
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Error: failed to open font face3.ttf\n");
}

TEST(FontFaces, UninitialisedTableIsFatal)
{
    // Any request made while the table is marked uninitialised ends the program.
    Fonts.initialised = false;
    testing::internal::CaptureStderr();
    EXPECT_THROW(Fonts.font(0), ProgramExit);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "ERROR: fonts struct not initialised\n");
}

TEST(FontFaces, BrokenFaceFileIsFatal)
{
    TempDir dir;
    // The file exists but FreeType cannot open it as a face.
    dir.write("default.ttf", "not a face at all");
    FontSystemFixture fonts(dir.path());
    testing::internal::CaptureStderr();
    EXPECT_THROW(Fonts.font(0), ProgramExit);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "ERROR: Failed to open face.\n");
}

TEST(FontFaces, SystemFallbackIsAnnouncedOnceAndCoversJapaneseWhenAsked)
{
    for (bool japanese : {false, true}) {
        TempDir dir;
        // The second argument lets a system face stand in. Two styles are loaded, yet the
        // announcement must be the only line printed.
        FontSystemFixture fonts(dir.path(), true);
        Fonts.japanese = japanese;
        testing::internal::CaptureStdout();
        Font* upright = Fonts.font(0);
        Font* bold = Fonts.font(2);
        std::string out = testing::internal::GetCapturedStdout();
        ASSERT_NE(upright, nullptr);
        ASSERT_NE(bold, nullptr);
        // A position of 0 means the output starts with the announcement.
        EXPECT_EQ(out.find("No \"default.ttf\" in the game: using the system font "), 0u) << out;
        EXPECT_EQ(out.find('\n'), out.size() - 1) << "said once: " << out;
        // Hiragana "a" is there either way: a UTF-8 game gets a partner face.
        EXPECT_TRUE(upright->has_char(0x3042)) << japanese;
        EXPECT_TRUE(upright->has_char('A'));
        upright->set_size(26);
        EXPECT_GT(upright->advance(0x3042), 10.0f);
        glyph_bitmap kana = upright->render_glyph(0x3042, {255, 255, 255}, {0, 0, 0}, 0);
        EXPECT_FALSE(kana.empty());
    }
}

// Face files that are there but cannot serve: a folder, a FIFO (opening it
// would wait for a writer for ever) and a file over the face cap.
struct UnusableFace {
    // Says which kind of obstacle the case makes, for the failure messages.
    const char* what;
    // Creates the obstacle at the given path.
    void (*make)(const std::string& path);
    // The reason the error message must give.
    const char* reason;
};

const UnusableFace UNUSABLE_FACES[] = {
    {"folder", [](const std::string& path) { ASSERT_EQ(::mkdir(path.c_str(), 0700), 0); }, "not a regular file"},
    {"fifo", [](const std::string& path) { makeFifo(path); }, "not a regular file"},
    {"too large", [](const std::string& path) { makeSparseFile(path, gameFileCap(GameFileKind::FONT) + 1); },
     "file too large"},
};

TEST(FontFaces, UnusableFaceFileIsReportedAndPassedOverLikeAMissingOne)
{
    for (const UnusableFace& c : UNUSABLE_FACES) {
        TempDir first, second;
        // Both names tried in the first folder are unusable. The second folder, after the
        // semicolon, holds a real default.ttf.
        c.make(first.file("default.ttf"));
        c.make(first.file("face0.ttf"));
        second.write("default.ttf", readFile(SANS_FACE));
        FontSystemFixture fonts(first.path() + ";" + second.path());
        Font* face = nullptr;
        testing::internal::CaptureStderr();
        // finished tells whether the lookup returned with no writer opening the FIFO.
        const bool finished = finishesWithoutAWriter({first.file("default.ttf"), first.file("face0.ttf")},
                                                     [&] { face = Fonts.font(0); });
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_TRUE(finished) << c.what << ": waited for a writer";
        EXPECT_NE(face, nullptr) << c.what << ": the face of the next folder serves";
        // Each unusable name gets its own message with the reason.
        for (const char* name : {"face0.ttf", "default.ttf"})
            EXPECT_NE(err.find("Font file " + first.file(name) + " is unusable: " + c.reason + "\n"), std::string::npos)
                << c.what << ": " << err;
    }
}

// With the fallback, the folder is reported and the system face is used. Without it, the report is
// followed by the fatal message for face0.ttf, the last name tried.
TEST(FontFaces, FolderNamedLikeTheDefaultFaceFallsBackOrFailsAsAMissingFace)
{
    TempDir dir;
    dir.makeDir("default.ttf");
    const std::string unusable = "Font file " + dir.file("default.ttf") + " is unusable: not a regular file\n";
    {
        FontSystemFixture fonts(dir.path(), true);
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        Font* face = Fonts.font(0);
        const std::string err = testing::internal::GetCapturedStderr();
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_NE(face, nullptr);
        EXPECT_EQ(err, unusable);
        EXPECT_EQ(out.find("No \"default.ttf\" in the game: using the system font "), 0u) << out;
    }
    {
        FontSystemFixture fonts(dir.path(), false);
        testing::internal::CaptureStderr();
        try {
            Fonts.font(0);
            FAIL() << "without the system face a missing face ends the program";
        } catch (const ProgramExit& exit) {
            EXPECT_EQ(exit.status, 1);
        }
        EXPECT_EQ(testing::internal::GetCapturedStderr(), unusable + "Error: failed to open font face0.ttf\n");
    }
}

// A default.ttf shipped with the game prints no announcement.
TEST(FontFaces, ShippedFaceIsNeverReplacedByTheSystemOne)
{
    TempDir dir;
    dir.write("default.ttf", readFile(SERIF_FACE));
    FontSystemFixture fonts(dir.path(), true);
    testing::internal::CaptureStdout();
    Font* face = Fonts.font(0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    // DejaVu Serif has no kana, and nothing was paired with it.
    EXPECT_FALSE(face->has_char(0x3042));
}

// With subpixel off every advance is a whole number. With it on, some advances have fractions, and
// each one rounds down to its whole value.
TEST(FontMetrics, SubpixelKeepsFractionsAndOffRoundsThemDown)
{
    TempDir dir;
    dir.write("default.ttf", readFile(SANS_FACE));
    FontSystemFixture fonts(dir.path());
    Font* face = Fonts.font(0);
    face->set_size(23);
    const char* sample = "The quick brown fox jumps over the lazy dog";
    GlyphRendering switches;
    switches.subpixel = false;
    Fonts.setRendering(switches);
    bool any_fraction = false;
    std::map<char, float> whole;
    for (const char* p = sample; *p; ++p) {
        float advance = face->advance(*p);
        EXPECT_EQ(advance, std::floor(advance)) << *p;
        whole[*p] = advance;
    }
    switches.subpixel = true;
    Fonts.setRendering(switches);
    for (const char* p = sample; *p; ++p) {
        float advance = face->advance(*p);
        if (advance != std::floor(advance)) any_fraction = true;
        EXPECT_EQ(std::floor(advance), whole[*p]) << *p;
    }
    EXPECT_TRUE(any_fraction);
}

// The rendering command changes every face, including the faces of styles
// first used after it.
TEST(FontMetrics, RenderingSwitchesReachLoadedAndLaterFaces)
{
    TempDir dir;
    dir.write("default.ttf", readFile(SANS_FACE));
    FontSystemFixture fonts(dir.path());
    Font* regular = Fonts.font(0);
    // A default-constructed GlyphRendering compares equal to the state every face starts in.
    EXPECT_EQ(regular->rendering(), GlyphRendering{}) << "all switches start off";
    GlyphRendering switches;
    switches.subpixel = true;  // without hinting, which rounds advances
    switches.lightrender = true;
    Fonts.setRendering(switches);
    EXPECT_EQ(regular->rendering(), switches);
    // Style 2 is first loaded after setRendering and still gets the switches.
    EXPECT_EQ(Fonts.font(2)->rendering(), switches) << "a face loaded after the change";
    regular->set_size(23);
    bool any_fraction = false;
    for (const char* p = "quick brown fox"; *p; ++p) {
        const float advance = regular->advance(*p);
        any_fraction |= advance != std::floor(advance);
    }
    EXPECT_TRUE(any_fraction) << "the switches are in force, not only stored";
}

TEST(FontMetrics, SizesScaleAscentLineskipAndBearings)
{
    TempDir dir;
    dir.write("default.ttf", readFile(SANS_FACE));
    FontSystemFixture fonts(dir.path());
    Font* face = Fonts.font(0);
    // Doubling the size roughly doubles ascent, lineskip and advance, within 2 pixels for
    // rounding.
    EXPECT_EQ(face->size(), 26) << "a face starts at 26 pixels";
    face->set_size(20);
    int ascent20 = face->ascent();
    int lineskip20 = face->lineskip();
    float advance20 = face->advance('H');
    face->set_size(40);
    EXPECT_GT(ascent20, 0);
    EXPECT_GT(lineskip20, ascent20);
    EXPECT_NEAR(face->ascent(), 2 * ascent20, 2);
    EXPECT_NEAR(face->lineskip(), 2 * lineskip20, 2);
    EXPECT_NEAR(face->advance('H'), 2 * advance20, 2);
    float minx = -1, maxy = -1;
    // Null pointers skip the outputs not wanted. H starts at or right of the origin, and its top
    // lies above 20 and within the ascent.
    face->get_metrics('H', &minx, nullptr, nullptr, &maxy);
    EXPECT_GE(minx, 0);
    EXPECT_GT(maxy, 20);
    EXPECT_LE(maxy, face->ascent());
    EXPECT_TRUE(face->has_char('H'));
    EXPECT_FALSE(face->has_char(0x3042));
}

TEST(FontRendering, SpaceRendersNothingButAdvances)
{
    TempDir dir;
    dir.write("default.ttf", readFile(SANS_FACE));
    FontSystemFixture fonts(dir.path());
    Font* face = Fonts.font(0);
    // A space yields an empty bitmap but still has a positive advance.
    glyph_bitmap space = face->render_glyph(' ', {255, 255, 255}, {0, 0, 0}, 0);
    EXPECT_TRUE(space.empty());
    EXPECT_GT(face->advance(' '), 0);
}

TEST(FontRendering, GlyphCoverageSitsAboveTheBaselineAndMovesWithTheFraction)
{
    TempDir dir;
    dir.write("default.ttf", readFile(SANS_FACE));
    FontSystemFixture fonts(dir.path());
    Font* face = Fonts.font(0);
    face->set_size(30);
    GlyphRendering switches;
    switches.subpixel = true;
    face->setRendering(switches);
    // The last argument is the fractional horizontal offset.
    glyph_bitmap whole = face->render_glyph('l', {255, 255, 255}, {0, 0, 0}, 0.0f);
    glyph_bitmap half = face->render_glyph('l', {255, 255, 255}, {0, 0, 0}, 0.5f);
    ASSERT_FALSE(whole.empty());
    ASSERT_FALSE(half.empty());
    // top is measured up from the baseline. The pixels are rows by width bytes of coverage.
    EXPECT_GT(whole.top, 15);
    EXPECT_EQ(whole.rows, static_cast<int>(whole.pixels.size()) / whole.width);
    int full = 0;
    for (uint8_t c : whole.pixels) full += c == 255;
    EXPECT_GT(full, 10) << "the stem of an l is solid ink";
    EXPECT_NE(whole.pixels, half.pixels) << "half a pixel to the right changes the coverage";
    switches.subpixel = false;
    face->setRendering(switches);
    // With subpixel off the 0.5 offset is dropped, giving the same pixels as offset 0.
    glyph_bitmap ignored = face->render_glyph('l', {255, 255, 255}, {0, 0, 0}, 0.5f);
    EXPECT_EQ(ignored.pixels, whole.pixels) << "without fractional positioning the offset is ignored";
    // Light rendering with hinting level 2 still produces ink.
    switches.lightrender = true;
    switches.hinting = 2;
    face->setRendering(switches);
    EXPECT_FALSE(face->render_glyph('l', {255, 255, 255}, {0, 0, 0}, 0).empty());
}

// A face whose "A" spans 30 ems: at 32 pixels FreeType would fill a
// 960-pixel square for it (a hostile face reaches 32767 a side, seconds
// and a gigabyte per character). It is not drawn; the sane glyph is.
TEST(FontRendering, OversizedGlyphIsNotDrawn)
{
    const std::string seed = readFile(TAVREL_SOURCE_DIR "/fuzz/corpus/font_face/oversized_glyph");
    ASSERT_GT(seed.size(), 3u);
    // The first three bytes of the seed select fuzz modes, and the face bytes follow them.
    const auto* face = reinterpret_cast<const unsigned char*>(seed.data()) + 3;  // after the fuzz modes
    Font font(face, seed.size() - 3, nullptr, 0);
    font.set_size(32);
    const Rgb white{255, 255, 255}, black{0, 0, 0};
    ASSERT_TRUE(font.has_char('A'));
    EXPECT_TRUE(font.render_glyph('A', white, black, 0).empty());
    EXPECT_GT(font.advance('A'), 0.0f) << "it still takes its place in the line";
    // The hiragana glyph of the same face renders at a normal width, at most 40 pixels.
    const glyph_bitmap sane = font.render_glyph(0x3042, white, black, 0);
    EXPECT_FALSE(sane.empty());
    EXPECT_LE(sane.width, 40);
}

TEST(FontRendering, PaletteRunsFromBackgroundToForeground)
{
    // Index 0 is the second colour and index 255 the first, with each channel running linearly
    // between them.
    auto up = glyphPalette({255, 255, 255}, {0, 0, 0});
    auto down = glyphPalette({0, 0, 0}, {255, 255, 255});
    for (int i = 0; i < 256; ++i) {
        EXPECT_EQ(up[i], (Rgb{uint8_t(i), uint8_t(i), uint8_t(i)})) << i;
        EXPECT_EQ(down[i], (Rgb{uint8_t(255 - i), uint8_t(255 - i), uint8_t(255 - i)})) << i;
    }
    auto tint = glyphPalette({200, 100, 0}, {0, 100, 255});
    // Channels that already match, like green at 100, stay the same at every index.
    EXPECT_EQ(tint[0], (Rgb{0, 100, 255}));
    EXPECT_EQ(tint[255], (Rgb{200, 100, 0}));
    EXPECT_EQ(tint[128], (Rgb{100, 100, 127}));  // 255 - 128 * 255 / 255, truncated toward zero
}

}  // namespace
