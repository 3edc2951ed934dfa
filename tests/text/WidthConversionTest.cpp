/*
 * Tests conversion between half-width and full-width forms in the current file encoding. hantozen
 * widens and zentohan narrows whole strings, while the Code variants handle one 16-bit code.
 * Characters without a counterpart, invalid bytes and control codes are copied through unchanged.
 * Under code page 932 the same functions work on that code page's bytes, and isNonspacing is
 * checked at the edges of its mark ranges.
 */
#include <gtest/gtest.h>

#include "TextTestSupport.h"
#include "text/WidthConversion.h"

namespace {

// half and full must convert into each other in both directions, so each pair is a round trip.
struct WidthCase {
    const char* name;
    std::string half;
    std::string full;
};

class WidthUtf8 : public ::testing::TestWithParam<WidthCase> {};

TEST_P(WidthUtf8, ConvertsBothWays)
{
    const WidthCase& c = GetParam();
    EXPECT_EQ(hantozen(c.half), c.full);
    EXPECT_EQ(zentohan(c.full), c.half);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WidthUtf8,
    ::testing::Values(
        WidthCase{"DigitsSpaceLetters", "12 ab", "\xEF\xBC\x91\xEF\xBC\x92\xE3\x80\x80\xEF\xBD\x81\xEF\xBD\x82"},
        WidthCase{"FirstAndLastPrintable", "!~", "\xEF\xBC\x81\xEF\xBD\x9E"},
        // U+FF71 (half-width A) <-> U+30A2; U+FF9E/U+FF9F <-> the spacing marks U+309B/U+309C.
        WidthCase{"Katakana", "\xEF\xBD\xB1", "\xE3\x82\xA2"},
        WidthCase{"SoundMarks", "\xEF\xBE\x9E\xEF\xBE\x9F", "\xE3\x82\x9B\xE3\x82\x9C"},
        WidthCase{"MiddleDotAndLongVowel", "\xEF\xBD\xA5\xEF\xBD\xB0", "\xE3\x83\xBB\xE3\x83\xBC"},
        WidthCase{"Empty", "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WidthConversion, LeavesOtherCharactersAlone)
{
    // Voiced katakana (U+30AC) has no single half-width form; hiragana and
    // kanji have none at all; invalid bytes are copied, not dropped.
    const std::string kept = "\xE3\x82\xAC\xE3\x81\x82\xE4\xBA\x9C\xFF\x80";
    EXPECT_EQ(zentohan(kept), kept);
    EXPECT_EQ(hantozen("\xE3\x81\x82\xFF\n"), "\xE3\x81\x82\xFF\n");
    EXPECT_EQ(hantozen(std::string("\x14", 1)), "\x14") << "control codes are not text";
}

TEST(WidthConversion, EveryHalfWidthKatakanaRoundTrips)
{
    // Every half-width katakana from 0xFF65 to 0xFF9F must widen into 0x309B to 0x30FC and narrow
    // back to itself, so the mapping is one-to-one over that range.
    for (uint16_t half = 0xFF65; half <= 0xFF9F; ++half) {
        const uint16_t full = hantozenCode(half);
        ASSERT_NE(full, half);
        ASSERT_GE(full, 0x309B);
        ASSERT_LE(full, 0x30FC);
        ASSERT_EQ(zentohanCode(full), half) << std::hex << half;
    }
    EXPECT_EQ(hantozenCode(0xFF61), 0xFF61) << "outside the converted range";
    // Codes with no single half-width form come back as given.
    EXPECT_EQ(zentohanCode(0x30AC), 0x30AC);
    EXPECT_EQ(zentohanCode(0x30F4), 0x30F4);
    EXPECT_EQ(zentohanCode(0x3099), 0x3099) << "the combining mark is not converted";
}

// ScopedFileEncoding makes both functions read and write code page 932 bytes for this test only.
TEST(WidthConversion, Cp932ScriptConvertsInCodePage)
{
    CP932Encoding cp932;
    ScopedFileEncoding scoped(cp932);
    // "1 A" and half-width katakana A (0xB1) become their two-byte forms.
    EXPECT_EQ(hantozen("1 A\xB1"), "\x82\x50\x81\x40\x82\x60\x83\x41");
    EXPECT_EQ(zentohan("\x82\x50\x81\x40\x82\x60\x83\x41"), "1 A\xB1");
    // Pairs whose trail byte is a backslash are whole characters: katakana
    // "so" (0x83 0x5C) converts, the kanji 0x95 0x5C is kept.
    EXPECT_EQ(zentohan("\x83\x5C"), "\xBF");
    EXPECT_EQ(zentohan("\x95\x5C"), "\x95\x5C");
    EXPECT_EQ(zentohan("\x85\x40\x80"), "\x85\x40\x80") << "invalid bytes kept";
}

struct NonspacingCase {
    uint16_t code;
    bool expected;
};

class Nonspacing : public ::testing::TestWithParam<NonspacingCase> {};

TEST_P(Nonspacing, MatchesMarkCategory)
{
    // The cases sit on both sides of range edges, such as 0x036F and 0x0370, or 0xFE26 and 0xFE27.
    EXPECT_EQ(isNonspacing(GetParam().code), GetParam().expected) << std::hex << GetParam().code;
}

INSTANTIATE_TEST_SUITE_P(Cases, Nonspacing,
                         ::testing::Values(NonspacingCase{0x0300, true}, NonspacingCase{0x036F, true},
                                           NonspacingCase{0x0370, false}, NonspacingCase{0x02FF, false},
                                           NonspacingCase{0x3099, true}, NonspacingCase{0x309B, false},
                                           NonspacingCase{0x302E, true}, NonspacingCase{0xFE26, true},
                                           NonspacingCase{0xFE27, false}, NonspacingCase{0x0903, false},
                                           NonspacingCase{'a', false}, NonspacingCase{0xFFFF, false},
                                           // Added after Unicode 5.1.
                                           NonspacingCase{0x0816, false}, NonspacingCase{0xFE2F, false}));

}  // namespace
