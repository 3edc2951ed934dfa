/*
 * Runs small scripts through a windowless ScriptRunner and checks control flow: labels, gosub and
 * return, for loops with break, conditions, jumps, user subroutines, the call-depth limit, and how
 * statements that run again are dispatched. Most suites put a body after a define section holding
 * only "game" and a start label, then compare the run's status, its say lines or a part of
 * standard error. Status 0 marks a script that ended normally, and -1 marks one stopped by a fatal
 * error. The command-table checks at the end read the two static tables directly, without running
 * a script.
 */
#include "ScriptRunner.h"

namespace {

using Lines = std::vector<std::string>;

// One script and the say lines it must print; name becomes the test's name through the lambda
// passed to INSTANTIATE_TEST_SUITE_P. say writes each argument in double quotes, separated by
// commas, so a variable holding 3 is expected as "\"3\"".
struct FlowCase {
    const char* name;
    std::string body;  // the script after "*define\ngame\n*start\n"
    Lines output;
};

class ControlFlow : public ::testing::TestWithParam<FlowCase> {};

TEST_P(ControlFlow, SayShowsWhatTheScriptComputed)
{
    ScriptRunner runner{ScriptRunner::WINDOWLESS};
    ScriptRun result = runner.run("*define\ngame\n*start\n" + GetParam().body);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.lines(), GetParam().output) << result.err;
}

