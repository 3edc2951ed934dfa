/*
 * Checks how ~tag~ text becomes control codes. TranslateTag turns one tag into a control-code
 * string and reports how many tag bytes it consumed. translateTagGroup handles one group that
 * starts after its opening tilde, and parseTags rewrites every group in a string.
 * Encoding::SetStyle applies one style letter to a bit set. Each test captures stderr around the
 * call, so warnings and the fatal "non-matching ~tags~" error are compared as exact text. Fatal
 * errors arrive as a thrown ProgramExit with status 1.
 */
#include <gtest/gtest.h>

#include "TextTestSupport.h"
#include "common/ProgramExit.h"
#include "text/Tags.h"

namespace {

// Builds a byte string from int values so the tables can list control codes and value bytes such
// as 0xFF; each value is narrowed to char.
std::string bytes(std::initializer_list<int> values)
{
    std::string out;
    for (int v : values) out += static_cast<char>(v);
    return out;
}

// One TranslateTag case: expected_count is the number of tag bytes consumed, e.g. 3 for "=20~"
// because the digits stop before the tilde.
struct TagCase {
    const char* name;
    std::string tag;
    std::string expected;
    int expected_count;
};

// Relative tags carry 8192 plus or minus the amount: "x-20" gives 8172, whose low seven bits are
// 0x6C and next seven 0x3F; "+100000" falls below zero, becomes 0 and is written as 0xFF 0xFF.
class TranslateTag : public ::testing::TestWithParam<TagCase> {};

// Worked value: for "=300", 300 is 0x12C, so the bytes after 0x17 are 0x2C and 2, and all 4 tag
// bytes are consumed.
TEST_P(TranslateTag, GivesControlCodeAndCount)
{
    const TagCase& c = GetParam();
    UTF8Encoding utf8;
    // Starts at -1 so a call that never writes count fails the comparison, even for cases that
    // expect 1.
    int count = -1;
    ::testing::internal::CaptureStderr();
    // The range holds only the tag bytes; the call stops at the first byte it cannot use, such as
    // a tilde.
    EXPECT_EQ(utf8.TranslateTag(c.tag.data(), c.tag.data() + c.tag.size(), count), c.expected);
    // Every case here is a known tag, so none may warn.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(count, c.expected_count);
}

// Value bytes: low seven bits, then the next seven, each 0xFF when zero.
INSTANTIATE_TEST_SUITE_P(
    Cases, TranslateTag,
    ::testing::Values(
        TagCase{"StyleDefault", "d", bytes({0x10}), 1}, TagCase{"ItalicOff", "r", bytes({0x11}), 1},
        TagCase{"ItalicToggle", "i", bytes({0x12}), 1}, TagCase{"BoldOff", "t", bytes({0x13}), 1},
        TagCase{"BoldToggle", "b", bytes({0x14}), 1}, TagCase{"SansOff", "f", bytes({0x15}), 1},
        TagCase{"SansToggle", "s", bytes({0x16}), 1},
        TagCase{"SizeSet", "=20~", bytes({0x17, 20, 0xFF}), 3},
        TagCase{"SizeSetTwoValueBytes", "=300", bytes({0x17, 300 & 0x7F, 300 >> 7}), 4},
        TagCase{"SizeSetMissingNumberIsZero", "=~", bytes({0x17, 0xFF, 0xFF}), 1},
        TagCase{"SizeSetHugeIsClamped", "=99999999999", bytes({0x17, 0x7F, 0x7F}), 12},
        // 8192 - 4 = 8188 = 0x1FFC: "+" makes the type smaller.
        TagCase{"SizeSmaller", "+4", bytes({0x18, 0x7C, 0x3F}), 2},
        // 8192 + 4 = 8196 = 0x2004.
        TagCase{"SizeLarger", "-4", bytes({0x18, 0x04, 0x40}), 2},
        TagCase{"SizeRelativeHugeIsClamped", "+100000", bytes({0x18, 0xFF, 0xFF}), 7},
        TagCase{"SizePercent", "%150", bytes({0x19, 150 & 0x7F, 150 >> 7}), 4},
        TagCase{"XRight", "x+20", bytes({0x1A, 20, 0x40}), 4},
        TagCase{"XLeft", "x-20", bytes({0x1A, 0x6C, 0x3F}), 4},
        TagCase{"XSet", "x20", bytes({0x1B, 20, 0xFF}), 3},
        TagCase{"XSetZero", "x", bytes({0x1B, 0xFF, 0xFF}), 1},
        TagCase{"XSignWithoutDigits", "x+", bytes({0x1A, 0xFF, 0x40}), 2},
        TagCase{"YDown", "y+5", bytes({0x1C, 5, 0x40}), 3},
        TagCase{"YUp", "y-5", bytes({0x1C, 0x7B, 0x3F}), 3},
        TagCase{"YSet", "y128", bytes({0x1D, 0xFF, 0x01}), 4},
        TagCase{"StyleSet", "c7", bytes({0x1E, 7, 0xFF}), 2},
        TagCase{"IndentSet", "n", bytes({0x1F, 0x10}), 1}, TagCase{"IndentClear", "u", bytes({0x1F, 0x11}), 1},
        TagCase{"Space", " ", "", 1}, TagCase{"DigitsStopAtEnd", "=12", bytes({0x17, 12, 0xFF}), 3}),
    [](const auto& info) { return std::string(info.param.name); });

// An unknown letter warns and consumes only the letter, leaving its digits, so "q5" counts 1; an
// empty range yields nothing and a count of 0.
TEST(TranslateTagWarnings, UnknownLetterWarnsAndYieldsNothing)
{
    UTF8Encoding utf8;
    const std::string tag = "q5";
    int count = 0;
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(utf8.TranslateTag(tag.data(), tag.data() + tag.size(), count), "");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Warning: unknown tag ~q~\n");
    EXPECT_EQ(count, 1);
    // begin equals end here, so the range is empty.
    EXPECT_EQ(utf8.TranslateTag(tag.data(), tag.data(), count), "");
    EXPECT_EQ(count, 0);
}

// Every value from 0 to CONTROL_VALUE_MASK must encode as the code plus exactly two value bytes
// with no zero byte, and must decode back. For example, 128 encodes as 0xFF then 0x01 because its
// low seven bits are zero; 0xFF in both bytes stands for 0.
TEST(ControlCodes, ValueBytesRoundTripAndNeverHoldZero)
{
    for (int value = 0; value <= CONTROL_VALUE_MASK; ++value) {
        const std::string code = controlCodeBytes(CODE_SIZE_SET, value);
        ASSERT_EQ(code.size(), 3u);
        // The value is streamed into the failure message to show which one broke.
        ASSERT_EQ(code.find('\0'), std::string::npos) << value;
        ASSERT_EQ(controlCodeValue(static_cast<unsigned char>(code[1]), static_cast<unsigned char>(code[2])), value);
    }
    EXPECT_EQ(controlCodeValue(0xFF, 0xFF), 0);
}

// Each letter that yields a control code must translate into one control character spanning all
// its bytes. The trailing "z" shows that the decoder stops at the code's end instead of running
// into the next character.
TEST(ControlCodes, TranslatedTagsDecodeAsOneControlCharacter)
{
    UTF8Encoding utf8;
    const std::string letters = "drbitfs=x+yc%n";
    for (char letter : letters) {
        const std::string tag = std::string(1, letter) + "3";
        int count = 0;
        const std::string code = utf8.TranslateTag(tag.data(), tag.data() + tag.size(), count);
        const Decoded decoded = decode(utf8, code + "z");
        EXPECT_TRUE(isControlCode(decoded.code)) << letter;
        EXPECT_EQ(decoded.length, static_cast<int>(code.size())) << letter;
    }
}

// expected_stderr is the exact text parseTags must write; it is empty for silent cases.
struct ParseCase {
    const char* name;
    std::string text;
    std::string expected;
    const char* expected_stderr;
};

class ParseTags : public ::testing::TestWithParam<ParseCase> {};

// The cases show these rules. Spaces inside a group separate tags and are dropped. "~~" outside a
// group gives one tilde, and a tilde at the end of the text is kept. Bytes that follow a control
// code are read as its value, not as group delimiters.
TEST_P(ParseTags, TranslatesEveryGroup)
{
    const ParseCase& c = GetParam();
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(parseTags(c.text), c.expected);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.expected_stderr);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ParseTags,
    ::testing::Values(
        ParseCase{"NoTags", "plain text", "plain text", ""},
        ParseCase{"TwoTildesShowOne", "a~~b", "a~b", ""},
        ParseCase{"TildeAtEndIsLiteral", "end~", "end~", ""},
        ParseCase{"BoldWordThenBack", "~b~word~b~", bytes({0x14}) + "word" + bytes({0x14}), ""},
        ParseCase{"SeveralTagsInOneGroup", "~b i=20~x", bytes({0x14, 0x12, 0x17, 20, 0xFF}) + "x", ""},
        ParseCase{"MarkerIsCopied", "^~i~a", "^" + bytes({0x12}) + "a", ""},
        ParseCase{"MultiByteTextKept", "\xE3\x81\x82~b~", "\xE3\x81\x82" + bytes({0x14}), ""},
        ParseCase{"EmptyGroup", "a~ ~b", "ab", ""},
        ParseCase{"UnknownTagWarns", "~bq~", bytes({0x14}), "Warning: unknown tag ~q~\n"},
        ParseCase{"ControlValueTildeIsNotAGroup", "\x17~~rest", "\x17~~rest", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// parseTags reads the global file_encoding; with code page 932 in force, the same tag syntax comes
// back unchanged.
TEST(ParseTagsEncoding, Cp932ScriptShowsTagsLiterally)
{
    CP932Encoding cp932;
    ScopedFileEncoding scoped(cp932);
    EXPECT_EQ(parseTags("`~b~bold~~"), "`~b~bold~~");
}

struct UnmatchedCase {
    const char* name;
    std::string text;
};

class UnmatchedTags : public ::testing::TestWithParam<UnmatchedCase> {};

// An unclosed group is fatal even after earlier groups closed: parseTags prints the error and
// throws ProgramExit with status 1.
TEST_P(UnmatchedTags, ExitWithStatusOne)
{
    ::testing::internal::CaptureStderr();
    try {
        parseTags(GetParam().text);
        // Reached only if parseTags returned normally.
        ADD_FAILURE() << "no exit";
    } catch (const ProgramExit& exit) {
        EXPECT_EQ(exit.status, 1);
    }
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Error: non-matching ~tags~\n");
}

INSTANTIATE_TEST_SUITE_P(Cases, UnmatchedTags,
                         ::testing::Values(UnmatchedCase{"OpenGroup", "a~b"}, UnmatchedCase{"OpenAfterNumber", "~=20"},
                                           UnmatchedCase{"SecondGroupOpen", "~b~x~i"}),
                         [](const auto& info) { return std::string(info.param.name); });

// With line_ends_group set, a newline met before the closing tilde is fatal; with it unset, a zero
// byte or the end of the range is fatal too.
struct GroupCase {
    const char* name;
    std::string text;  // after the opening "~"
    bool line_ends_group;
    std::string expected;  // translation; empty expected_rest means fatal
    std::string expected_rest;
};

class TagGroup : public ::testing::TestWithParam<GroupCase> {};

TEST_P(TagGroup, TranslatesUpToClosingTildeOrFails)
{
    const GroupCase& c = GetParam();
    UTF8Encoding utf8;
    std::string out;
    const char* end = c.text.data() + c.text.size();
    ::testing::internal::CaptureStderr();
    try {
        // On success rest points just past the closing tilde, so "b=3~rest\n" leaves "rest\n".
        const char* rest = translateTagGroup(utf8, c.text.data(), end, out, c.line_ends_group);
        ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(out, c.expected);
        EXPECT_EQ(std::string(rest, end), c.expected_rest);
    } catch (const ProgramExit& exit) {
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Error: non-matching ~tags~\n");
        EXPECT_EQ(exit.status, 1);
        // A case with a non-empty expected_rest must never reach this branch.
        EXPECT_TRUE(c.expected_rest.empty()) << "unexpected fatal error";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TagGroup,
    ::testing::Values(GroupCase{"Closed", "b=3~rest\n", true, bytes({0x14, 0x17, 3, 0xFF}), "rest\n"},
                      GroupCase{"LineEndsGroupInText", "b\n~x\n", true, "", ""},
                      GroupCase{"ZeroEndsGroup", std::string("b\0~", 3), false, "", ""},
                      GroupCase{"EndEndsGroup", "b", false, "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// Style bits as the cases show them: italic 1, bold 2, sans 4. 'b', 'i' and 's' toggle a bit, 't',
// 'r' and 'f' clear one, and 'd' clears all.
struct StyleCase {
    const char* name;
    int start;
    char letter;
    int expected;
    const char* expected_stderr;
};

class SetStyle : public ::testing::TestWithParam<StyleCase> {};

// SetStyle changes style in place: 7 with 'b' gives 5, and 1 with 's' gives 5. Size, indent and
// position letters and unknown letters only warn and leave style unchanged; a space changes
// nothing.
TEST_P(SetStyle, ChangesStyleBits)
{
    const StyleCase& c = GetParam();
    int style = c.start;
    ::testing::internal::CaptureStderr();
    Encoding::SetStyle(style, c.letter);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.expected_stderr);
    EXPECT_EQ(style, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SetStyle,
    ::testing::Values(StyleCase{"BoldToggleOn", 0, 'b', 2, ""}, StyleCase{"BoldToggleOff", 7, 'b', 5, ""},
                      StyleCase{"ItalicToggle", 0, 'i', 1, ""}, StyleCase{"SansToggle", 1, 's', 5, ""},
                      StyleCase{"BoldOff", 7, 't', 5, ""}, StyleCase{"ItalicOff", 7, 'r', 6, ""},
                      StyleCase{"SansOff", 7, 'f', 3, ""}, StyleCase{"Default", 7, 'd', 0, ""},
                      StyleCase{"Space", 3, ' ', 3, ""},
                      StyleCase{"SizeTagOutOfContext", 3, '+', 3, "Warning: tag ~+~ cannot be used in this context\n"},
                      StyleCase{"IndentOutOfContext", 3, 'n', 3, "Warning: tag ~n~ cannot be used in this context\n"},
                      StyleCase{"PositionOutOfContext", 3, 'x', 3, "Warning: tag ~x~ cannot be used in this context\n"},
                      StyleCase{"UnknownLetter", 3, 'q', 3, "Warning: unknown tag ~q~\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// A zero letter is treated as the fatal unmatched-tag case rather than as an unknown tag.
TEST(SetStyleFatal, ZeroLetterIsUnmatchedTag)
{
    int style = 0;
    ::testing::internal::CaptureStderr();
    try {
        Encoding::SetStyle(style, '\0');
        ADD_FAILURE() << "no exit";
    } catch (const ProgramExit& exit) {
        EXPECT_EQ(exit.status, 1);
    }
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Error: non-matching ~tags~\n");
}

}  // namespace
