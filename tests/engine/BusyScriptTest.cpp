// Scripts that run long without waiting: the engine hands the event loop
// its turn every few milliseconds, so a quit request is heard and the
// window stays alive, and the script then goes on where it was.

#include "ScriptRunner.h"

#include "script/ReadLog.h"

#include <algorithm>
#include <cstdlib>
#include <string>

namespace {

// Each turn of the event loop costs the runner's clock 1 ms; nothing else
// in these scripts lets its time pass.
TEST(BusyScript, ALongRunHandsTheLoopItsTurnAndLosesNothing)
{
    ScriptRunner runner{ScriptRunner::WINDOWLESS};
    ScriptRun run = runner.run("*define\ngame\n*start\nresettimer\nmov %1,0\n"
                               "*count\ninc %1\nif %1 mod 100000 == 0 say %1\n"
                               "if %1 < 400000 goto *count\ngettimer %2\nsay \"done\"\n"
                               "if %2 > 0 say \"the loop had its turns\"\nend\n");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.lines(), std::vector<std::string>({"\"100000\"", "\"200000\"", "\"300000\"", "\"400000\"",
                                                     "\"done\"", "\"the loop had its turns\""}));
}

TEST(BusyScript, AQuitRequestEndsAScriptThatNeverWaits)
{
    ScriptRunner runner;
    // Twenty turns in (each costs this clock 1 ms): the start-up, however
    // slow the machine, has reached the loop by then.
    media::MediaEvent quit;
    quit.kind = media::MediaEvent::QUIT;
    runner.inputAt(20, quit);
    ScriptRun run = runner.run("*define\nlabellog\ngame\n*start\nsay \"spinning\"\n*spin\ngoto *spin\n");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_FALSE(run.timed_out);
    EXPECT_EQ(run.lines(), std::vector<std::string>({"\"spinning\""}));
    // Ended as a quit ends a game: the logs are written (with the label the
    // game started at, whenever the quit came).
    std::vector<CBString> labels;
    ASSERT_TRUE(LogInfo::parse(readFile(runner.dir().file("save/Quelnallog.dat")), labels));
    EXPECT_NE(std::find(labels.begin(), labels.end(), "START"), labels.end());
}

// A click trap that fires while a long run has handed the loop its turn
// (the resumption already queued) starts the trap's label once: its first
// wait lasts its whole time.
TEST(BusyScript, ATrapFiredBetweenTwoTurnsRunsItsLabelOnce)
{
    ScriptRunner runner{ScriptRunner::WINDOWLESS};
    // Twenty turns into the spin: the trap is set by then.
    runner.clickAt(20);
    ScriptRun run = runner.run("*define\ngame\n*start\nlr_trap *caught\n*spin\ngoto *spin\n"
                               "*caught\nresettimer\nwait 1000\ngettimer %1\nsay %1\nend\n");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_FALSE(run.timed_out);
    ASSERT_EQ(run.lines().size(), 1u) << run.out;
    const std::string said = run.lines()[0];
    EXPECT_GE(std::atoi(said.c_str() + (said.rfind('"', 0) == 0 ? 1 : 0)), 1000) << run.out;
}

}  // namespace
