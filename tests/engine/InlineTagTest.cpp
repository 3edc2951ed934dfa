/*
 * Checks readInlineTag, which reads a bracketed tag at the start of a line into a list of values,
 * each marked as a string or a number, and returns how many bytes it used, blanks around the tag
 * included. Fields split at / fill the values in order; values left without a field are reset to
 * an empty string or 0, and a line with no tag returns 0. The utf8 flag decides whether full-width
 * brackets count and how multibyte characters are stepped over. The last test runs a script
 * through ScriptRunner and checks that gettag outside a text subroutine stops it.
 */
#include "interp/InlineTag.h"

#include "ScriptRunner.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct TagCase {
    const char* name;
    std::string line;
    bool utf8;
    std::vector<bool> is_string;
    std::vector<std::string> texts;  // per value: the string, or the number as text
    size_t consumed;
};

class InlineTags : public ::testing::TestWithParam<TagCase> {};

TEST_P(InlineTags, ReadValuesAndTheTagsLength)
{
    const TagCase& c = GetParam();
    std::vector<InlineTagValue> values(c.is_string.size());
    for (size_t i = 0; i < values.size(); ++i) values[i].is_string = c.is_string[i];
    // Stale values must not survive a read.
    for (InlineTagValue& value : values) {
        value.text = "stale";
        value.number = 99;
    }
    // Two blanks, the 5 bytes of [Ren] and two more blanks make 9; full-width brackets take 3
    // bytes each, so 3 + 5 + 3 = 11.
    const size_t consumed = readInlineTag(c.line.data(), c.line.data() + c.line.size(), c.utf8, values);
    EXPECT_EQ(consumed, c.consumed);
    for (size_t i = 0; i < values.size(); ++i) {
        // Numbers are compared as decimal text, so one list of texts covers both kinds of value.
        const std::string got = values[i].is_string ? values[i].text : std::to_string(values[i].number);
        EXPECT_EQ(got, c.texts[i]) << "value " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Lines, InlineTags,
    ::testing::Values(
        TagCase{"NameAndNumber", "[Aki/12]Hello", true, {true, false}, {"Aki", "12"}, 8},
        TagCase{"BlanksAroundTheTag", " \t[Ren] \tHi", true, {true}, {"Ren"}, 9},
        TagCase{"NoTag", "Hello [x]", true, {true, false}, {"", "0"}, 0},
        TagCase{"FewerFieldsThanVariables", "[Aki]Hi", true, {true, false, true}, {"Aki", "0", ""}, 5},
        TagCase{"NegativeNumber", "[-7/x]", true, {false, true}, {"-7", "x"}, 6},
        TagCase{"FullWidthBrackets", "\xE3\x80\x90" "Aki/3" "\xE3\x80\x91" "Hi", true, {true, false},
                {"Aki", "3"}, 11},
        TagCase{"FullWidthOnlyInUtf8", "\xE3\x80\x90" "Aki", false, {true}, {""}, 0},
        // 0x83 0x5D is one code page 932 character whose second byte is "]".
        TagCase{"Cp932TrailByteIsNoBracket", "[\x83\x5D/1]x", false, {true, false}, {"\x83\x5D", "1"}, 6}),
    [](const ::testing::TestParamInfo<TagCase>& info) { return std::string(info.param.name); });

TEST(GetTag, OutsideATextSubroutineIsAScriptError)
{
    ScriptRunner runner;
    // The script ends with status -1, and the message gives the line of gettag and its place after
    // *start.
    ScriptRun run = runner.run("*define\ngame\n*start\ngettag $1,%2\nend\n");
    EXPECT_EQ(run.status, -1);
    EXPECT_EQ(run.err, "Error at line 4: gettag: not in a subroutine, e.g. pretextgosub\n(*start line 1)\n");
}

}  // namespace