// Worked traces: a for loop leaves its variable one step past the end, so 1 to 3 ends with 4 and 5
// down to 1 ends with 0. A range that runs the wrong way skips the body. Break at %1 == 3 leaves
// %1 at 3. tablegoto1 counts its labels from 1, so %1 = 0 and %1 = 3 fall through to "none". In
// the reset case %300 keeps its value across reset and the one-pass loop adds one each run, giving
// 1, 2, 3.
INSTANTIATE_TEST_SUITE_P(
    Scripts, ControlFlow,
    ::testing::Values(
        FlowCase{"FallThroughLabels", "say \"a\"\n*second\nsay \"b\"\n*third\nsay \"c\"\n", {"\"a\"", "\"b\"", "\"c\""}},
        FlowCase{"GosubThenRestOfLine", "gosub *sub:say \"after\"\nend\n*sub\nsay \"in\"\nreturn\n",
                 {"\"in\"", "\"after\""}},
        FlowCase{"NestedGosub",
                 "gosub *a\nsay \"done\"\nend\n*a\nsay \"a\"\ngosub *b\nsay \"a2\"\nreturn\n*b\nsay \"b\"\nreturn\n",
                 {"\"a\"", "\"b\"", "\"a2\"", "\"done\""}},
        FlowCase{"ReturnToLabelDropsCall",
                 "gosub *sub\nsay \"never\"\nend\n*sub\nreturn *other\n*other\nsay \"other\"\nend\n", {"\"other\""}},
        FlowCase{"ForCountsUp", "for %1 = 1 to 3\nsay %1\nnext\nsay %1\nend\n", {"\"1\"", "\"2\"", "\"3\"", "\"4\""}},
        FlowCase{"ForCountsDown", "for %1 = 5 to 1 step -1\nsay %1\nnext\nsay %1\nend\n",
                 {"\"5\"", "\"4\"", "\"3\"", "\"2\"", "\"1\"", "\"0\""}},
        FlowCase{"EmptyRangeUp", "for %1 = 5 to 1\nsay \"body\"\nnext\nsay \"out\"\nend\n", {"\"out\""}},
        FlowCase{"EmptyRangeDown", "for %1 = 1 to 5 step -1\nsay \"body\"\nnext\nsay \"out\"\nend\n", {"\"out\""}},
        FlowCase{"BreakLeavesLoop", "for %1 = 1 to 9\nif %1 == 3 break\nsay %1\nnext\nsay \"out\", %1\nend\n",
                 {"\"1\"", "\"2\"", "\"out\", \"3\""}},
        // The skipping ends at the first "next", which is the inner loop's,
        // and that "next" ends the outer loop.
        FlowCase{"BreakStopsAtInnerNext",
                 "for %1 = 1 to 3\nbreak\nfor %2 = 1 to 2\nsay \"inner\"\nnext\nsay \"after\", %1, %2\nend\n",
                 {"\"after\", \"1\", \"0\""}},
        FlowCase{"BreakToLabel", "for %1 = 1 to 3\nbreak *away\nnext\nend\n*away\nsay \"away\"\nend\n", {"\"away\""}},
        FlowCase{"IfBothConditions",
                 "for %1 = 0 to 1\nif %1 == 1 && \"a\" == \"a\" say \"both\", %1\nnext\nend\n", {"\"both\", \"1\""}},
        FlowCase{"NotifNeither", "for %1 = 0 to 1\nnotif %1 == 1 && \"a\" == \"b\" say \"neither\", %1\nnext\nend\n",
                 {"\"neither\", \"0\""}},
        FlowCase{"IfOperators",
                 "if 1 < 2 say \"lt\"\nif 2 > 1 say \"gt\"\nif 2 >= 2 say \"ge\"\nif 2 <= 1 say \"bad\"\n"
                 "if 1 != 2 say \"ne\"\nif 1 <> 1 say \"bad\"\nif 3 = 3 say \"eq\"\nend\n",
                 {"\"lt\"", "\"gt\"", "\"ge\"", "\"ne\"", "\"eq\""}},
        FlowCase{"SignedByteOrder",
                 "if \"\xE3\x81\x82\" < \"a\" say \"multi-byte first\"\nif \"ab\" > \"a\" say \"longer after\"\nend\n",
                 {"\"multi-byte first\"", "\"longer after\""}},
        FlowCase{"TablegotoOneBased", "for %1 = 0 to 3\ngosub *pick\nnext\nend\n*pick\ntablegoto1 %1, *a, *b\nsay \"none\"\nreturn\n*a\nsay \"a\"\nreturn\n*b\nsay \"b\"\nreturn\n",
                 {"\"none\"", "\"a\"", "\"b\"", "\"none\""}},
        FlowCase{"SkipForwardAndBack", "skip 2\nsay \"skipped\"\nsay \"landed\"\nend\n", {"\"landed\""}},
        // Counts near the int limit land past the end, as any large count
        // does, instead of wrapping round to the start for ever.
        FlowCase{"SkipPastTheEndEndsTheScript", "say \"a\"\nskip 2147483647\nsay \"b\"\n", {"\"a\""}},
        FlowCase{"SkipFromALaterLabelPastTheEnd", "goto *far\n*far\nsay \"far\"\nskip 2147483646\nsay \"b\"\n",
                 {"\"far\""}},
        FlowCase{"JumpfAndJumpb",
                 "for %1 = 1 to 2\n~\nsay %1\nif %1 == 1 jumpf\nsay \"not after jumpf\"\n~\nnext\nend\n",
                 {"\"1\"", "\"2\"", "\"not after jumpf\""}},
        FlowCase{"UserSubroutineWithParameters",
                 "defsub show\nshow 7, \"seven\"\nend\n*show\ngetparam %5, $5\nsay %5, $5\nreturn\n",
                 {"\"7\", \"seven\""}},
        FlowCase{"ByReferenceParameter",
                 "defsub ref\nref %9\nend\n*ref\ngetparam i%5\nsay %5\nreturn\n", {"\"9\""}},
        FlowCase{"UnderscoreReachesBuiltin",
                 "defsub say\nsay \"via sub\"\n_say \"builtin\"\nend\n*say\nreturn\n", {"\"builtin\""}},
        FlowCase{"ResetRunsStartAgain",
                 "for %300 = %300 to %300\nnext\nsay %300\nif %300 < 3 reset\nend\n", {"\"1\"", "\"2\"", "\"3\""}}),
    [](const auto& info) { return std::string(info.param.name); });

// A script that must stop with status -1. message only has to occur somewhere in standard error,
// so a case may give a whole report with its line and label position, or just the command's own
// words.
struct FatalCase {
    const char* name;
    std::string body;
    std::string message;
};

class ControlFlowErrors : public ::testing::TestWithParam<FatalCase> {};

