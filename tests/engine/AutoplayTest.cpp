// Unattended play (`--autoplay`): text comes at once, page by page, timed
// waits, fades and transitions end at once, and every statement still runs
// and every wait is counted. On the runner's clock time passes only where
// the engine asks the event loop for it, so the time a script measures
// tells whether anything still waited. Where a wait offers buttons or a
// menu, one of them is taken and counted as a choice.

#include "ScriptRunner.h"

#include <cstdio>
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

// The closing line (answers given on the way start alike).
std::string summary(const ScriptRun& run)
{
    const size_t at = run.out.rfind("autoplay: ");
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

// A button wait that offers no button is answered as a click on nothing
// would answer it: at once, with 0, and no choice is counted.
TEST(Autoplay, ButtonWaitWithoutButtonsIsAnsweredWithNothing)
{
    for (const char* word : {"btnwait", "btnwait2", "selectbtnwait"}) {
        ScriptRunner runner;
        runner.setAutoplay();
        ScriptRun run = runner.run(std::string(GAME) + "resettimer\n" + word + " %1\ngettimer %2\nsay %1\nsay %2\nend\n");
        ASSERT_EQ(run.status, 0) << word << run.err;
        EXPECT_FALSE(run.timed_out) << word;
        EXPECT_EQ(lineValue(run, 0), 0) << word << run.out;
        EXPECT_LT(lineValue(run, 1), 50) << word << run.out;
        // game, resettimer, the wait, gettimer, two says, end.
        EXPECT_EQ(summary(run), "autoplay: 7 statements executed, 1 waits answered, 0 warnings printed, 0 choices made")
            << word;
    }
}

// Each answer given where the wait offered buttons or a menu is a choice:
// the summary counts them, and each printed answer is the one the script
// received.
TEST(Autoplay, ChoicesMadeAreCountedAndAnswerTheScript)
{
    ScriptRunner runner;
    runner.setAutoplay();
    ScriptRun run = runner.run(std::string(GAME) +
                               "select \"A\", *a, \"B\", *b\n"        // line 4
                               "*a\nmov %4,1:goto *buttons\n*b\nmov %4,2\n*buttons\n"
                               "btndef \":c;>100,40,#FF0000#0000FF\"\n"
                               "btn 1, 0, 0, 50, 20, 0, 0\nbtn 2, 50, 0, 50, 20, 50, 0\n"
                               "btnwait %1\n"                          // line 13: buttons offered
                               "btnwait %3\n"                          // line 14: they went with the answer
                               "selnum %2, \"x\", \"y\", \"z\"\n"      // line 15
                               "say %4\nsay %1\nsay %2\nsay %3\nend\n");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_FALSE(run.timed_out);
    std::vector<std::pair<int, int>> answers;  // answer, line
    for (const std::string& line : run.lines()) {
        int answer = 0, at = 0;
        if (std::sscanf(line.c_str(), "autoplay: answer %d at line %d", &answer, &at) == 2) answers.push_back({answer, at});
    }
    ASSERT_EQ(answers.size(), 3u) << run.out;
    EXPECT_EQ(answers[0].second, 4);
    EXPECT_EQ(answers[1].second, 13);
    EXPECT_EQ(answers[2].second, 15);
    std::vector<int> said;
    for (const std::string& line : run.lines())
        if (line.rfind("\"", 0) == 0) said.push_back(std::atoi(line.c_str() + 1));
    ASSERT_EQ(said.size(), 4u) << run.out;
    EXPECT_EQ(said[0], answers[0].first) << "the menu entry taken";
    EXPECT_EQ(said[1], answers[1].first) << "the button taken";
    EXPECT_EQ(said[2], answers[2].first - 1) << "selnum counts from 0";
    EXPECT_EQ(said[3], 0) << "nothing offered, nothing chosen";
    // game, select, mov and goto (or mov), btndef, two btn, two btnwait,
    // selnum, four says, end.
    const int statements = said[0] == 1 ? 15 : 14;
    EXPECT_EQ(summary(run), "autoplay: " + std::to_string(statements) +
                                " statements executed, 4 waits answered, 0 warnings printed, 3 choices made");
}

}  // namespace
