#include "ScriptRunner.h"

#include <ctime>
#include <random>

namespace {

using Lines = std::vector<std::string>;

// A script: its definition section, then the body after "*start".
struct ScriptCase {
    // Becomes the gtest parameter name through the lambda that closes the instantiation, so it
    // must be a unique identifier.
    const char* name;
    // Goes between "*define" and "game", and must end with a newline because script() appends
    // "game" directly after it.
    std::string define;
    std::string body;
    // One entry per printed line: each `say` argument is quoted, and the arguments are joined with
    // ", ".
    Lines output;
};

std::string script(const ScriptCase& c) { return "*define\n" + c.define + "game\n*start\n" + c.body + "end\n"; }

class ArithmeticCommands : public ::testing::TestWithParam<ScriptCase> {};

TEST_P(ArithmeticCommands, SayShowsTheResult)
{
    ScriptRunner runner{ScriptRunner::WINDOWLESS};
    ScriptRun result = runner.run(script(GetParam()));
    // Streaming err makes a failing case show what the engine reported.
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.lines(), GetParam().output) << result.err;
    // Even a harmless warning fails the case, so each command here must run cleanly as written.
    EXPECT_EQ(result.err, "") << "no warning expected";
}

// Expected values follow 32-bit two's-complement wrap. 65536*65536 is 2^32, which wraps to 0.
// 46341*46341 = 2147488281, which wraps to 2147488281 - 4294967296 = -2147479015. `div` truncates
// toward zero, so -7/2 gives -3, and -7 mod 3 gives -1. `tan` 89 is about 57.29, which scaled by
// 1000 gives 57289. `sin` 45 is 0.7071, which truncates to 707.
INSTANTIATE_TEST_SUITE_P(
    Scripts, ArithmeticCommands,
    ::testing::Values(
        ScriptCase{"MovIntegerAndString", "", "mov %0,5:mov $0,\"text\":mov %1,%0 * 2 + 1\nsay %0,$0,%1\n",
                   {"\"5\", \"text\", \"11\""}},
        ScriptCase{"Mov3FillsConsecutiveVariables", "", "mov3 %10,1,2,3\nsay %9,%10,%11,%12,%13\n",
                   {"\"0\", \"1\", \"2\", \"3\", \"0\""}},
        ScriptCase{"Mov10", "", "mov10 %20,1,2,3,4,5,6,7,8,9,10\nsay %20,%25,%29,%30\n",
                   {"\"1\", \"6\", \"10\", \"0\""}},
        ScriptCase{"MovNOnArrayElementMovesTheLastIndex", "dim ?1[5]\n", "mov3 ?1[1],7,8,9\nsay ?1[0],?1[1],?1[2],?1[3],?1[4]\n",
                   {"\"0\", \"7\", \"8\", \"9\", \"0\""}},
        ScriptCase{"MovzFillsTheRowWithZeros", "dim ?0[2][3]\n",
                   "mov ?0[1][3],9:movz ?0[1],5,6\nsay ?0[1][0],?0[1][1],?0[1][2],?0[1][3],?0[0][0]\n",
                   {"\"5\", \"6\", \"0\", \"0\", \"0\""}},
        ScriptCase{"MovlFillsTheWholeRow", "dim ?0[2][3]\n", "movl ?0[2],1,2,3,4\nsay ?0[2][0],?0[2][3],?0[1][3]\n",
                   {"\"1\", \"4\", \"0\""}},
        ScriptCase{"AddIntegerStringAndArray", "dim ?2[1]\n",
                   "mov $0,\"ab\":add $0,\"cd\":mov %0,-3:add %0,5:add ?2[1],7:add ?2[1],-10\nsay $0,%0,?2[1]\n",
                   {"\"abcd\", \"2\", \"-3\""}},
        ScriptCase{"AddAndIncWrapAround", "",
                   "mov %0,2147483647:add %0,1:mov %1,2147483647:inc %1:mov %2,-2147483648:dec %2\nsay %0,%1,%2\n",
                   {"\"-2147483648\", \"-2147483648\", \"2147483647\""}},
        ScriptCase{"SubAndMulWrapAround", "",
                   "mov %0,-2147483648:sub %0,1:mov %1,65536:mul %1,65536:mov %2,46341:mul %2,46341\nsay %0,%1,%2\n",
                   {"\"2147483647\", \"0\", \"-2147479015\""}},
        ScriptCase{"MulAndSubWithNegativeOperands", "", "mov %0,-6:mul %0,-7:mov %1,5:sub %1,-5\nsay %0,%1\n",
                   {"\"42\", \"10\""}},
        ScriptCase{"DivTruncatesTowardZero", "",
                   "mov %0,-7:div %0,7:mov %1,-7:div %1,2:mov %2,7:div %2,-2:mov %3,-2147483648:div %3,1\n"
                   "say %0,%1,%2,%3\n",
                   {"\"-1\", \"-3\", \"-3\", \"-2147483648\""}},
        ScriptCase{"ModTakesTheSignOfTheDividend", "",
                   "mov %0,-7:mod %0,3:mov %1,7:mod %1,-3:mov %2,-7:mod %2,-3:mov %3,6:mod %3,3\nsay %0,%1,%2,%3\n",
                   {"\"-1\", \"1\", \"-1\", \"0\""}},
        ScriptCase{"IncDecOnArrayElement", "dim ?3[0]\n", "inc ?3[0]:inc ?3[0]:dec ?3[0]:dec %4\nsay ?3[0],%4\n",
                   {"\"1\", \"-1\""}},
        // Truncated, not rounded: the double results just below a round
        // number lose the last unit (sin 30 is 499.99999999999994).
        ScriptCase{"SineTable", "",
                   "sin %0,0:sin %1,30:sin %2,45:sin %3,90:sin %4,-90:sin %5,180:sin %6,-30:sin %7,360\n"
                   "say %0,%1,%2,%3,%4,%5,%6,%7\n",
                   {"\"0\", \"499\", \"707\", \"1000\", \"-1000\", \"0\", \"-499\", \"0\""}},
        ScriptCase{"CosineTable", "", "cos %0,0:cos %1,60:cos %2,90:cos %3,180:cos %4,270:cos %5,-60\nsay %0,%1,%2,%3,%4,%5\n",
                   {"\"1000\", \"500\", \"0\", \"-1000\", \"0\", \"500\""}},
        // tan 90 is about 1.6e16: far outside a script integer, it saturates.
        ScriptCase{"TangentTable", "", "tan %0,0:tan %1,45:tan %2,-45:tan %3,89:tan %4,90:tan %5,-90\nsay %0,%1,%2,%3,%4,%5\n",
                   {"\"0\", \"999\", \"-999\", \"57289\", \"2147483647\", \"-2147483648\""}},
        ScriptCase{"RndOfZeroOrOneIsZeroAndRnd2OfOneValue", "", "rnd %0,0:rnd %1,1:rnd2 %2,5,5:rnd2 %3,-4,-4\nsay %0,%1,%2,%3\n",
                   {"\"0\", \"0\", \"5\", \"-4\""}},
        ScriptCase{"RndStaysInRange", "",
                   "for %1 = 1 to 300\nrnd %0,3\nif %0 < 0 say \"out\", %0\nif %0 > 2 say \"out\", %0\n"
                   "if %0 == 0 mov %10,1\nif %0 == 1 mov %11,1\nif %0 == 2 mov %12,1\nrnd2 %0,-2,2\n"
                   "if %0 < -2 say \"out2\", %0\nif %0 > 2 say \"out2\", %0\nnext\nsay %10,%11,%12\n",
                   {"\"1\", \"1\", \"1\""}},
        ScriptCase{"GetversionAndDim", "dim ?9[3][2]\n", "getversion %0:mov ?9[3][2],4\nsay %0,?9[3][2]\n",
                   {"\"281\", \"4\""}}),
    [](const auto& info) { return std::string(info.param.name); });

