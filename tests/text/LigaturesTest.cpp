/*
 * Tests the ligature table used when text is decoded with a face: the default groups of quotes,
 * punctuation, f ligatures and escapes, the bar that keeps the next character plain, fallback to a
 * shorter key when the face lacks a glyph, and editing the table with AddLigature, DeleteLigature
 * and ClearLigatures. The table is the shared trie `ligs`, and every fixture here holds a
 * LigatureTableGuard for the length of its test.
 */
#include <gtest/gtest.h>

#include "TextTestSupport.h"

namespace {

struct LigatureCase {
    const char* name;
    int groups;
    std::string text;
    Decoded expected;
};

class DefaultLigature : public ::testing::TestWithParam<LigatureCase> {
protected:
    LigatureTableGuard guard;
};

TEST_P(DefaultLigature, ReplacesKeyWhenFaceHasGlyph)
{
    const LigatureCase& c = GetParam();
    DefaultLigatures(c.groups);
    UTF8Encoding utf8;
    FakeFace face;
    EXPECT_EQ(decode(utf8, c.text, &face), c.expected);
    const Decoded plain = decode(utf8, c.text);
    // Without a face no key is replaced: every text here starts with an ASCII byte, so the plain
    // decode must take just 1 byte.
    EXPECT_EQ(plain.length, c.text[0] & 0x80 ? plain.length : 1) << "no ligatures without a face";
}

INSTANTIATE_TEST_SUITE_P(
    Quotes, DefaultLigature,
    ::testing::Values(LigatureCase{"Grave", LIGATURES_QUOTES, "`a", {0x2018, 1}},
                      LigatureCase{"TwoGraves", LIGATURES_QUOTES, "``a", {0x201C, 2}},
                      LigatureCase{"Apostrophe", LIGATURES_QUOTES, "'s", {0x2019, 1}},
                      LigatureCase{"TwoApostrophes", LIGATURES_QUOTES, "''", {0x201D, 2}},
                      LigatureCase{"ThreeApostrophesTakeTwo", LIGATURES_QUOTES, "'''", {0x201D, 2}}),
    [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    Punctuation, DefaultLigature,
    ::testing::Values(LigatureCase{"Ellipsis", LIGATURES_PUNCTUATION, "...", {0x2026, 3}},
                      LigatureCase{"TwoDotsArePlain", LIGATURES_PUNCTUATION, "..x", {'.', 1}},
                      LigatureCase{"EnDash", LIGATURES_PUNCTUATION, "--x", {0x2013, 2}},
                      LigatureCase{"EmDash", LIGATURES_PUNCTUATION, "---", {0x2014, 3}},
                      LigatureCase{"Copyright", LIGATURES_PUNCTUATION, "(c)", {0x00A9, 3}},
                      LigatureCase{"Registered", LIGATURES_PUNCTUATION, "(r)", {0x00AE, 3}},
                      LigatureCase{"Trademark", LIGATURES_PUNCTUATION, "(tm)", {0x2122, 4}},
                      LigatureCase{"TrademarkCutShort", LIGATURES_PUNCTUATION, "(t", {'(', 1}},
                      LigatureCase{"Dagger", LIGATURES_PUNCTUATION, "++", {0x2020, 2}},
                      LigatureCase{"DoubleDagger", LIGATURES_PUNCTUATION, "+++", {0x2021, 3}},
                      LigatureCase{"Bullet", LIGATURES_PUNCTUATION, "**", {0x2022, 2}},
                      LigatureCase{"NoBreakSpace", LIGATURES_PUNCTUATION, "%_", {0x00A0, 2}},
                      LigatureCase{"ThinSpace", LIGATURES_PUNCTUATION, "%.", {0x2009, 2}},
                      LigatureCase{"NonBreakingHyphen", LIGATURES_PUNCTUATION, "%-", {0x2011, 2}}),
    [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    FLigatures, DefaultLigature,
    ::testing::Values(LigatureCase{"Ff", LIGATURES_F, "ff", {0xFB00, 2}},
                      LigatureCase{"Fi", LIGATURES_F, "fi", {0xFB01, 2}},
                      LigatureCase{"Fl", LIGATURES_F, "fl", {0xFB02, 2}},
                      LigatureCase{"Ffi", LIGATURES_F, "ffi", {0xFB03, 3}},
                      LigatureCase{"Ffl", LIGATURES_F, "ffl", {0xFB04, 3}},
                      LigatureCase{"FfThenOther", LIGATURES_F, "ffa", {0xFB00, 2}},
                      LigatureCase{"NotInGroup", LIGATURES_QUOTES, "fi", {'f', 1}}),
    [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    Escapes, DefaultLigature,
    ::testing::Values(LigatureCase{"At", LIGATURES_ESCAPES, "#@", {'@', 2}},
                      LigatureCase{"Slash", LIGATURES_ESCAPES, "#/", {'/', 2}},
                      LigatureCase{"Backslash", LIGATURES_ESCAPES, "#\\", {'\\', 2}},
                      LigatureCase{"Underscore", LIGATURES_ESCAPES, "#_", {'_', 2}},
                      LigatureCase{"Circumflex", LIGATURES_ESCAPES, "#^", {'^', 2}},
                      LigatureCase{"Grave", LIGATURES_ESCAPES, "#`", {'`', 2}},
                      LigatureCase{"Exclamation", LIGATURES_ESCAPES, "#!", {'!', 2}},
                      LigatureCase{"NumberSign", LIGATURES_ESCAPES, "##", {'#', 2}},
                      LigatureCase{"OtherIsPlain", LIGATURES_ESCAPES, "#a", {'#', 1}}),
    [](const auto& info) { return std::string(info.param.name); });

class LigatureTable : public ::testing::Test {
protected:
    LigatureTableGuard guard;
    UTF8Encoding utf8;
    FakeFace face;
};

TEST_F(LigatureTable, FaceWithoutGlyphFallsBackToShorterKey)
{
    DefaultLigatures(LIGATURES_F);
    FakeFace no_ffi({0xFB03});
    // With 0xFB03 given to the face, "ffi" falls back to the 2-byte "ff" key; with all five f
    // ligatures given, to a plain 'f'.
    EXPECT_EQ(decode(utf8, "ffi", &no_ffi), (Decoded{0xFB00, 2}));
    FakeFace no_f_ligatures({0xFB00, 0xFB01, 0xFB02, 0xFB03, 0xFB04});
    EXPECT_EQ(decode(utf8, "ffi", &no_f_ligatures), (Decoded{'f', 1}));
}

TEST_F(LigatureTable, BarKeepsNextCharacterPlain)
{
    DefaultLigatures(LIGATURES_QUOTES | LIGATURES_F);
    // The bar is consumed together with the character after it, so the length counts both.
    EXPECT_EQ(decode(utf8, "|'", &face), (Decoded{'\'', 2}));
    EXPECT_EQ(decode(utf8, "f|i", &face), (Decoded{'f', 1}));
    EXPECT_EQ(decode(utf8, "|i", &face), (Decoded{'i', 2}));
    EXPECT_EQ(decode(utf8, "||'", &face), (Decoded{'|', 2}));
    EXPECT_EQ(decode(utf8, "|", &face), (Decoded{'|', 1}));
    // A bar at the end, or before a zero byte, is a plain bar of length 1.
    EXPECT_EQ(decode(utf8, std::string("|\0", 2), &face), (Decoded{'|', 1}));
    // A bar before a multibyte character covers all of it: 1 + 2 bytes.
    EXPECT_EQ(decode(utf8, "|\xC3\xA9", &face), (Decoded{0xE9, 3}));
    EXPECT_EQ(decode(utf8, "|\x14", &face), (Decoded{0x14, 2}));
}

TEST_F(LigatureTable, JoinerBreaksLigature)
{
    DefaultLigatures(LIGATURES_F);
    // The three-byte sequence between 'f' and 'i' ends the match after 'f'; placed before the
    // pair, it is taken into the result, 3 + 2 = 5 bytes.
    EXPECT_EQ(decode(utf8, "f\xE2\x80\x8Ci", &face), (Decoded{'f', 1}));
    EXPECT_EQ(decode(utf8, "\xE2\x80\x8C" "fi", &face), (Decoded{0xFB01, 5}));
}

TEST_F(LigatureTable, ControlCodesComeBeforeLigatures)
{
    AddLigature("\x14", 0x41);
    // The 0x17 control sequence decodes as one three-byte unit with a ligature in the table.
    EXPECT_EQ(decode(utf8, "\x17\x01\x01", &face), (Decoded{0x17, 3}));
}

TEST_F(LigatureTable, NonAsciiKeys)
{
    AddLigature("\xE3\x81\x82\xE3\x81\x84", 0x3300);
    EXPECT_EQ(decode(utf8, "\xE3\x81\x82\xE3\x81\x84", &face), (Decoded{0x3300, 6}));
    // A key cut short falls back to its first three-byte character alone.
    EXPECT_EQ(decode(utf8, "\xE3\x81\x82\xE3\x81", &face), (Decoded{0x3042, 3}));
}

TEST_F(LigatureTable, AddDeleteAndClear)
{
    AddLigature("ab", 0x100);
    AddLigature("abc", 0x101);
    EXPECT_EQ(decode(utf8, "abc", &face), (Decoded{0x101, 3}));
    DeleteLigature("abc");
    EXPECT_EQ(decode(utf8, "abc", &face), (Decoded{0x100, 2}));
    // Deleting a key prunes nodes left with neither key nor children, up to the root once "ab"
    // goes too.
    EXPECT_EQ(ligs.children.at('a')->children.at('b')->children.count('c'), 0u) << "emptied node removed";
    DeleteLigature("ab");
    EXPECT_TRUE(ligs.children.empty());
    DeleteLigature("zz");  // absent: nothing happens
    AddLigature("ab", 0x100);
    AddLigature("ab", 0x102);
    EXPECT_EQ(decode(utf8, "ab", &face), (Decoded{0x102, 2})) << "re-adding replaces";
    AddLigature("", 0x41);
    EXPECT_EQ(decode(utf8, "x", &face), (Decoded{'x', 1})) << "an empty key is ignored";
    ClearLigatures();
    EXPECT_EQ(decode(utf8, "ab", &face), (Decoded{'a', 1}));
}

TEST_F(LigatureTable, DeleteKeepsLongerKeys)
{
    AddLigature("ab", 0x100);
    AddLigature("abc", 0x101);
    DeleteLigature("ab");
    EXPECT_EQ(decode(utf8, "abc", &face), (Decoded{0x101, 3}));
    EXPECT_EQ(decode(utf8, "abd", &face), (Decoded{'a', 1}));
    // Deleting "ab" keeps the 'b' node on the path to "abc", with key_length 2.
    EXPECT_EQ(ligs.children.at('a')->children.at('b')->key_length, 2);
}

TEST_F(LigatureTable, LookupNeverReadsPastEnd)
{
    DefaultLigatures(LIGATURES_PUNCTUATION);
    const std::string text = "(tm)";
    int length = 0;
    // An end at offset 3 hides the ')', so only '(' comes back, length 1, though the buffer holds
    // the whole key.
    EXPECT_EQ(utf8.DecodeWithLigatures(text.data(), text.data() + 3, &face, length), '(');
    EXPECT_EQ(length, 1);
    // The string-and-offset overload reads to the string's end; at offset 4, the end, it returns 0
    // with length 0.
    EXPECT_EQ(utf8.DecodeWithLigatures(text, 0, &face, length), 0x2122);
    EXPECT_EQ(length, 4);
    EXPECT_EQ(utf8.DecodeWithLigatures(text, 4, &face, length), 0);
    EXPECT_EQ(length, 0);
}

TEST_F(LigatureTable, Cp932HasNoLigatures)
{
    DefaultLigatures(LIGATURES_QUOTES | LIGATURES_F);
    CP932Encoding cp932;
    // Code page 932 decoding ignores both the table and the bar: each comes back as one plain
    // byte.
    EXPECT_EQ(decode(cp932, "fi", &face), (Decoded{'f', 1}));
    EXPECT_EQ(decode(cp932, "|'", &face), (Decoded{'|', 1}));
}

}  // namespace