TEST_P(ControlFlowErrors, StopWithTheirMessage)
{
    ScriptRunner runner{ScriptRunner::WINDOWLESS};
    ScriptRun result = runner.run("*define\ngame\n*start\n" + GetParam().body);
    EXPECT_EQ(result.status, -1);
    EXPECT_NE(result.err.find(GetParam().message), std::string::npos) << result.err;
}

// In ConstantByReference the reported line is 5, the call "f 3" that passes an integer where the
// i% parameter needs a variable, not the getparam line. textgosub and labellog are refused once
// "game" has been passed.
INSTANTIATE_TEST_SUITE_P(
    Scripts, ControlFlowErrors,
    ::testing::Values(
        FatalCase{"ReturnOutsideGosub", "return\n", "Error at line 4: return: not in gosub\n(*start line 1)\n"},
        FatalCase{"NextOutsideFor", "next\n", "Error at line 4: next: not in for loop\n\n(*start line 1)\n"},
        FatalCase{"BreakOutsideFor", "gosub *s\n*s\nbreak\n", "break: not in for loop\n"},
        FatalCase{"GetparamOutsideSubroutine", "getparam %1\n", "getparam: not in a subroutine"},
        FatalCase{"ForWithoutEquals", "for %1 1 to 2\n", "for: no ="},
        FatalCase{"ForWithoutTo", "for %1 = 1 till 2\n", "for: no `to'"},
        FatalCase{"ConstantByReference", "defsub f\nf 3\n*f\ngetparam i%1\n",
                  "Parse error at line 5: expected variable, found integer"},
        FatalCase{"MissingLabel", "goto *nowhere\n", "Label \"nowhere\" is not found."},
        FatalCase{"TextgosubAfterGame", "textgosub *t\n", "textgosub: not in the define section"},
        FatalCase{"LabellogAfterGame", "labellog\n", "labellog: not in the define section"}),
    [](const auto& info) { return std::string(info.param.name); });

// Every way of growing the call stack stops at the depth limit with an error
// that names it, instead of growing until memory runs out.
struct DepthCase {
    // define goes between "*define" and "game", so a case can declare a subroutine with defsub
    // before the game starts.
    const char* name;
    std::string define;  // before "game"
    std::string body;    // after "*start"
};

class CallDepthLimit : public ::testing::TestWithParam<DepthCase> {};

TEST_P(CallDepthLimit, StopsTheScriptWithTheLimitNamed)
{
    ScriptRunner runner{ScriptRunner::WINDOWLESS};
    // Lowers the limit to 40 on the engine's script handler, so each recursion reaches it within a
    // few dozen statements.
    runner.afterStart([](TavrelLabel& engine) { engine.script_h.limits.call_depth = 40; });
    ScriptRun result = runner.run("*define\n" + GetParam().define + "game\n*start\n" + GetParam().body);
    EXPECT_EQ(result.status, -1);
    EXPECT_FALSE(result.timed_out);
    EXPECT_NE(result.err.find("call stack passes the limit of 40 nested calls and for loops\n"), std::string::npos)
        << result.err;
    // When the script stops, the stack holds exactly the 40 allowed entries; the call or loop that
    // would have made a 41st is not pushed.
    EXPECT_EQ(result.engine->interp.nest_infos.size(), 40u);
}