// Mirrors ScriptCase, but checks a message substring and an exit status instead of printed lines.
struct ErrorCase {
    const char* name;
    std::string define;
    std::string body;
    std::string message;  // expected in standard error
    int status;           // -1 for fatal, 0 when the script goes on to its end
};

class ArithmeticErrors : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(ArithmeticErrors, AreReportedWithTheirMessage)
{
    ScriptRunner runner{ScriptRunner::WINDOWLESS};
    ScriptRun result = runner.run("*define\n" + GetParam().define + "game\n*start\n" + GetParam().body + "end\n");
    EXPECT_EQ(result.status, GetParam().status) << result.err;
    // A substring match lets other text in the error stream, such as the trailing context line,
    // vary without failing the case.
    EXPECT_NE(result.err.find(GetParam().message), std::string::npos) << result.err;
}

// In ModByZero, %1 was never set, so it divides by the variable's initial 0. The plain-variable
// and constant cases are refused by the parser before anything runs.
INSTANTIATE_TEST_SUITE_P(
    Scripts, ArithmeticErrors,
    ::testing::Values(
        ErrorCase{"DivByZero", "", "mov %0,5:div %0,0\n", "Error at line 4: div: division by zero\n(*start line 1)", -1},
        ErrorCase{"ModByZero", "", "mod %0,%1\n", "Error at line 4: mod: division by zero", -1},
        ErrorCase{"DivMostNegativeByMinusOne", "", "mov %0,-2147483648:div %0,-1\n",
                  "div: -2147483648 divided by -1 does not fit in an integer", -1},
        ErrorCase{"ModMostNegativeByMinusOne", "", "mov %0,-2147483648:mod %0,-1\n",
                  "mod: -2147483648 divided by -1 does not fit in an integer", -1},
        ErrorCase{"Mov3NotEnough", "", "mov3 %10,1,2\n", "Error at line 4: Not enough arguments to mov3", -1},
        ErrorCase{"MovlNotEnough", "dim ?0[2][3]\n", "movl ?0[1],5,6\n", "Not enough arguments to movl", -1},
        ErrorCase{"MovlOnPlainVariable", "", "movl %1,5\n", "Parse error at line 4: expected integer array variable", -1},
        ErrorCase{"Mov3ToString", "", "mov3 $0,\"a\"\n", "mov3 is not valid with string variables (use mov)", -1},
        ErrorCase{"MovToConstant", "", "mov 5,1\n", "Parse error at line 4: expected variable, found integer", -1},
        ErrorCase{"DimAfterGame", "", "dim ?1[3]\n", "Error at line 4: dim: not in the define section", -1},
        ErrorCase{"TooManyArgumentsWarnsAndGoesOn", "", "mov %0,1,2:say %0\n",
                  "Error at line 4: Too many arguments to mov\n(*start line 1)\n", 0}),
    [](const auto& info) { return std::string(info.param.name); });

