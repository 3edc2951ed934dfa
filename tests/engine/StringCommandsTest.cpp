/*
 * Runs the string commands len, mid, atoi, itoa, itoa2, cmp, split and splitstring through whole
 * scripts and compares what say prints. Each case supplies only the script body. The test wraps it
 * in the minimal define and start sections, appends end, and runs it windowless, as a code page
 * 932 script when asked. A case passes only with status 0, the expected say lines and nothing on
 * standard error.
 */
#include "ScriptRunner.h"

namespace {

using Lines = std::vector<std::string>;

struct StringCase {
    const char* name;
    std::string body;  // after "*define\ngame\n*start\n"
    Lines output;      // `say` shows UTF-8 whatever the script's encoding
    // When set, the script is read as code page 932; otherwise it is read as UTF-8.
    bool cp932 = false;
};

class StringCommands : public ::testing::TestWithParam<StringCase> {};

TEST_P(StringCommands, SayShowsTheResult)
{
    ScriptRunner runner{ScriptRunner::WINDOWLESS};
    ScriptRun result = runner.run("*define\ngame\n*start\n" + GetParam().body + "end\n", GetParam().cp932);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.lines(), GetParam().output) << result.err;
    // Any warning or error from a command fails the case, even when its output is right.
    EXPECT_EQ(result.err, "");
}

// mid counts from zero and clips to the text: start -1 with length 3 keeps bytes 0 to 1, giving
// "ab", and start 1 with length 99 gives "bc". atoi of 4294967297 gives 1, which is what 2^32 + 1
// leaves in 32 bits. cmp reads bytes as signed, so a byte of 0x80 or above sorts before "a". split
// fills destinations beyond the last field with empty strings or 0, overwriting the 9 first moved
// into %2.
INSTANTIATE_TEST_SUITE_P(
    Scripts, StringCommands,
    ::testing::Values(
        StringCase{"LenCountsBytes", "len %0,\"abc\":len %1,\"\":len %2,\"\xC3\xA9\":len %3,\"\xE3\x81\x82x\"\nsay %0,%1,%2,%3\n",
                   {"\"3\", \"0\", \"2\", \"4\""}},
        StringCase{"LenCountsBytesInCp932", "len %0,\"\x82\xA0\x95\x5C\"\nsay %0\n", {"\"4\""}, true},
        StringCase{"MidClipsToTheText",
                   "mid $0,\"abcdef\",2,3:mid $1,\"abcdef\",-1,3:mid $2,\"abc\",5,2:mid $3,\"abc\",1,99:mid $4,\"abc\",0,-1\n"
                   "mid $5,\"abc\",-5,3:mid $6,\"abc\",3,1:mid $7,\"abc\",2147483647,2147483647:mid $8,\"abc\",-2147483648,2\n"
                   "say $0,$1,$2,$3,$4,$5,$6,$7,$8\n",
                   {"\"cde\", \"ab\", \"\", \"bc\", \"\", \"\", \"\", \"\", \"\""}},
        StringCase{"MidCountsBytesOfMultiByteText", "mid $0,\"\xE3\x81\x82\xE3\x81\x84\",3,3\nsay $0\n",
                   {"\"\xE3\x81\x84\""}},
        StringCase{"MidInCp932", "mid $0,\"\x82\xA0\x95\x5C\",2,2\nsay $0\n", {"\"\xE8\xA1\xA8\""}, true},
        StringCase{"AtoiReadsTheLeadingNumber",
                   "atoi %0,\"  -42abc\":atoi %1,\"abc\":atoi %2,\"+7\":atoi %3,\"12 34\":atoi %4,\"4294967297\"\n"
                   "say %0,%1,%2,%3,%4\n",
                   {"\"-42\", \"0\", \"7\", \"12\", \"1\""}},
        StringCase{"ItoaAndItoa2InUtf8", "itoa $0,-123:itoa2 $1,45:itoa $2,-2147483648\nsay $0,$1,$2\n",
                   {"\"-123\", \"45\", \"-2147483648\""}},
        StringCase{"Itoa2GivesFullWidthInCp932", "itoa2 $0,-120:itoa $1,7\nsay $0,$1\n",
                   {"\"\xEF\xBC\x8D\xEF\xBC\x91\xEF\xBC\x92\xEF\xBC\x90\", \"7\""}, true},
        StringCase{"CmpOrdersSignedBytes",
                   "cmp %0,\"abc\",\"abd\":cmp %1,\"b\",\"abc\":cmp %2,\"x\",\"x\":cmp %3,\"ab\",\"abc\":"
                   "cmp %4,\"\xE3\x81\x82\",\"a\"\nsay %0,%1,%2,%3,%4\n",
                   {"\"-1\", \"1\", \"0\", \"-1\", \"-1\""}},
        StringCase{"SplitKeepsEmptyFields", "split \"a,b,,c\",\",\",$0,$1,$2,$3,$4\nsay $0,$1,$2,$3,$4\n",
                   {"\"a\", \"b\", \"\", \"c\", \"\""}},
        StringCase{"SplitIntoNumbers", "mov %2,9:split \"1:2\",\":\",%0,%1,%2\nsay %0,%1,%2\n", {"\"1\", \"2\", \"0\""}},
        StringCase{"SplitstringMixedDestinations",
                   "splitstring \"x|12|\",\"|\",$0,%0,$1,$2\nsay $0,%0,$1,$2\n", {"\"x\", \"12\", \"\", \"\""}},
        StringCase{"SplitLeadingAndTrailingDelimiters", "split \",a,\",\",\",$0,$1,$2\nsay $0,$1,$2\n",
                   {"\"\", \"a\", \"\""}},
        StringCase{"SplitUsesTheFirstCharacterOfTheDelimiter", "split \"a;b,c\",\";,\",$0,$1\nsay $0,$1\n",
                   {"\"a\", \"b,c\""}},
        StringCase{"SplitAtAMultiByteDelimiter",
                   "split \"\xE3\x81\x82\xE3\x80\x81\xE3\x81\x84\",\"\xE3\x80\x81\xE3\x80\x81\",$0,$1\nsay $0,$1\n",
                   {"\"\xE3\x81\x82\", \"\xE3\x81\x84\""}},
        StringCase{"SplitWithEmptyDelimiterGivesNothing", "mov $0,\"old\":split \"abc\",\"\",$0\nsay $0\n", {"\"\""}},
        // The second byte of this code page 932 character is a backslash:
        // it must not count as the delimiter.
        StringCase{"SplitNeverCutsACp932Character", "split \"\x95\x5C\\x\\\",\"\\\",$0,$1,$2\nsay $0,$1,$2\n",
                   {"\"\xE8\xA1\xA8\", \"x\", \"\""}, true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
