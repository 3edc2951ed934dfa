// Frames on the test clock: a transition draws one picture per refresh
// interval of the display, not one per turn of the event loop, and still
// ends on its moment; a still screen presents nothing; unattended play and
// a window without pacing step as fast as before.

#include "ScriptRunner.h"

#include "media/MediaWindow.h"

#include <cstdlib>
#include <string>

namespace {

struct TimedTransition {
    const char* name;
    const char* command;  // run after a plain black background
    int duration_ms;      // when the script goes on after it
};

class TransitionFrames : public ::testing::TestWithParam<TimedTransition> {};

int sayValue(const ScriptRun& run, size_t index)
{
    const std::vector<std::string> lines = run.lines();
    if (index >= lines.size()) return -1;
    std::string line = lines[index];
    if (line.size() >= 2 && line.front() == '"') line = line.substr(1, line.size() - 2);
    return std::atoi(line.c_str());
}

TEST_P(TransitionFrames, OnePicturePerRefreshIntervalEndingOnTime)
{
    const TimedTransition& c = GetParam();
    ScriptRunner runner;
    // The game then waits for a click that never comes, for 20 seconds of
    // a still screen, until the runner's guard asks it to quit.
    runner.setTimeLimit(20000);
    // No pause after the transition: the time read is its end.
    ScriptRun run = runner.run(std::string(";mode800\n*define\neffectblank 0\ngame\n*start\nbg black,1\nresettimer\n") +
                               c.command + "\ngettimer %1\nsay %1\nclick\n");
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_TRUE(run.timed_out);
    media::MediaWindow& window = *run.engine->window;
    const int interval = int(window.refreshIntervalMs());
    ASSERT_EQ(interval, 17) << "the dummy display does not tell its rate: 60 Hz";

    // Ends on its moment: the last step is taken at the end of the
    // duration, not at the next frame after it.
    const int ended_ms = sayValue(run, 0);
    EXPECT_GE(ended_ms, c.duration_ms);
    EXPECT_LE(ended_ms, c.duration_ms + 2);

    // Never two frames within one refresh interval, and one frame per
    // interval while it runs (the window's first black frame and the
    // background come before it). The 20 still seconds add none.
    EXPECT_GE(int(window.frames().shortestGap()), interval);
    const long frames = window.frames().frames();
    EXPECT_GE(frames, c.duration_ms / interval - 1);
    EXPECT_LE(frames, c.duration_ms / interval + 4);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, TransitionFrames,
    ::testing::Values(TimedTransition{"Crossfade", "bg white,10,2000", 2000},
                      TimedTransition{"LeftShutter", "bg white,2,500", 500},
                      // Amplitude 10 over 20 ms lasts 40 ms, sampled every
                      // millisecond: its steps outrun the frames, which are
                      // held back instead.
                      TimedTransition{"Quake", "quake 10,20", 40}),
    [](const ::testing::TestParamInfo<TimedTransition>& info) { return std::string(info.param.name); });

TEST(FramePacing, WithoutPacingEveryStepIsPresentedAndTheTransitionStillEndsOnTime)
{
    // The engine as it stepped before pacing: as fast as the loop turns
    // (on the test clock, one millisecond a turn).
    ScriptRunner runner;
    runner.afterStart([](TavrelLabel& engine) { engine.window->setFramePacing(false); });
    ScriptRun run =
        runner.run("*define\neffectblank 0\ngame\n*start\nbg black,1\nresettimer\nbg white,10,300\ngettimer %1\nsay %1\nend\n");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_GE(sayValue(run, 0), 300);
    EXPECT_GT(run.engine->window->frames().frames(), 250);
    EXPECT_LT(run.engine->window->frames().shortestGap(), 17u);
}

TEST(FramePacing, UnattendedPlayEndsTransitionsAtOnce)
{
    ScriptRunner runner;
    runner.afterStart([](TavrelLabel& engine) { engine.setAutoplay(1); });
    ScriptRun run = runner.run(
        "*define\ngame\n*start\nbg black,1\nresettimer\nbg white,10,2000\nquake 4,400\ngettimer %1\nsay %1\nend\n");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_LE(sayValue(run, 0), 5);
}

}  // namespace