// The exact match on err proves that only one warning is printed. The extra values are ignored, so
// %0 keeps 1, and the following lines still run.
TEST(ArithmeticCommands, TooManyArgumentsSkipsTheExtraOnes)
{
    ScriptRunner runner{ScriptRunner::WINDOWLESS};
    ScriptRun result = runner.run("*define\ngame\n*start\nmov %0,1,2,3:say %0\nsay \"next\"\nend\n");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.lines(), (Lines{"\"1\"", "\"next\""}));
    EXPECT_EQ(result.err, "Error at line 4: Too many arguments to mov\n(*start line 1)\n");
}

// In a code page 932 script the two portability warnings appear and the
// commands still complete.
TEST(ArithmeticCommands, PortabilityWarningsInCp932Scripts)
{
    ScriptRunner runner{ScriptRunner::WINDOWLESS};
    // The array element here is the one that, per the expected warnings, must not be the target of
    // mov3 or add for portability.
    ScriptRun result =
        runner.run("*define\ndim ?0[5]\ngame\n*start\nmov3 ?0[1],1,2,3\nadd ?0[1],5\nsay ?0[1],?0[3]\nend\n", true);
    EXPECT_EQ(result.status, 0) << result.err;
    // 1+5 in ?0[1] gives 6; mov3 put 3 in ?0[3], since it fills ?0[1..3] with 1,2,3.
    EXPECT_EQ(result.lines(), (Lines{"\"6\", \"3\""}));
    EXPECT_NE(result.err.find("Quelna does not permit `mov3 ?0[1], ...': for portability, use `movl' or a series of "
                              "`mov' calls instead."),
              std::string::npos)
        << result.err;
    EXPECT_NE(result.err.find("Quelna does not permit `add ?array, val': for portability, use `mov ?array,?array + "
                              "val' instead."),
              std::string::npos)
        << result.err;

    // The same commands run without the flag and print no warning, so the warnings depend only on
    // the script's encoding.
    ScriptRun utf8 = runner.run("*define\ndim ?0[5]\ngame\n*start\nmov3 ?0[1],1,2,3\nadd ?0[1],5\nend\n");
    EXPECT_EQ(utf8.err, "");
}

