// "envdata" and "global.sav": round trips, the optional envdata tail, the
// inverted volumes, and refusal of damaged files.

#include "SaveBytes.h"

#include "save/EnvData.h"
#include "save/GlobalData.h"

#include <gtest/gtest.h>

namespace {

// The default fullscreen flags, with only the top bit set. The parser is given this value, and it
// is expected wherever no tagged tail supplies flags.
constexpr int32_t MEDIA_FULLSCREEN = int32_t(0x80000000u);

// Fields 1 to 13 of an envdata file.
Bytes envFields(int32_t voice_stored = 30, int32_t speed = 2)
{
    Bytes b;
    // In order: fullscreen mode, reserved flag a, speed, page skip, font, reserved flag b,
    // reserved string, stored voice volume, stored effect volume 0, stored music volume 100, then
    // three zero fields. Stored volumes are inverted, so 30 reads as 70, 0 as 100 and 100 as 0.
    b.i32(1).i32(0).i32(speed).i32(1).str("IPAGothic").i32(0).str("kept").i32(voice_stored).i32(0).i32(100).i32(0);
    b.i32(0).u8(0);
    return b;
}

EnvDataRecord parsedEnv(const std::string& file)
{
    EnvDataRecord out;
    // The flags start at -99, so the test shows the parser writes the default itself when there is
    // no tail.
    out.fullscreen_flags = -99;
    // The length is passed apart from the pointer, so the cut test can parse a prefix of the same
    // bytes.
    const SaveResult result = parseEnvData(bytesOf(file), file.size(), MEDIA_FULLSCREEN, out);
    EXPECT_TRUE(result.ok()) << result.message;
    return out;
}

TEST(EnvData, FieldsAreReadAsTheTableSays)
{
    const EnvDataRecord env = parsedEnv(envFields().data());
    EXPECT_TRUE(env.fullscreen_mode);
    EXPECT_FALSE(env.reserved_flag_a);
    EXPECT_EQ(env.text_speed_no, 2);
    EXPECT_TRUE(env.page_skip_mode);
    EXPECT_EQ(env.default_font, "IPAGothic");
    EXPECT_FALSE(env.reserved_flag_b);
    EXPECT_EQ(env.reserved_string, "kept");
    EXPECT_EQ(env.voice_volume, 70);  // stored 30
    EXPECT_EQ(env.effect_volume, 100);
    EXPECT_EQ(env.music_volume, 0);
    EXPECT_FALSE(env.kidokumode);
    EXPECT_EQ(env.fullscreen_flags, MEDIA_FULLSCREEN);  // no tail: the default
}

TEST(EnvData, TheTailGivesTheFullScreenFlagsOnlyAfterTheTag)
{
    // Flags come only from the exact tag followed by four bytes, placed either directly after the
    // fields or after the marker 1000. Any other tail is ignored and the file is still accepted
    // with the default flags.
    struct Case {
        const char* name;
        std::string tail;
        int32_t flags;
    } cases[] = {
        {"no tail", "", MEDIA_FULLSCREEN},
        {"marker, tag, flags", Bytes().i32(1000).i32(ENVDATA_TAG).i32(0x11).data(), 0x11},
        {"tag, flags", Bytes().i32(ENVDATA_TAG).i32(0x22).data(), 0x22},
        {"marker only", Bytes().i32(1000).data(), MEDIA_FULLSCREEN},
        {"marker, other value", Bytes().i32(1000).i32(5).i32(0x33).data(), MEDIA_FULLSCREEN},
        {"other value, then tag", Bytes().i32(7).i32(ENVDATA_TAG).i32(0x44).data(), MEDIA_FULLSCREEN},
        {"a stray byte", "x", MEDIA_FULLSCREEN},
        {"marker and a stray byte", Bytes().i32(1000).raw("xy").data(), MEDIA_FULLSCREEN},
    };
    // Each tail is appended to the same thirteen fields. parsedEnv also fails the test when
    // parsing is refused.
    for (const Case& c : cases) EXPECT_EQ(parsedEnv(envFields().data() + c.tail).fullscreen_flags, c.flags) << c.name;
}

TEST(EnvData, RoundTripsAndWritesTheFullTail)
{
    // The record starts from the missing-file defaults, so fields not set below keep those values.
    EnvDataRecord env = missingEnvData(MEDIA_FULLSCREEN);
    env.fullscreen_mode = true;
    env.text_speed_no = 0;
    env.default_font = "Mono";
    env.reserved_flag_b = false;
    env.reserved_string = "x";
    env.voice_volume = 70;
    env.effect_volume = 0;
    env.music_volume = 55;
    env.fullscreen_flags = 0x1234;
    FileIOBuffer io;
    ASSERT_TRUE(writeEnvData(env, io).ok());
    const std::string file = io.bytes(0, io.io_position);
    // The writer inverts the volumes (70 to 30, 0 to 100, 55 to 45). It always ends with the
    // marker 1000, the tag, whose little-endian bytes are "TAVR", and the flags.
    const std::string expected = Bytes()
                                     .i32(1).i32(1).i32(0).i32(0).str("Mono").i32(0).str("x").i32(30).i32(100).i32(45)
                                     .i32(1).i32(0).u8(0).i32(1000).raw("TAVR").i32(0x1234)
                                     .data();
    EXPECT_EQ(file, expected);
    const EnvDataRecord back = parsedEnv(file);
    // Writing the parsed record again must reproduce the bytes exactly, so reading loses nothing
    // that writing puts out.
    FileIOBuffer again;
    ASSERT_TRUE(writeEnvData(back, again).ok());
    EXPECT_EQ(again.bytes(0, again.io_position), file);
}

TEST(EnvData, ReadValuesAreHeldToTheirRanges)
{
    // Stored voice -50 reads as 150, and speed 9 is above the top speed 2. Both are clamped.
    EnvDataRecord env = parsedEnv(envFields(-50, 9).data());
    EXPECT_EQ(env.voice_volume, 100);  // 100 - (-50) = 150
    EXPECT_EQ(env.text_speed_no, 2);
    // 100 - 0x7fffffff is negative but fits in 32 bits, so it clamps to 0. Speed -3 clamps to the
    // lowest speed, 0.
    env = parsedEnv(envFields(0x7fffffff, -3).data());
    EXPECT_EQ(env.voice_volume, 0);
    EXPECT_EQ(env.text_speed_no, 0);
}

TEST(EnvData, AnEmptyFontNameBecomesSansAndAMissingFileHasFullVolumes)
{
    Bytes b;
    // Both strings are empty. An empty font name is replaced by "Sans", while the empty reserved
    // string is accepted as it is.
    b.i32(0).i32(1).i32(1).i32(0).str("").i32(1).str("").i32(0).i32(0).i32(0).i32(1).i32(0).u8(0);
    EXPECT_EQ(parsedEnv(b.data()).default_font, "Sans");
    const EnvDataRecord missing = missingEnvData(MEDIA_FULLSCREEN);
    EXPECT_EQ(missing.default_font, "Sans");
    EXPECT_EQ(missing.voice_volume, 100);
    EXPECT_EQ(missing.text_speed_no, 1);
    EXPECT_TRUE(missing.kidokumode);
    EXPECT_EQ(missing.fullscreen_flags, MEDIA_FULLSCREEN);
}

TEST(EnvData, AFileCutBeforeTheOptionalTailIsRefused)
{
    const std::string full = envFields().data();
    const std::string tagged = full + Bytes().i32(1000).i32(ENVDATA_TAG).i32(0x55).data();
    std::vector<size_t> cuts;
    // Every length shorter than the thirteen fields is refused. A length inside the optional tail
    // is refused only when it cuts the flags after a tag.
    for (size_t cut = 0; cut < full.size(); ++cut) cuts.push_back(cut);
    cuts.push_back(tagged.size() - 1);  // the flags after the tag cut short
    // This cut leaves one of the four flag bytes, and the cut above leaves three.
    cuts.push_back(tagged.size() - 3);
    for (size_t cut : cuts) {
        EnvDataRecord out;
        // On refusal the output must stay untouched, so the parser fills nothing before it knows
        // the whole file is good.
        out.default_font = "untouched";
        const SaveResult result = parseEnvData(bytesOf(tagged), cut, MEDIA_FULLSCREEN, out);
        EXPECT_EQ(result.error, SaveError::DAMAGED) << cut;
        EXPECT_EQ(result.message.find("envdata is damaged"), 0u) << result.message;
        EXPECT_EQ(out.default_font, "untouched") << cut;
    }
}

GlobalDataRecord globals(int border)
{
    GlobalDataRecord record;
    record.global_border = border;
    // The file holds the variables from the border to 4095, so there are 4096 - border of them.
    // Only the first and last are set, and the rest keep their defaults.
    record.variables.resize(size_t(4096 - border));
    record.variables.front() = {11, "first global"};
    record.variables.back() = {-3, "last"};
    return record;
}

TEST(GlobalData, HoldsTheVariablesFromTheBorderTo4095)
{
    FileIOBuffer io;
    ASSERT_TRUE(writeGlobalData(globals(200), io).ok());
    const std::string file = io.bytes(0, io.io_position);
    // Each variable is 4 bytes of number plus its string and a terminator, so an empty one takes 5
    // bytes. With border 200 that is 3896 * 5 + 12 + 4.
    EXPECT_EQ(file.size(), 3896u * 5 + std::string("first global").size() + std::string("last").size());
    // The first 17 bytes are the number 11 (4 bytes), "first global" (12 bytes) and its
    // terminator.
    EXPECT_EQ(file.substr(0, 17), Bytes().i32(11).str("first global").data());
    GlobalDataRecord back;
    // The parser is given the same border, because the number of records comes from the border,
    // not from the file.
    ASSERT_TRUE(parseGlobalData(bytesOf(file), file.size(), 200, back).ok());
    EXPECT_EQ(back.variables.size(), 3896u);
    EXPECT_EQ(back.variables.back().str, "last");
    FileIOBuffer again;
    ASSERT_TRUE(writeGlobalData(back, again).ok());
    EXPECT_EQ(again.bytes(0, again.io_position), file);
}

TEST(GlobalData, AFileOfAnotherSizeIsRefused)
{
    FileIOBuffer io;
    ASSERT_TRUE(writeGlobalData(globals(4000), io).ok());
    const std::string file = io.bytes(0, io.io_position);
    struct Case {
        const char* name;
        std::string bytes;
        int border;
    } cases[] = {
        {"cut inside the last record", file.substr(0, file.size() - 2), 4000},
        {"cut at a record boundary", file.substr(0, file.size() - 9), 4000},
        {"empty", "", 4000},
        {"extra bytes", file + "x", 4000},
        {"written for another border", file, 4001},
        {"read for a lower border", file, 0},
    };
    for (const Case& c : cases) {
        GlobalDataRecord out;
        out.global_border = -1;
        const SaveResult result = parseGlobalData(bytesOf(c.bytes), c.bytes.size(), c.border, out);
        EXPECT_EQ(result.error, SaveError::DAMAGED) << c.name;
        EXPECT_EQ(result.message.find("global.sav is damaged"), 0u) << result.message;
        // The record keeps its -1 border, so nothing is filled before the refusal.
        EXPECT_EQ(out.global_border, -1) << c.name;
    }
}

TEST(GlobalData, ABorderOutsideTheVariablesIsClamped)
{
    GlobalDataRecord back;
    // A border above 4096 is clamped to 4096, which leaves no variables. Empty input with a null
    // pointer is then accepted.
    ASSERT_TRUE(parseGlobalData(nullptr, 0, 5000, back).ok());  // no global variables at all
    EXPECT_TRUE(back.variables.empty());
    EXPECT_EQ(back.global_border, 4096);
}

}  // namespace