// ForLoopsLeftByGoto shows that a for loop left by goto keeps its stack entry, so loops alone pile
// up to the limit. LoopsInsideCalls adds one loop entry and one call entry on each pass.
INSTANTIATE_TEST_SUITE_P(
    Scripts, CallDepthLimit,
    ::testing::Values(DepthCase{"GosubRecursion", "", "*again\ngosub *again\n"},
                      DepthCase{"UserSubroutineRecursion", "defsub again\n", "again\n*again\nagain\n"},
                      DepthCase{"ForLoopsLeftByGoto", "", "*again\nfor %0 = 1 to 2\ngoto *again\n"},
                      DepthCase{"LoopsInsideCalls", "", "*again\nfor %0 = 1 to 2\ngosub *again\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// %0 counts the frames: start's gosub makes entry 1 with %0 = 1, and *down calls itself until %0 =
// 38. Setting %0 to 40 in *loop matters: when each frame returns, the next line it reads is "if %0
// == 38", and without the change all 38 frames would call *loop again. The for loop ends with %1 =
// 3, one past its end, so say prints 40 and 3.
TEST(CallDepth, NestingUpToTheLimitRunsAndUnwinds)
{
    ScriptRunner runner{ScriptRunner::WINDOWLESS};
    runner.afterStart([](TavrelLabel& engine) { engine.script_h.limits.call_depth = 40; });
    // 38 nested calls, one more from the deepest and a loop in it: exactly
    // 40 entries.
    ScriptRun result = runner.run("*define\ngame\n*start\ngosub *down\nsay %0, %1\nend\n"
                                  "*down\ninc %0\nif %0 < 38 gosub *down\nif %0 == 38 gosub *loop\nreturn\n"
                                  "*loop\nmov %0, 40\nfor %1 = 1 to 2\nnext\nreturn\n");
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.lines(), Lines{"\"40\", \"3\""}) << result.err;
}

TEST(Execution, UnknownCommandIsReportedAndScriptGoesOn)
{
    ScriptRunner runner{ScriptRunner::WINDOWLESS};
    ScriptRun result = runner.run("*define\ngame\n*start\nmvo 1:say \"next\"\nend\n");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "Error at line 4: unknown command [mvo]\n(*start line 1)\n");
    EXPECT_EQ(result.lines(), Lines{"\"next\""});
}

// Running past the last line ends the program with status 0 and only the end banner on standard
// error.
TEST(Execution, EndOfScriptEndsTheProgram)
{
    ScriptRunner runner{ScriptRunner::WINDOWLESS};
    ScriptRun result = runner.run("*define\ngame\n*start\nsay \"last\"\n");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, " ***** End *****\n");
}

TEST(Execution, TextInDefineSectionIsFatal)
{
    ScriptRunner runner{ScriptRunner::WINDOWLESS};
    ScriptRun result = runner.run("*define\n^Hello^\ngame\n*start\nend\n");
    EXPECT_EQ(result.status, -1);
    EXPECT_NE(result.err.find("text cannot be displayed in define section."), std::string::npos);
}

// skip 0 jumps to its own statement, so the script never moves on, and the loop detector stops it
// with status -1. With the third argument set to 1, standard output carries a trace line for the
// statement, naming the start label and the skip command.
TEST(Execution, DebugTraceAndInfiniteLoopDetector)
{
    ScriptRunner runner{ScriptRunner::WINDOWLESS};
    ScriptRun result = runner.run("*define\ngame\n*start\nskip 0\n", false, 1);
    EXPECT_EQ(result.status, -1);
    EXPECT_NE(result.out.find("*****  executeLabel start:1/3:0:0 [skip] *****\n"), std::string::npos) << result.out;
    EXPECT_NE(result.err.find("Likely infinite loop detected."), std::string::npos);
}

// Under -d a forced built-in ("_word") is noted each time it runs, whichever
// table holds the word and whether the statement was dispatched before.
TEST(Execution, ForcedBuiltinsAreNotedOnEveryRun)
{
    // The loop runs twice: %0 goes from 0 to 1 and jumps back, then from 1 to 2 and falls through,
    // so each forced built-in is noted two times.
    ScriptRunner runner{ScriptRunner::WINDOWLESS};
    ScriptRun result = runner.run("*define\ngame\n*start\n*again\n_inc %0\n_resettimer\nif %0 < 2 goto *again\n"
                                  "end\n",
                                  false, 1);
    EXPECT_EQ(result.status, 0) << result.err;
    // Counts the occurrences of note in standard output, searching again one character past each
    // match.
    auto count = [&](const std::string& note) {
        size_t n = 0;
        for (size_t at = result.out.find(note); at != std::string::npos; at = result.out.find(note, at + 1)) ++n;
        return n;
    };
    EXPECT_EQ(count("** executing builtin command 'inc' **\n"), 2u) << result.out;
    EXPECT_EQ(count("** executing builtin command 'resettimer' **\n"), 2u) << result.out;
}

