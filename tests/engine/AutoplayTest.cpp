// Unattended play (`--autoplay`): text comes at once, page by page, timed
// waits, fades and transitions end at once, and every statement still runs
// and every wait is counted. On the runner's clock time passes only where
// the engine asks the event loop for it, so the time a script measures
// tells whether anything still waited.

#include "ScriptRunner.h"

#include <cstdlib>
#include <string>

namespace {

const char* const GAME = "*define\ngame\n*start\n";

int lineValue(const ScriptRun& run, size_t index)
{
    const std::vector<std::string> lines = run.lines();
    if (index >= lines.size()) return -1;
    std::string line = lines[index];
    if (line.size() >= 2 && line.front() == '"') line = line.substr(1, line.size() - 2);
    return std::atoi(line.c_str());
}

std::string summary(const ScriptRun& run)
{
    const size_t at = run.out.find("autoplay: ");
    return at == std::string::npos ? std::string() : run.out.substr(at, run.out.find('\n', at) - at);
}

// Two pages of 30 characters each with a click wait inside, at 40 ms a
// character (defaultspeed): typed out they take more than 2 s.
const char* const PAGES =
    "^A first line of the page.@ Done\\\n"
    "^The second page, its text!@\\\n";

TEST(Autoplay, TextComesAtOnceAndEveryTextWaitIsCounted)
{
    ScriptRunner runner;
    runner.setAutoplay();
    ScriptRun run = runner.run(std::string("*define\ndefaultspeed 40,40,40\ngame\n*start\nresettimer\n") + PAGES +
                               "gettimer %1\nsay %1\nend\n");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_FALSE(run.timed_out);
    // Each page turn hands the event loop one turn (1 ms on this clock).
    EXPECT_LT(lineValue(run, 0), 20) << run.out;
    // defaultspeed, game, resettimer, two text lines, gettimer, say, end;
    // two click and two page waits.
    EXPECT_EQ(summary(run), "autoplay: 8 statements executed, 4 waits answered, 0 warnings printed, 0 choices made");
}

TEST(Autoplay, WithoutItTheSameTextIsTypedAndWaitsForClicks)
{
    ScriptRunner runner;
    for (uint32_t at = 3000; at <= 12000; at += 3000) runner.clickAt(at);
    ScriptRun run = runner.run(std::string("*define\ndefaultspeed 40,40,40\ngame\n*start\nresettimer\n") + PAGES +
                               "gettimer %1\nsay %1\nend\n");
    ASSERT_EQ(run.status, 0) << run.err;
    // The last click, 12 s into the run (the timer started a few ms in),
    // ends the last page wait.
    EXPECT_GE(lineValue(run, 0), 11900);
    EXPECT_EQ(summary(run), "");
}

TEST(Autoplay, TimedWaitsFadesAndInlinePausesEndAtOnceButAreCounted)
{
    ScriptRunner runner;
    runner.setAutoplay();
    ScriptRun run = runner.run(std::string(GAME) +
                               "resettimer\nwait 5000\ndelay 5000\nmp3fadeout 5000\n^Pause!w3000 here!d3000@\n"
                               "gettimer %1\nsay %1\nend\n");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_LT(lineValue(run, 0), 50) << run.out;
    // wait, delay, the fade, !w, !d and the click wait.
    EXPECT_EQ(summary(run), "autoplay: 9 statements executed, 6 waits answered, 0 warnings printed, 0 choices made");
}

TEST(Autoplay, TransitionsEndAtOnceButAreCounted)
{
    ScriptRunner runner;
    runner.setAutoplay();
    // Two 5 s crossfades and an instant change, which is no wait.
    ScriptRun run = runner.run("*define\neffect 2,10,5000\ngame\n*start\nresettimer\nbg \"#ff0000\",2\n"
                               "bg \"#00ff00\",1\nprint 2\ngettimer %1\nsay %1\nend\n");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_LT(lineValue(run, 0), 50) << run.out;
    EXPECT_EQ(summary(run), "autoplay: 9 statements executed, 2 waits answered, 0 warnings printed, 0 choices made");
}

}  // namespace
