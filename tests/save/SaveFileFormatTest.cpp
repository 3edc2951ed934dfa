// The saved-game layout: the exact bytes written, and every version and
// kind the reader accepts, read back through a re-write (a field read into
// the wrong place or forgotten on load changes the re-written bytes).

#include "SaveBytes.h"

#include "save/SaveFile.h"

#include <gtest/gtest.h>

namespace {

// Writes the record into a fresh buffer and returns the bytes from offset 0 up to the buffer's
// final io_position. A failed write is recorded as a test failure, but whatever was written is
// still returned, so the caller's own checks run as well.
std::string written(const SaveFileRecord& record, const ScreenRatio& ratio)
{
    FileIOBuffer io;
    SaveResult result = writeSaveFile(record, io, ratio);
    EXPECT_TRUE(result.ok()) << result.message;
    return io.bytes(0, io.io_position);
}

// Parses the bytes against the scene's shapes and screen ratio and returns the result. A failed
// parse is recorded as a failure, and the ParsedSave filled so far is still returned.
ParsedSave parsed(const std::string& bytes, const Scene& scene)
{
    ParsedSave out;
    SaveResult result = parseSaveFile(bytesOf(bytes), bytes.size(), scene.shapes, scene.ratio, out);
    EXPECT_TRUE(result.ok()) << result.message;
    return out;
}

TEST(SaveFileWrite, MatchesTheLayoutByteForByte)
{
    const Scene scene = makeScene();
    const std::string bytes = written(scene.record, scene.ratio);
    // The expected bytes come from handBuiltSave at version 206. The sizes are asserted first so
    // that a length mismatch stops the test before the long byte comparison.
    const std::string expected = handBuiltSave(scene, 206);
    ASSERT_EQ(bytes.size(), expected.size());
    EXPECT_EQ(bytes, expected);
    // The tag "TVL" is followed by the version as two bytes, major then minor. Here 2 and 6 give 2
    // * 100 + 6 = 206, the same reading the detection cases below use for "TVL\x03\x00" as 300.
    EXPECT_EQ(bytes.substr(0, 5), std::string("TVL\x02\x06", 5));
}

TEST(SaveFileWrite, StoresTheFixedFormsOfSpecialValues)
{
    Scene scene = makeScene();
    scene.record.music_saved = 0;  // the name is then not stored
    scene.record.cd_track = -7;    // any negative track is stored as -1
    scene.record.bars[9] = SaveBar{true, 0, 10, 10, 10, 10, 100, 1, 2, 3};  // exists, but shows 0
    scene.record.numbers[9] = SaveNumber{true, 0, 10, 10, 8, 8, 1, 2, 3};
    // These fixed forms only show after a parse, so the record is written and then read back
    // rather than compared byte for byte.
    const ParsedSave loaded = parsed(written(scene.record, scene.ratio), scene);
    // Bar 9 is flagged as existing but shows 0. It comes back as absent, and its x reads 0 instead
    // of the 10 it was given.
    EXPECT_FALSE(loaded.record.bars[9].exists);
    EXPECT_EQ(loaded.record.bars[9].x, 0);
    EXPECT_FALSE(loaded.record.numbers[9].exists);
    EXPECT_EQ(loaded.record.music_name, "");
    EXPECT_EQ(loaded.record.cd_track, -1);
    // Sprite 3's trans comes back as 256 from its stored -1, while sprite 999 keeps 128 unchanged.
    EXPECT_EQ(loaded.record.sprites[3].trans, 256);  // written as -1
    EXPECT_EQ(loaded.record.sprites[999].trans, 128);
    EXPECT_EQ(loaded.record.erase_text_window_mode, 2);
}

TEST(SaveFileRoundTrip, EveryFieldComesBackInScreenUnits)
{
    const Scene scene = makeScene();
    const std::string bytes = written(scene.record, scene.ratio);
    const ParsedSave loaded = parsed(bytes, scene);
    EXPECT_EQ(loaded.kind, SAVE_KIND_TAVREL);
    EXPECT_EQ(loaded.version, 206);
    // Re-writing the loaded record must give the same bytes. A field read into the wrong slot or
    // skipped on load would change them.
    EXPECT_EQ(written(loaded.record, scene.ratio), bytes);
    // Spot checks of conversions and order, which a re-write alone would
    // not catch if read and write were wrong the same way.
    EXPECT_EQ(loaded.record.sprites[3].x, 40);
    // 469 / 2 * 2 is 468 in integer arithmetic, so the odd bottom edge loses 1 on its way through
    // the conversion and back.
    EXPECT_EQ(loaded.record.window_bottom, 469 / 2 * 2);
    EXPECT_EQ(loaded.record.nest_infos.size(), 3u);
    // The second stack entry's step of -2 checks that a negative loop step keeps its sign.
    EXPECT_EQ(loaded.record.nest_infos[1].step, -2);
    EXPECT_EQ(loaded.record.nest_infos[2].to, 6);
    // 65536 needs more than 16 bits, so this checks that array elements are not narrowed on the
    // way through the file.
    EXPECT_EQ(loaded.record.arrays[1].data[2], 65536);
    EXPECT_EQ(loaded.record.log_pages[1], "second ~~page\n");
    EXPECT_TRUE(loaded.record.bars[7].exists);
    EXPECT_FALSE(loaded.record.bars[8].exists);
    // The glyph height stays 24 after the round trip, unlike coordinates, which go through the
    // screen ratio.
    EXPECT_EQ(loaded.record.numbers[42].glyph_height, 24);  // a glyph size is no coordinate
}

TEST(SaveFileRoundTrip, TheNameTrailerIsAcceptedAndIgnored)
{
    const Scene scene = makeScene();
    const std::string bytes = written(scene.record, scene.ratio);
    // Each trailer is a quoted name followed by '*'. The second has quote characters inside the
    // name, and the parse must still succeed.
    for (const std::string trailer : {"\"\"*", "\"Chapter \"3\"\"*"}) {
        ParsedSave out;
        const std::string file = bytes + trailer;
        EXPECT_TRUE(parseSaveFile(bytesOf(file), file.size(), scene.shapes, scene.ratio, out).ok()) << trailer;
    }
}

// What a file of an older version leaves at its defaults.
SaveFileRecord asLoadedFrom(const SaveFileRecord& record, int version)
{
    // Starts from the full record and resets what an older file lacks. The resets are cumulative:
    // before 204 the transformed sprites are defaults, before 203 every sprite's trans is 256, and
    // before 202 each array keeps its size but holds zeros. Version 200 gets all three.
    SaveFileRecord expected = record;
    if (version < 204) expected.transformed_sprites.assign(SAVE_TRANSFORMED_SPRITE_COUNT, SaveTransformedSprite{});
    if (version < 203)
        for (SaveSprite& sprite : expected.sprites) sprite.trans = 256;
    if (version < 202)
        for (SaveArray& array : expected.arrays) array.data.assign(array.data.size(), 0);
    return expected;
}

TEST(SaveFileVersions, OlderFilesLoadWithTheFieldsTheyHave)
{
    const Scene scene = makeScene();
    for (int version : {200, 201, 202, 203, 204, 205}) {
        SCOPED_TRACE(version);
        ParsedSave out;
        const std::string file = handBuiltSave(scene, version);
        SaveShapes shapes = scene.shapes;
        // Files before 202 carry no arrays. The shapes handed to the parser list none, and the
        // expected record drops them too.
        if (version < 202) shapes.arrays.clear();
        ASSERT_TRUE(parseSaveFile(bytesOf(file), file.size(), shapes, scene.ratio, out).ok());
        EXPECT_EQ(out.version, version);
        SaveFileRecord expected = asLoadedFrom(scene.record, version);
        if (version < 202) expected.arrays.clear();
        // Both records are compared through the bytes they write at the current version.
        EXPECT_EQ(written(out.record, scene.ratio), written(expected, scene.ratio));
    }
}

TEST(SaveFileVersions, HeaderValuesBeyondTheFirstAreSkipped)
{
    const Scene scene = makeScene();
    std::string file = handBuiltSave(scene, 206);
    // n = 3: the default type style and two values of a later writer.
    file.replace(9, 8, Bytes().i32(3).i32(scene.record.default_encoding).i32(77).i32(-5).data());
    ParsedSave out;
    ASSERT_TRUE(parseSaveFile(bytesOf(file), file.size(), scene.shapes, scene.ratio, out).ok());
    EXPECT_EQ(written(out.record, scene.ratio), written(scene.record, scene.ratio));
}

TEST(SaveFileKinds, FamilyAndAncestorFilesAreRecognised)
{
    Scene scene = makeScene();
    // The three text colours are set to 255, the same values the untagged family detection case
    // below carries.
    scene.record.text_red = scene.record.text_green = scene.record.text_blue = 255;
    SaveFileRecord expected = scene.record;
    expected.default_encoding = 0;  // those kinds have no header values

    const std::string family = handBuiltSave(scene, 206, SAVE_KIND_FAMILY);
    ParsedSave out;
    ASSERT_TRUE(parseSaveFile(bytesOf(family), family.size(), scene.shapes, scene.ratio, out).ok());
    EXPECT_EQ(out.kind, SAVE_KIND_FAMILY);
    EXPECT_EQ(out.version, 206);
    EXPECT_EQ(written(out.record, scene.ratio), written(expected, scene.ratio));

    // The ancestor file is the hand-built ancestor body behind the prefix "MRH" with version bytes
    // 2 and 4. The reported version 204 therefore comes from that prefix.
    std::string ancestor = "MRH" + std::string("\x02\x04", 2) + handBuiltSave(scene, 204, SAVE_KIND_ANCESTOR);
    ASSERT_TRUE(parseSaveFile(bytesOf(ancestor), ancestor.size(), scene.shapes, scene.ratio, out).ok());
    EXPECT_EQ(out.kind, SAVE_KIND_ANCESTOR);
    EXPECT_EQ(out.version, 204);
    EXPECT_EQ(written(out.record, scene.ratio), written(expected, scene.ratio));
}

TEST(SaveFileKinds, DetectionFollowsTheFirstBytes)
{
    // Tagged input reads its version from bytes 3 and 4, and its body starts at offset 5. The
    // untagged family layout gives version 206 with the body at 0. A near miss falls back to
    // ancestor with version 0 and body offset 5. The near misses are a fourth value of 1 instead
    // of 0, only two 255 values, or an empty input.
    struct Case {
        std::string bytes;
        int kind, version;
        size_t body;
    } cases[] = {
        {std::string("TVL\x02\x06", 5), SAVE_KIND_TAVREL, 206, 5},
        {std::string("MRH\x02\x03", 5), SAVE_KIND_ANCESTOR, 203, 5},
        {std::string("TVL\x03\x00", 5), SAVE_KIND_TAVREL, 300, 5},
        {Bytes().i32(1).i32(0).i32(0).i32(0).i32(1).i32(255).i32(255).i32(255).data(), SAVE_KIND_FAMILY, 206, 0},
        {Bytes().i32(1).i32(0).i32(0).i32(1).i32(1).i32(255).i32(255).i32(255).data(), SAVE_KIND_ANCESTOR, 0, 5},
        {Bytes().i32(1).i32(0).i32(0).i32(0).i32(1).i32(255).i32(255).data(), SAVE_KIND_ANCESTOR, 0, 5},
        {"", SAVE_KIND_ANCESTOR, 0, 5},
    };
    for (const Case& c : cases) {
        const SaveKind kind = detectSaveKind(bytesOf(c.bytes), c.bytes.size());
        EXPECT_EQ(kind.kind, c.kind) << testing::PrintToString(c.bytes);
        EXPECT_EQ(kind.version, c.version) << testing::PrintToString(c.bytes);
        EXPECT_EQ(kind.body_offset, c.body) << testing::PrintToString(c.bytes);
    }
}

TEST(SaveFileKinds, VersionsOutsideTheKnownRangeAreRefusedWithTheirMessages)
{
    const Scene scene = makeScene();
    struct Case {
        std::string bytes;
        SaveError error;
        const char* message;
    } cases[] = {
        {std::string("TVL\x02\x07", 5) + "rest", SaveError::NEWER_VERSION,
         "Save file is newer than 2.6, please use the latest Tavrel.\n"},
        {std::string("TVL\x01\x63", 5) + "rest", SaveError::OLD_VERSION,
         "Old Mireth save files are not supported. Please use Mireth to finish your game, or start over.\n"},
        {"not a save file at all, just text", SaveError::OLD_VERSION,
         "Old Mireth save files are not supported. Please use Mireth to finish your game, or start over.\n"},
    };
    // Version 2.7 (207) is past the newest known version, 206. "TVL\x01\x63" reads as 1 * 100 + 99
    // = 199, and plain text is detected as ancestor version 0; both get the old-version message.
    for (const Case& c : cases) {
        ParsedSave out;
        const SaveResult result = parseSaveFile(bytesOf(c.bytes), c.bytes.size(), scene.shapes, scene.ratio, out);
        EXPECT_EQ(result.error, c.error);
        EXPECT_EQ(result.message, c.message);
    }
}

TEST(SaveFileWrite, AStackEntryOfAnUnknownModeIsRefused)
{
    Scene scene = makeScene();
    // Mode 3 is outside the nesting modes the writer handles.
    scene.record.nest_infos[1].nest_mode = 3;
    FileIOBuffer io;
    const SaveResult result = writeSaveFile(scene.record, io, scene.ratio);
    EXPECT_EQ(result.error, SaveError::UNHANDLED_NESTING_MODE);
    EXPECT_EQ(result.message, "encountered unhandled nesting mode\n");
    // io_position stays 0, so a refused record leaves no bytes counted as written.
    EXPECT_EQ(io.io_position, 0u);
}

TEST(SaveFileWrite, AStringWithAZeroByteKeepsTheFileAligned)
{
    Scene scene = makeScene();
    // The stored string stops at the zero byte. Variable 1 still reads -1 afterwards, showing that
    // the fields after the string were not shifted.
    scene.record.variables[0].str = std::string("ab\0cd", 5);
    const ParsedSave loaded = parsed(written(scene.record, scene.ratio), scene);
    EXPECT_EQ(loaded.record.variables[0].str, "ab");
    EXPECT_EQ(loaded.record.variables[1].num, -1);
}

TEST(SaveFileWrite, ScaledCoordinatesTruncateTowardZero)
{
    Scene scene = makeScene();
    // Tracing x: -7 * 2 = -14, and -14 / 3 = -4 toward zero. Reading back, -4 * 3 / 2 = -6. For y:
    // 7 gives 14 / 3 = 4, and 4 * 3 / 2 = 6.
    scene.ratio = ScreenRatio{3, 2};  // screen = script * 3 / 2
    scene.record.sprites[3].x = -7;   // script -7 * 2 / 3 = -4 (toward zero)
    scene.record.sprites[3].y = 7;    // 4
    const ParsedSave loaded = parsed(written(scene.record, scene.ratio), scene);
    EXPECT_EQ(loaded.record.sprites[3].x, -6);
    EXPECT_EQ(loaded.record.sprites[3].y, 6);
}

}  // namespace