// A statement that runs again is dispatched as it was the first time only
// while nothing that decides its dispatch has changed: a subroutine
// defined since takes its word over, a definition word is refused once
// the game has started, "_" still reaches the built-in command.
struct RunAgainCase {
    // script is a whole program with its own define section. error is only searched for, so an
    // empty one matches any standard error.
    const char* name;
    std::string script;
    int status;
    Lines output;
    std::string error;  // part of standard error, when the run stops
};

class StatementsRunAgain : public ::testing::TestWithParam<RunAgainCase> {};

TEST_P(StatementsRunAgain, AsTheirWordNowRuns)
{
    ScriptRunner runner{ScriptRunner::WINDOWLESS};
    ScriptRun result = runner.run(GetParam().script);
    EXPECT_EQ(result.status, GetParam().status) << result.err;
    EXPECT_EQ(result.lines(), GetParam().output) << result.err;
    EXPECT_NE(result.err.find(GetParam().error), std::string::npos) << result.err;
}

INSTANTIATE_TEST_SUITE_P(
    Scripts, StatementsRunAgain,
    ::testing::Values(
        RunAgainCase{"SubroutineDefinedSinceTakesTheWordOver",
                     "*define\n*again\ninc %300\nif %300 == 1 defsub inc\nif %300 == 1 goto *again\ngame\n*start\n"
                     "say %300\nend\n*inc\ngetparam i%1\nadd %%1,10\nreturn\n",
                     0, {"\"11\""}, ""},
        RunAgainCase{"DefinitionWordRefusedAfterGame",
                     "*define\n*setting\nlabellog\ngame\n*start\ngoto *setting\n", -1, {},
                     "Error at line 3: labellog: not in the define section"},
        RunAgainCase{"UnderscoreReachesTheBuiltinEachPass",
                     "*define\ndefsub say\ngame\n*start\n*again\n_say %0\nsay %0\ninc %0\nif %0 < 2 goto *again\n"
                     "end\n*say\ngetparam %5\n_say \"sub\", %5\nreturn\n",
                     0, {"\"0\"", "\"sub\", \"0\"", "\"1\"", "\"sub\", \"1\""}, ""},
        RunAgainCase{"JumpFollowsItsVariable",
                     "*define\ngame\n*start\nmov $1,\"*a\"\n*again\ninc %0\nif %0 > 3 end\ngoto $1\n"
                     "*a\nsay \"a\"\nmov $1,\"*b\"\ngoto *again\n*b\nsay \"b\"\ngoto *again\n",
                     0, {"\"a\"", "\"b\"", "\"b\""}, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// The first run checks *visited before jumping there, so lchk is false and nothing is said. The
// second run, started by runGame on the same runner, finds the label already logged.
TEST(Execution, LabelLogPersistsBetweenRuns)
{
    ScriptRunner runner{ScriptRunner::WINDOWLESS};
    const std::string script =
        "*define\nlabellog\ngame\n*start\nif lchk *visited say \"seen before\"\ngoto *visited\n*visited\nend\n";
    ScriptRun first = runner.run(script);
    EXPECT_EQ(first.status, 0);
    EXPECT_TRUE(first.lines().empty());
    ScriptRun second = runner.runGame();
    EXPECT_EQ(second.lines(), Lines{"\"seen before\""});
}

// The two tables together hold 338 words, no word is in both, and every row has a handler.
TEST(CommandTables, HoldEveryWordOnceWithAHandler)
{
    const auto& base = ScriptParser::commandTable();
    const auto& engine = TavrelLabel::commandTable();
    EXPECT_EQ(base.size() + engine.size(), 338u);
    for (const auto& [word, row] : base) {
        EXPECT_EQ(engine.count(word), 0u) << word << " is in both tables";
        EXPECT_NE(row.handler, nullptr) << word;
    }
    for (const auto& [word, row] : engine) EXPECT_NE(row.handler, nullptr) << word;
}

// A refusal message of its own only makes sense on a definition-only row.
TEST(CommandTables, RefusalMessagesBelongToDefinitionOnlyWords)
{
    auto check = [](const auto& table) {
        for (const auto& [word, row] : table) {
            if (row.refusal) {
                EXPECT_EQ(row.place, DEFINE_ONLY) << word;
            }
        }
    };
    check(ScriptParser::commandTable());
    check(TavrelLabel::commandTable());
}

}  // namespace
