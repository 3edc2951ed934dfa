/*
 * Tests the script's expression reader through a ScriptFixture, which loads a line of text and
 * exposes the script under test. The tests cover integer and string expressions, arrays, variable
 * limits and watches, aliases, and size limits. Each test loads text, sets variables and aliases,
 * reads with readInt, readStrExpr or a related reader, and checks the value along with what
 * restOfLine says is left unread. Fatal errors are caught as ProgramExit with standard error
 * captured, so each message is compared exactly. Parameterised suites hold the cases in tables
 * whose name field becomes the test name.
 */
#include "ScriptFixture.h"

#include "common/ProgramExit.h"
#include "script/LabelScanner.h"

#include <cstring>

namespace {

class Expressions : public ScriptFixture {
protected:
    // Loads `text` as one line and reads it as an integer argument.
    int readIntFrom(const std::string& text)
    {
        // The newline ends the script line the reader expects to find.
        loadText(text + "\n");
        return script.readInt();
    }
    Expression readExprFrom(const std::string& text)
    {
        loadText(text + "\n");
        return script.readExpr();
    }
    // Runs `body` expecting the program to stop; returns standard error.
    template <typename Body>
    std::string fatal(Body body, int status = -1)
    {
        ::testing::internal::CaptureStderr();
        // ProgramExit is caught here as the sign that the program would have stopped. Its status
        // is checked against the expected one, -1 by default.
        try {
            body();
            // Reaching this line means the body returned normally, which the test counts as a
            // failure.
            ADD_FAILURE() << "expected the program to stop";
        } catch (const ProgramExit& exit) {
            EXPECT_EQ(exit.status, status);
        }
        return ::testing::internal::GetCapturedStderr();
    }
};

// One integer case: the test name, the text read, the value expected, and the text expected to
// stay unread.
struct IntCase {
    const char* name;
    std::string text;
    int value;
    std::string rest;
};

class IntegerExpressions : public Expressions, public ::testing::WithParamInterface<IntCase> {};

TEST_P(IntegerExpressions, Evaluate)
{
    // The variables are set after loading: %1 = 5, %2 = 1, %3 = INT32_MIN and %4 = -1, with the
    // alias ten = 10.
    loadText(GetParam().text + "\n");
    script.getVariableData(1).num = 5;
    script.getVariableData(2).num = 1;
    script.getVariableData(3).num = INT32_MIN;
    script.getVariableData(4).num = -1;
    script.num_alias["ten"] = 10;
    EXPECT_EQ(script.readInt(), GetParam().value);
    EXPECT_EQ(restOfLine(), GetParam().rest);
}

// Some cases traced: "%1+%%2" reads %(%2) = %1 = 5, giving 5 + 5 = 10. "%3/%4" is INT32_MIN / -1,
// which gives INT32_MIN, and the mod gives 0. "65536*65536" is 2^32, which wraps to 0, and
// 4294967297 is 2^32 + 1, which wraps to 1. A minus after an operator ends the expression, so
// "2*-3" reads 2. "mod" before a parenthesis is no operator, so "7 mod(3)" reads 7.
INSTANTIATE_TEST_SUITE_P(
    Cases, IntegerExpressions,
    ::testing::Values(IntCase{"Precedence", "2+3*4", 14, ""},
                      IntCase{"LeftToRight", "10-2-3", 5, ""},
                      IntCase{"MixedLevels", "2*3+4*5-6/2", 23, ""},
                      IntCase{"MinusAfterOperatorEnds", "2*-3", 2, "*-3"},
                      IntCase{"UnaryMinusOnGroup", "-(2+3)*4", -20, ""},
                      IntCase{"NestedParentheses", "((1+2)*(3+4))", 21, ""},
                      IntCase{"ModWithSpaces", "7 mod 3", 1, ""},
                      IntCase{"ModWithoutSpaces", "7mod3", 1, ""},
                      IntCase{"ModBeforeParenthesisIsNoOperator", "7 mod(3)", 7, "mod(3)"},
                      IntCase{"Hexadecimal", "0x1F", 31, ""},
                      IntCase{"LetterEndsLiteral", "12abc", 12, "abc"},
                      IntCase{"WrapOnAdd", "2147483647+1", INT32_MIN, ""},
                      IntCase{"WrapOnMultiply", "65536*65536", 0, ""},
                      IntCase{"LiteralWraps", "4294967297", 1, ""},
                      IntCase{"TruncatingDivision", "-7/2", -3, ""},
                      IntCase{"NegativeModulo", "-7 mod 2", -1, ""},
                      IntCase{"MostNegativeOverMinusOne", "%3/%4", INT32_MIN, ""},
                      IntCase{"MostNegativeModMinusOne", "%3 mod %4", 0, ""},
                      IntCase{"VariableOfVariable", "%1+%%2", 10, ""},
                      IntCase{"Alias", "ten*ten", 100, ""},
                      IntCase{"CommaEnds", "1+2, 3", 3, "3"},
                      IntCase{"HundredNestedParentheses", std::string(100, '(') + "7" + std::string(100, ')'), 7, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// readInt takes a short cut for a lone constant or variable, and remembers
// it by address; every argument must read as the expression reader reads
// it: the value, the variable it names, where it ends and whether a comma
// follows. The second read of each (what a loop does) comes after the
// variables changed: a remembered variable must still give its new value.
TEST_F(Expressions, ArgumentsReadAsTheExpressionReaderReadsThem)
{
    // The arguments mix constants, variables, out-of-range and wrapping numbers, operators, blanks
    // and tabs before a comma, and stray closing brackets. These cover the lone-value case and the
    // cases that must fall through to the full reader.
    const std::string arguments[] = {
        "5",        "%1",     "%1 , 2", "  %2,3",      "0x1F",    "%0x2",  "12abc",  "7 mod 3", "7mod3",
        "%1 mod(3)", "% 1",   "%%2",    "%4294967297", "%99999",  "4294967297", "1-2", "%1*2", "%1 /2",
        "-%1",      "3)",     "%3 + 1", "ten",         "ten, 1",  "007",   "%1\t,\t4", "2 )",  "%2:",
    };
    for (const std::string& text : arguments) {
        loadText(text + "\n");
        script.num_alias["ten"] = 10;
        for (int pass = 0; pass < 2; ++pass) {
            // Every variable an argument can name changes between passes, so a remembered value
            // would show up as stale on the second read.
            script.getVariableData(1).num = pass == 0 ? 5 : 6;
            script.getVariableData(2).num = pass == 0 ? 1 : 2;
            script.getVariableData(3).num = pass == 0 ? -8 : 9;
            script.getVariableData(VARIABLE_RANGE).num = pass == 0 ? 77 : 78;

            const char* p = script.scriptStart();
            // The reference reading comes from parseIntExpression at the line start. It records
            // the value, the variable named, whether a comma follows, and where checkComma leaves
            // the position.
            const int expected = script.parseIntExpression(&p);
            const VariableInfo named = script.currentVariable();
            const bool comma = *skipBlanks(p) == ',';
            const char* end = script.checkComma(p);

            // The position is rewound so that readInt reads the same argument the reference just
            // read.
            script.setCurrent(script.scriptStart());
            EXPECT_EQ(script.readInt(), expected) << text << " pass " << pass;
            EXPECT_EQ(script.currentVariable().type, named.type) << text << " pass " << pass;
            EXPECT_EQ(script.currentVariable().var_no, named.var_no) << text << " pass " << pass;
            EXPECT_EQ(script.getNext(), end) << text << " pass " << pass;
            EXPECT_EQ(script.hasMoreArgs(), comma) << text << " pass " << pass;
        }
    }
}

// A label argument: a literal "*label" is the same label each time it is
// read, with the same end; one built from a variable follows the variable.
TEST_F(Expressions, LabelArgumentsFollowWhatTheyName)
{
    loadText("x *AB , 7\nx *a + $1\n*a\n*ab\n");
    const char* literal = script.scriptStart() + 2;
    const char* built = std::strchr(literal, '\n') + 3;
    for (int pass = 0; pass < 2; ++pass) {
        script.setCurrent(literal);
        // "*AB" is lower-cased to "ab", and the ", 7" after it is left for the next argument on
        // each pass.
        EXPECT_EQ(script.readLabelArgument().name, "ab");
        EXPECT_TRUE(script.hasMoreArgs());
        EXPECT_EQ(restOfLine(), "7");
        EXPECT_EQ(script.readInt(), 7);
    }
    script.getVariableData(1).str = "b";
    script.setCurrent(built);
    // With $1 = "b", "*a + $1" names "ab". Once $1 is emptied, it names "a" and no argument
    // follows.
    EXPECT_EQ(script.readLabelArgument().name, "ab");
    script.getVariableData(1).str.clear();
    script.setCurrent(built);
    EXPECT_EQ(script.readLabelArgument().name, "a");
    EXPECT_FALSE(script.hasMoreArgs());
}

TEST_F(Expressions, MissingAliasWarnsAndLeavesItUnread)
{
    loadText("foo+1\n");
    ::testing::internal::CaptureStdout();
    // An unknown alias reads as 0, prints the warning on standard output, and leaves the position
    // where it was.
    EXPECT_EQ(script.readInt(), 0);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "can't find num alias for foo... assume 0.\n");
    EXPECT_EQ(restOfLine(), "foo+1");
}

TEST_F(Expressions, PercentMinusReadsVariableZero)
{
    loadText("\n");
    script.getVariableData(0).num = 77;
    const char* p = "%-1";
    // "%" followed by '-' reads variable 0 and leaves "-1" unread.
    EXPECT_EQ(script.parseInt(&p), 77);
    EXPECT_STREQ(p, "-1");
}

TEST_F(Expressions, OutOfRangeNumbersUseTheSpareRecord)
{
    loadText("%5000\n");
    Expression spare = script.readIntExpr();
    // Writing through the out-of-range %5000 lands in one spare record. Both 4096 and -3 then read
    // 9.
    spare.mutate(9);
    EXPECT_EQ(script.getVariableData(4096).num, 9);
    EXPECT_EQ(script.getVariableData(-3).num, 9);
    script.getVariableData(3).num = -2;
    loadText("%%3\n");
    // %3 = -2, so "%%3" names variable -2, which reads the spare record's 9. The variable it
    // reports is numbered 4096.
    EXPECT_EQ(script.readInt(), 9);
    loadText("%%3\n");
    EXPECT_EQ(script.readIntExpr().var_no(), 4096);
}

TEST_F(Expressions, NegatedVariableIsAValueNotTheVariable)
{
    loadText("-%1\n");
    script.getVariableData(1).num = 6;
    Expression value = script.readIntExpr();
    // Negation makes the result a plain value of -6, so nothing can be written back through it.
    EXPECT_FALSE(value.is_variable());
    EXPECT_EQ(value.as_int(), -6);
}

static std::string repeat(const std::string& piece, int count)
{
    std::string text;
    for (int i = 0; i < count; ++i) text += piece;
    return text;
}

struct FatalCase {
    const char* name;
    std::string text;
    std::string message;
};

class FatalIntegerExpressions : public Expressions, public ::testing::WithParamInterface<FatalCase> {};

TEST_P(FatalIntegerExpressions, StopTheProgramWithTheirMessage)
{
    loadText("dim ?1[2][3]\n" + GetParam().text + "\n");
    script.readToken();
    script.declareDim();
    script.readToken();  // the line end
    std::string err = fatal([&] { script.readInt(); });
    EXPECT_EQ(err, "Script error (line 2): " + GetParam().message + "\n(String buffer: [\n])\n");
}

// Declared bounds are inclusive: ?1[2][3] is readable, so "?1[3][0]" passes the first bound of 2.
// Very deep nesting of 100000 parentheses, 100000 percent signs, or 50000 "?1[" is stopped with a
// single message.
INSTANTIATE_TEST_SUITE_P(
    Cases, FatalIntegerExpressions,
    ::testing::Values(FatalCase{"UnclosedParenthesis", "(1+2", ") is not found."},
                      FatalCase{"DivisionByZero", "1/0", "division by zero"},
                      FatalCase{"ModuloByZero", "1 mod 0", "modulo by zero"},
                      FatalCase{"UnclosedIndex", "?1[1", "parseArray: no ']' is found."},
                      FatalCase{"IndexOutOfRange", "?1[3][0]", "array index out of range"},
                      FatalCase{"TooManyIndices", "?1[1][1][1]", "Indexed 3 deep into 2-dimensional array"},
                      FatalCase{"DeepParentheses", std::string(100000, '(') + "1", "expression is nested too deeply"},
                      FatalCase{"DeepVariableOfVariable", std::string(100000, '%') + "0",
                                "expression is nested too deeply"},
                      FatalCase{"DeepArrayIndices", repeat("?1[", 50000) + "0", "expression is nested too deeply"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Expressions, ArraysDeclareIndexAndCheckBounds)
{
    loadText("dim ?1[2][3]\n");
    script.readToken();
    script.declareDim();
    loadText("?1[2][3]\n");
    // [2][3] is the last element, because each declared bound is itself a valid index.
    Expression last = script.readIntExpr();
    EXPECT_EQ(last.type(), Expression::ET_INT_ARRAY);
    last.mutate(55);
    EXPECT_EQ(readIntFrom("?1[2][3]"), 55);
    EXPECT_EQ(readIntFrom("?1 [2][3]"), 55);

    loadText("?1[1]\n");
    Expression row = script.readIntExpr();
    EXPECT_EQ(row.debug_string(), "?1[1][0]");
    // "?1[1]" fills the missing last index with 0. An offset of 2 then moves to ?1[1][2].
    row.mutate(4, 2);  // offset moves along the last index
    EXPECT_EQ(readIntFrom("?1[1][2]"), 4);
    loadText("?1[0]\n");
    Expression partial = script.readIntExpr();
    EXPECT_EQ(partial.dim(), 0);  // the index list is complete after the implied 0

    // The second declaration of ?1 leaves the first in place, since the element written earlier
    // still reads 55.
    loadText("dim ?1[9]\n");  // a second declaration changes nothing
    script.readToken();
    script.declareDim();
    EXPECT_EQ(readIntFrom("?1[2][3]"), 55);
    EXPECT_EQ(readIntFrom("?7[0]"), 0);  // undeclared: reads 0
}

TEST_F(Expressions, HugeArrayIsRefused)
{
    // Sizes whose element count wraps round in 32 bits must be refused too,
    // with the same message, rather than reach the allocator.
    for (const char* sizes : {"[100000][100000]", "[2147483647]", "[2147483647][2147483647]", "[65535][65536]",
                              "[16777216]"}) {
        // Every declaration is expected to stop with the "too large" message for ?2.
        loadText(std::string("dim ?2") + sizes + "\n");
        script.readToken();
        EXPECT_NE(fatal([&] { script.declareDim(); }).find("dim: array ?2 is too large"), std::string::npos) << sizes;
    }
}

TEST_F(Expressions, AllArraysTogetherAreLimited)
{
    script.limits.total_array_elements = 1000;
    // ?1[499] holds 500 elements, ?2[498] holds 499, and ?3[0] holds 1, which makes exactly 1000.
    // ?4[0] would add one more.
    loadText("dim ?1[499]\ndim ?2[498]\ndim ?3[0]\ndim ?4[0]\n");
    for (int i = 0; i < 3; ++i) {
        script.readToken();
        script.declareDim();
        script.readToken();  // the line end
    }
    EXPECT_NE(script.getArray(3), nullptr) << "exactly at the limit is allowed";
    script.readToken();
    EXPECT_NE(fatal([&] { script.declareDim(); })
                  .find("Script error (line 4): dim: array ?4 passes the limit of 1000 elements in all arrays"),
              std::string::npos);
    // The refused array is not created.
    EXPECT_EQ(script.getArray(4), nullptr);
}

// Strings that would pass a limit stop the script before they are built.
struct StringLimitCase {
    const char* name;
    std::string text;  // read with readStr, or written to $3 with mutate or append
    // READ reads the text with readStr. MOV writes it into $4 with mutate, and ADD appends it to
    // $3.
    enum { READ, MOV, ADD } how;
    std::string message;
};

class StringLimits : public Expressions, public ::testing::WithParamInterface<StringLimitCase> {};

TEST_P(StringLimits, StopWithTheLimitNamed)
{
    const StringLimitCase& c = GetParam();
    script.limits.string_bytes = 10000;
    script.limits.total_string_bytes = 25000;
    script.getVariableData(0).str = std::string(6000, 'a');
    script.getVariableData(1).str = std::string(6000, 'b');
    // Each of $0 to $3 holds 6000 bytes, 24000 in all, against limits of 10000 per string and
    // 25000 in total.
    script.getVariableData(2).str = std::string(6000, 'c');
    script.getVariableData(3).str = std::string(6000, 'd');
    loadText(c.text + "\n");
    const std::string err = fatal([&] {
        if (c.how == StringLimitCase::READ) {
            script.readStr();
            return;
        }
        Expression value = script.readStrExpr();
        Expression target(script, Expression::ET_STRING, c.how == StringLimitCase::MOV ? 4 : 3, {});
        if (c.how == StringLimitCase::MOV)
            target.mutate(value.as_string());
        else
            target.append(value.as_string());
    });
    EXPECT_NE(err.find(c.message), std::string::npos) << err;
}

// "$0+$1" would build 12000 bytes, and appending $0 to $3 would also make 12000; both pass the
// 10000 limit. Moving $0 into the empty $4 keeps each string within 10000 but raises the total to
// 30000, which passes the 25000 limit.
INSTANTIATE_TEST_SUITE_P(
    Cases, StringLimits,
    ::testing::Values(
        StringLimitCase{"JoinedPiecesPassTheLength", "$0+$1", StringLimitCase::READ,
                        "string passes the limit of 10000 bytes"},
        StringLimitCase{"AppendPassesTheLength", "$0", StringLimitCase::ADD, "string passes the limit of 10000 bytes"},
        StringLimitCase{"AnotherLargeStringPassesTheTotal", "$0", StringLimitCase::MOV,
                        "strings pass the limit of 25000 bytes in all"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Expressions, StringsWithinTheLimitsAreKept)
{
    script.limits.string_bytes = 10000;
    script.limits.total_string_bytes = 30000;
    script.getVariableData(0).str = std::string(6000, 'a');
    script.getVariableData(1).str = std::string(6000, 'b');
    loadText("$0+\"x\"\n");
    Expression target(script, Expression::ET_STRING, 1, {});
    // Replacing a string frees its old bytes: 6001 + 6000 is within the total.
    target.mutate(script.readStrExpr().as_string());
    EXPECT_EQ(script.getVariableData(1).str.size(), 6001u);
    // Appending 3999 bytes to 6001 gives exactly 10000, which is allowed.
    target.append(std::string(3999, 'y'));
    EXPECT_EQ(script.getVariableData(1).str.size(), 10000u);
}

TEST_F(Expressions, LimitsIgnoreWritesOutsideAndWatchesReport)
{
    loadText("%0\n");
    VariableData& record = script.getVariableData(0);
    record.limit_flag = true;
    record.lower_limit = 0;
    record.upper_limit = 10;
    record.num = 5;
    // With the limits 0 to 10 set, 11 and -1 are dropped and 5 stays. 10 is accepted, so the upper
    // bound is inclusive.
    script.setNumVariable(0, 11);
    EXPECT_EQ(record.num, 5);
    script.setNumVariable(0, -1);
    EXPECT_EQ(record.num, 5);
    script.setNumVariable(0, 10);
    EXPECT_EQ(record.num, 10);

    // Setting watch_no to 0 makes each later write report the line, the variable, and its old and
    // new values on standard error.
    record.watch_no = 0;
    ::testing::internal::CaptureStderr();
    script.setNumVariable(0, 3);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "WATCH (line 1): %0: 10 -> 3\n");
}

struct StrCase {
    const char* name;
    std::string text;
    Expression::type_t type;
    bool is_variable;
    std::string value;
};

class StringExpressions : public Expressions, public ::testing::WithParamInterface<StrCase> {};

TEST_P(StringExpressions, Evaluate)
{
    loadText(GetParam().text + "\n");
    script.getVariableData(1).str = "one";
    script.str_alias["title"] = "The Title";
    // The file log holds "bg/seen.png" for the file-log cases.
    script.file_log.add("bg/seen.png", script);
    Expression e = script.readStrExpr();
    EXPECT_EQ(e.type(), GetParam().type);
    EXPECT_EQ(e.is_variable(), GetParam().is_variable);
    EXPECT_EQ(e.as_string(), GetParam().value);
}

// Labels and barewords are lower-cased, while colours keep their case. In the tagged text, "~~"
// becomes '~' and "~i~" becomes the byte 0x12. The file-log form picks the first of its two
// strings when the file in parentheses is in the log. "BG\SEEN.PNG" matches the logged
// "bg/seen.png", otherwise the second string is picked.
INSTANTIATE_TEST_SUITE_P(
    Cases, StringExpressions,
    ::testing::Values(
        StrCase{"Quoted", "\"a:b\"", Expression::ET_STRING, false, "a:b"},
        StrCase{"Variable", "$1", Expression::ET_STRING, true, "one"},
        StrCase{"ConcatenationIsConstant", "\"a\" + $1", Expression::ET_STRING, false, "aone"},
        StrCase{"Label", "* Chapter_2", Expression::ET_LABEL, false, "chapter_2"},
        StrCase{"Bareword", "Remove", Expression::ET_BAREWORD, false, "remove"},
        StrCase{"Alias", "title", Expression::ET_STRING, false, "The Title"},
        StrCase{"Colour", "#FF8000", Expression::ET_BAREWORD, false, "#FF8000"},
        StrCase{"MarkedWithTags", "^a~~b~i~c^", Expression::ET_STRING, false, "^a~b\x12" "c"},
        StrCase{"FileLogSeen", "(\"BG\\SEEN.PNG\")\"seen\" \"new\"", Expression::ET_STRING, false, "seen"},
        StrCase{"FileLogNotSeen", "(\"bg/other.png\")\"seen\" \"new\"", Expression::ET_STRING, false, "new"},
        StrCase{"UnclosedQuoteEndsAtLine", "\"open", Expression::ET_STRING, false, "open"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Expressions, UnclosedFileLogConditionIsFatal)
{
    loadText("(\"x\" \"a\"\n");
    EXPECT_NE(fatal([&] { script.readStrExpr(); }).find("parseStr: ) is not found."), std::string::npos);
}

TEST_F(Expressions, DeepNestingInStringsAndTextIsFatal)
{
    loadText(std::string(100000, '(') + "\"x\"\n");
    EXPECT_NE(fatal([&] { script.readStrExpr(); }).find("expression is nested too deeply"), std::string::npos);
    // The second readToken reads the text line, where 100000 percent signs are stopped as well.
    loadText("text " + std::string(100000, '%') + "0\n");
    script.readToken();
    EXPECT_NE(fatal([&] { script.readToken(); }).find("expression is nested too deeply"), std::string::npos);
}

TEST_F(Expressions, AliasNameStartingWithDigitIsFatal)
{
    loadText("9lives\n");
    std::string err = fatal([&] { script.readStrExpr(); });
    EXPECT_NE(err.find("parseStr: number is not allowed for the first letter of str alias."), std::string::npos);
}

TEST_F(Expressions, ReadExprPicksTheType)
{
    script.num_alias["hp"] = 30;
    EXPECT_EQ(readExprFrom("-5").as_int(), -5);
    EXPECT_EQ(readExprFrom("hp").type(), Expression::ET_INT);
    EXPECT_EQ(readExprFrom("hp").as_int(), 30);
    // A quoted numeric string converts to the integer 12 through as_int.
    EXPECT_EQ(readExprFrom("\"12\"").as_int(), 12);
    EXPECT_EQ(readExprFrom("*start").type(), Expression::ET_LABEL);
}

TEST_F(Expressions, TypeErrorsPrintParseError)
{
    loadText("\"text\"\n");
    Expression text = script.readStrExpr();
    // Each check's message names both the type expected and the type found. The as_int failure
    // instead reports the string as not a number.
    EXPECT_EQ(fatal([&] { text.require(Expression::ET_INT); }),
              "Parse error at line 1: expected integer, found string\n");
    EXPECT_EQ(fatal([&] { text.require_variable(); }), "Parse error at line 1: expected variable, found string\n");
    EXPECT_EQ(fatal([&] { text.require_numeric(); }), "Parse error at line 1: expected number, found string\n");
    EXPECT_EQ(fatal([&] { text.mutate(1); }), "Parse error at line 1: expected integer variable, found string\n");
    EXPECT_NE(fatal([&] { text.as_int(); }).find("\"text\" is not a number"), std::string::npos);

    loadText("%1\n");
    Expression number = script.readIntExpr();
    EXPECT_EQ(fatal([&] { number.require_textual(); }),
              "Parse error at line 1: expected text, found integer variable\n");
    EXPECT_EQ(fatal([&] { number.mutate(CBString("x")); }),
              "Parse error at line 1: expected string variable, found integer variable\n");
}

TEST_F(Expressions, StringVariableWrites)
{
    loadText("$2\n");
    Expression s = script.readStrExpr();
    s.mutate(CBString("ab"));
    s.append(CBString("c"));
    // The character 0x3042 is appended as its three UTF-8 bytes, E3 81 82.
    s.append(static_cast<unsigned short>(0x3042));
    EXPECT_EQ(script.getVariableData(2).str, "abc\xE3\x81\x82");
    EXPECT_EQ(s.debug_string(), "$2");
}

TEST(ExpressionNames, TypeStrings)
{
    EXPECT_EQ(Expression::typestr(Expression::ET_INT_ARRAY, true), "integer array variable");
    EXPECT_EQ(Expression::typestr(Expression::ET_LABEL, true), "label");
    EXPECT_EQ(Expression::typestr(static_cast<Expression::type_t>(9), false), "[invalid type]");
}

struct FormatCase {
    int value;
    int width;
    bool zero_pad;
    std::string text;
};

class StringFromInteger : public ::testing::TestWithParam<FormatCase> {};

TEST_P(StringFromInteger, Formats)
{
    ScriptHandler script;
    // As the cases show: -5 with width 1 gives "0", and 12345 with width 3 keeps its first three
    // digits. A width of -1 or 0 gives the plain number, and zero_pad fills with '0' instead of
    // blanks.
    EXPECT_EQ(script.stringFromInteger(GetParam().value, GetParam().width, GetParam().zero_pad), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Cases, StringFromInteger,
                         ::testing::Values(FormatCase{-5, 1, false, "0"}, FormatCase{7, 3, true, "007"},
                                           FormatCase{7, 3, false, "  7"}, FormatCase{12345, 3, false, "123"},
                                           FormatCase{-42, -1, false, "-42"}, FormatCase{0, 0, false, "0"}));

TEST_F(Expressions, ResetClearsVariablesArraysAndAliases)
{
    loadText("dim ?1[2]\n");
    script.readToken();
    script.declareDim();
    script.getVariableData(5).num = 3;
    script.getVariableData(5).str = "x";
    script.getVariableData(5).limit_flag = true;
    // Record 4096 is the spare record and is expected to keep its 8 through reset. Record 5's
    // number, string and limit flag are all cleared.
    script.getVariableData(4096).num = 8;
    script.num_alias["a"] = 1;
    script.str_alias["b"] = "c";
    script.label_log.add("start", script);
    script.reset();
    EXPECT_EQ(script.getVariableData(5).num, 0);
    EXPECT_EQ(script.getVariableData(5).str, "");
    EXPECT_FALSE(script.getVariableData(5).limit_flag);
    EXPECT_EQ(script.getVariableData(4096).num, 8);
    EXPECT_EQ(script.getArray(1), nullptr);
    EXPECT_TRUE(script.num_alias.empty() && script.str_alias.empty());
    EXPECT_FALSE(script.label_log.find("start", script));
}

}  // namespace