// The generator is the minimal standard one with multiplier 48271: the
// standard library's minstd_rand is an independent implementation of it.
TEST(RandomGenerator, FollowsTheMinimalStandardSequence)
{
    // rnd_seed is static state shared by every test that draws numbers, so it is reset to a known
    // value before the sequence is compared.
    ScriptParser::rnd_seed = 1;
    std::minstd_rand reference(1);
    for (int i = 0; i < 1000; ++i) {
        int value = ScriptParser::get_rnd(0, 999);
        uint32_t expected_seed = reference();
        // After each call the seed equals the reference's next output, so get_rnd advances the
        // generator exactly once per call.
        ASSERT_EQ(static_cast<uint32_t>(ScriptParser::rnd_seed), expected_seed) << "step " << i;
        // The value is the new seed over 2^31-1, scaled by the range size (1000 for 0..999) and
        // truncated. From seed 1 the first seed is 48271, and 48271/2147483647*1000 is about
        // 0.022, so the value is 0.
        ASSERT_EQ(value, static_cast<int>(expected_seed / 2147483647.0 * 1000)) << "step " << i;
    }
}

TEST(RandomGenerator, SeedsFromTheClockIntoTheValidRange)
{
    // Both ends are excluded: a multiplicative generator stuck at 0 stays at 0, and 2147483647 is
    // the modulus.
    ScriptParser::init_rnd();
    EXPECT_GT(ScriptParser::rnd_seed, 0);
    EXPECT_LT(ScriptParser::rnd_seed, 2147483647);
    // Extreme bounds neither overflow nor leave the range.
    for (int i = 0; i < 1000; ++i) {
        // The full int range has 2^32 values, more than an int can count, so this only checks that
        // the call completes. Every int result is in range anyway.
        int value = ScriptParser::get_rnd(-2147483647 - 1, 2147483647);
        (void)value;
        // A narrow range, -3..3, checks that both ends are inclusive and never exceeded.
        int small = ScriptParser::get_rnd(-3, 3);
        ASSERT_GE(small, -3);
        ASSERT_LE(small, 3);
    }
}

TEST(DateAndTime, HaveTheirShapeInLocalTime)
{
    ScriptRunner runner{ScriptRunner::WINDOWLESS};
    // `date` fills year, month and day; `time` fills hour, minute and second. The second may be 60
    // to allow a leap second.
    ScriptRun result = runner.run("*define\ngame\n*start\ndate %0,%1,%2:time %3,%4,%5\nsay %0\n"
                                  "if %1 >= 1 && %1 <= 12 say \"month\"\nif %2 >= 1 && %2 <= 31 say \"day\"\n"
                                  "if %3 >= 0 && %3 <= 23 say \"hour\"\nif %4 >= 0 && %4 <= 59 say \"minute\"\n"
                                  "if %5 >= 0 && %5 <= 60 say \"second\"\nend\n");
    ASSERT_EQ(result.status, 0) << result.err;
    std::time_t now = std::time(nullptr);
    std::tm parts{};
    // localtime_r is the POSIX thread-safe form, and it gives the same local time zone the
    // engine's `date` reads.
    localtime_r(&now, &parts);
    // `date` gives the year's last two digits. std::to_string writes them without a leading zero,
    // the same way `say` prints the integer.
    Lines expected{"\"" + std::to_string((parts.tm_year + 1900) % 100) + "\"", "\"month\"", "\"day\"", "\"hour\"",
                   "\"minute\"", "\"second\""};
    EXPECT_EQ(result.lines(), expected);
}

}  // namespace
