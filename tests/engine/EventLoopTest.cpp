// The engine driven by its event loop, headless: timed waits against the
// clock, waits ended by clicks and keys, the engine modes and their keys,
// quitting, the window's logical size and the audio device.
// Times are checked from below, as the engine promises them (a loaded
// machine may be slow, never fast); on the runner's virtual clock they are
// also exact, which one test holds to.

#include "ScriptRunner.h"

#include "media/MediaWindow.h"

#include <cstdlib>
#include <string>

namespace {

const char* const GAME = "*define\ngame\n*start\n";

std::string game(const std::string& start) { return std::string(GAME) + start; }

// say prints values in double quotes, as the expected lines show. This strips one enclosing pair,
// so "\"150\"" reads as 150. A missing line records a failure and returns -1, so later comparisons
// fail instead of indexing past the end.
int lineValue(const ScriptRun& run, size_t index)
{
    std::vector<std::string> lines = run.lines();
    EXPECT_LT(index, lines.size()) << run.out << run.err;
    if (index >= lines.size()) return -1;
    std::string line = lines[index];
    if (line.size() >= 2 && line.front() == '"' && line.back() == '"') line = line.substr(1, line.size() - 2);
    return std::atoi(line.c_str());
}

// Builds a key event of the given kind, symbol and Alt state. Every other field keeps MediaEvent's
// default.
media::MediaEvent key(media::MediaEvent::Kind kind, int32_t symbol, bool alt = false)
{
    media::MediaEvent event;
    event.kind = kind;
    event.key = symbol;
    event.alt = alt;
    return event;
}

TEST(EventLoop, TimedWaitsLastAtLeastTheirLength)
{
    ScriptRunner runner;
    // The three readings are taken after wait, delay and waittimer. The delay's check is relative
    // to the first reading, but waittimer 400 counts from resettimer, so it is checked against 400
    // alone.
    ScriptRun run = runner.run(game("resettimer\nwait 100\ngettimer %1\nsay %1\n"
                                    "delay 50\ngettimer %2\nsay %2\n"
                                    "waittimer 400\ngettimer %3\nsay %3\nend\n"));
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_FALSE(run.timed_out);
    int after_wait = lineValue(run, 0);
    int after_delay = lineValue(run, 1);
    int after_waittimer = lineValue(run, 2);
    EXPECT_GE(after_wait, 100);
    EXPECT_GE(after_delay, after_wait + 50);
    EXPECT_GE(after_waittimer, 400);
}

// The runner's clock is virtual: a timed wait ends on its very moment,
// whatever the machine's load, and every run takes the same course.
TEST(EventLoop, OnTheTestClockTimedWaitsEndOnTheirMomentEveryRun)
{
    const std::string script = game("resettimer\nwait 100\ngettimer %1\nsay %1\n"
                                    "delay 50\ngettimer %2\nsay %2\nwaittimer 400\ngettimer %3\nsay %3\nend\n");
    ScriptRunner runner;
    ScriptRun first = runner.run(script);
    ScriptRun second = runner.run(script);
    ASSERT_EQ(first.status, 0) << first.err;
    // On the virtual clock the readings are exact: 100 after the wait, 100 + 50 = 150 after the
    // delay, and 400 when waittimer reaches its moment.
    EXPECT_EQ(first.lines(), std::vector<std::string>({"\"100\"", "\"150\"", "\"400\""}));
    EXPECT_EQ(second.lines(), first.lines());
}

// Without the media layer the engine still runs its event loop: timed
// waits, input and the quit guard travel on the clock's own queue.
TEST(EventLoop, AWindowlessEngineRunsWaitsAndInputWithoutWindowOrSound)
{
    // The click at 500 ms answers the first click wait. The second wait is never answered, so the
    // 3000 ms guard ends the run. The run still exits 0, because the guard ends it with a quit
    // request.
    ScriptRunner runner{ScriptRunner::WINDOWLESS};
    runner.clickAt(500);
    runner.setTimeLimit(3000);
    ScriptRun run = runner.run(game("resettimer\nwait 200\ngettimer %1\nsay %1\nclick\nsay \"clicked\"\n"
                                    "click\nsay \"never\"\n"));
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.lines(), std::vector<std::string>({"\"200\"", "\"clicked\""}));
    EXPECT_TRUE(run.timed_out);
    EXPECT_EQ(run.engine->window, nullptr);
    EXPECT_FALSE(run.engine->audio_open_flag);
}

TEST(EventLoop, ResettimerRestartsTheClockAndWaittimerCountsFromIt)
{
    ScriptRunner runner;
    // Worked case: wait 150 reads at least 150, and resettimer brings the next reading below it.
    // wait 200 then puts the timer at 200 or more, past waittimer 100's moment, so the third
    // reading is at least 200.
    ScriptRun run = runner.run(game("wait 150\ngettimer %1\nsay %1\nresettimer\ngettimer %2\nsay %2\n"
                                    "wait 200\nwaittimer 100\ngettimer %3\nsay %3\n"));
    ASSERT_EQ(run.status, 0) << run.err;
    int before_reset = lineValue(run, 0);
    int after_reset = lineValue(run, 1);
    EXPECT_GE(before_reset, 150);
    EXPECT_LT(after_reset, before_reset);
    // A waittimer whose moment has passed goes on at once.
    EXPECT_GE(lineValue(run, 2), 200);
    EXPECT_FALSE(run.timed_out);
}

TEST(EventLoop, ScriptEndExitsZeroWithoutEnd)
{
    ScriptRunner runner;
    // There is no end statement, yet running off the script's last line exits 0. Zero-length wait
    // and delay go on at once.
    ScriptRun run = runner.run(game("wait 0\ndelay 0\nsay \"last\"\n"));
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.lines(), std::vector<std::string>({"\"last\""}));
    EXPECT_FALSE(run.timed_out);
}

TEST(EventLoop, FatalScriptErrorInsideTheLoopExitsMinusOne)
{
    ScriptRunner runner;
    // The missing label is found after a wait has already entered the event loop. The error text
    // must name the label.
    ScriptRun run = runner.run(game("wait 10\ngoto *nowhere\n"));
    EXPECT_EQ(run.status, -1);
    EXPECT_NE(run.err.find("nowhere"), std::string::npos) << run.err;
}

TEST(EventLoop, ClickCutsDelayShort)
{
    ScriptRunner runner;
    // The 15000 ms guard is far short of the 60000 ms delay. If the click at 100 ms did not end
    // the delay, the run would time out.
    runner.clickAt(100);
    runner.setTimeLimit(15000);
    ScriptRun run = runner.run(game("resettimer\ndelay 60000\ngettimer %1\nsay %1\nend\n"));
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_FALSE(run.timed_out) << "the click did not end the delay";
    EXPECT_LT(lineValue(run, 0), 60000);
}

TEST(EventLoop, ClickDoesNotShortenWait)
{
    ScriptRunner runner;
    // A click at 30 ms lands inside the 300 ms wait, but the reading must still reach 300.
    runner.clickAt(30);
    ScriptRun run = runner.run(game("resettimer\nwait 300\ngettimer %1\nsay %1\nend\n"));
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_GE(lineValue(run, 0), 300);
}

TEST(EventLoop, EnterAndSpaceAnswerClickWaitsEachOnce)
{
    ScriptRunner runner;
    // Key-ups at 50 and 150 ms answer the first two click waits, one each.
    runner.keyUpAt(50, media::KEY_RETURN);
    runner.keyUpAt(150, media::KEY_SPACE);
    runner.setTimeLimit(1500);
    ScriptRun run = runner.run(game("click\nsay \"one\"\nclick\nsay \"two\"\nclick\nsay \"three\"\nend\n"));
    // Two keys answer two waits; the third click wait stays until the
    // quit request.
    EXPECT_EQ(run.lines(), std::vector<std::string>({"\"one\"", "\"two\""}));
    EXPECT_TRUE(run.timed_out);
}

TEST(EventLoop, CtrlEndsClickWaitAndCountsAsSkipping)
{
    ScriptRunner runner;
    // A Ctrl key-down alone, with no key-up, ends the click wait. The test then expects isskip to
    // read 3 and ctrl_keys to hold 2.
    runner.inputAt(50, key(media::MediaEvent::KEY_DOWN, media::KEY_LCTRL));
    ScriptRun run = runner.run(game("click\nisskip %1\nsay %1\nend\n"));
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_FALSE(run.timed_out);
    EXPECT_EQ(lineValue(run, 0), 3);
    EXPECT_EQ(run.engine->waits.ctrl_keys, 2);
}

TEST(EventLoop, SkipKeyTurnsSkipModeOnAndSkipShortensWaits)
{
    ScriptRunner runner;
    // The 's' key-up at 50 ms answers the first click and turns skip mode on, so isskip reads 1.
    // The 15000 ms guard is shorter than the unskipped 20000 ms wait, so timing out would mean
    // skipping failed. One tenth of 20000 gives the reading of at least 2000. skipoff then makes
    // isskip read 0.
    runner.keyUpAt(50, 's');
    runner.setTimeLimit(15000);
    // Skipping, a 90 s wait lasts 9 s and a delay none: only a skipped
    // wait ends before the guard.
    ScriptRun run = runner.run(game("click\nisskip %1\nsay %1\nresettimer\ndelay 90000\nwait 20000\n"
                                    "gettimer %2\nsay %2\nskipoff\nisskip %3\nsay %3\nend\n"));
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_FALSE(run.timed_out) << run.out;
    EXPECT_EQ(lineValue(run, 0), 1);
    EXPECT_GE(lineValue(run, 1), 2000);
    EXPECT_EQ(lineValue(run, 2), 0);
}

TEST(EventLoop, ClickCommandTurnsSkipModeOff)
{
    ScriptRunner runner;
    runner.keyUpAt(50, 's');
    runner.clickAt(300);
    // 's' answers the first click and turns skipping on. The second click command turns it off and
    // waits for the real click at 300 ms, so isskip reads 0.
    ScriptRun run = runner.run(game("click\nwait 100\nclick\nisskip %1\nsay %1\nend\n"));
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(lineValue(run, 0), 0);
}

TEST(EventLoop, PageKeyTogglesPageAtOnceAndEndsTheWaitOnlyWhenTurningOn)
{
    ScriptRunner runner;
    runner.keyUpAt(50, 'o');   // on: answers the first click
    runner.keyUpAt(150, 'o');  // off: the second click goes on waiting
    runner.clickAt(300);
    // resettimer runs right after the first click is answered at about 50 ms. The reading of at
    // least 100 shows the second click waited for the click at 300 ms, instead of passing at once
    // as it would with page mode still on.
    ScriptRun run = runner.run(game("click\nresettimer\nclick\ngettimer %1\nsay %1\nend\n"));
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_FALSE(run.timed_out);
    EXPECT_GE(lineValue(run, 0), 100);
    EXPECT_FALSE(run.engine->waits.page_skip_mode);
}

TEST(EventLoop, AutoModeKeyNeedsModeExtAndAnyInputEndsAutoMode)
{
    ScriptRunner runner;
    runner.keyUpAt(50, 'a');
    // The automode statement in the define section lets the 'a' key-up answer the click. isskip
    // reads 2 in auto mode.
    ScriptRun with_key = runner.run("*define\nautomode\ngame\n*start\nclick\nisskip %1\nsay %1\nend\n");
    ASSERT_EQ(with_key.status, 0) << with_key.err;
    EXPECT_EQ(lineValue(with_key, 0), 2);

    ScriptRunner plain;
    plain.keyUpAt(50, 'a');
    plain.setTimeLimit(1000);
    // Without automode, the 'a' key does nothing, and the click waits until the 1000 ms guard.
    ScriptRun without = plain.run(game("click\nsay \"answered\"\nend\n"));
    EXPECT_TRUE(without.timed_out);
    EXPECT_TRUE(without.lines().empty()) << without.out;

    // Turning auto mode off re-evaluates the wait at once.
    ScriptRunner menu;
    menu.clickAt(50);
    // menu_automode prints its notice and enters auto mode, so the first isskip reads 2. The click
    // at 50 ms ends auto mode during the click wait, and the second isskip reads 0.
    ScriptRun menu_run = menu.run(game("menu_automode\nisskip %1\nsay %1\nclick\nisskip %2\nsay %2\nend\n"));
    ASSERT_EQ(menu_run.status, 0) << menu_run.err;
    EXPECT_EQ(menu_run.lines(), std::vector<std::string>({"menu_automode: change to automode", "\"2\"", "\"0\""}));
}

TEST(EventLoop, TimeSettingsAreStored)
{
    ScriptRunner runner;
    // A negative automode_time is stored as given, unclamped. getbtntimer reads 0 in this script.
    ScriptRun run = runner.run(game("autoclick 500\nautomode_time -40\ngetbtntimer %1\nsay %1\nend\n"));
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.engine->waits.autoclick_time, 500);
    EXPECT_EQ(run.engine->waits.automode_time, -40);
    EXPECT_EQ(lineValue(run, 0), 0);
}

TEST(EventLoop, QuitRequestEndsTheGameNormally)
{
    ScriptRunner runner;
    media::MediaEvent quit;
    quit.kind = media::MediaEvent::QUIT;
    // A quit event during the click wait ends the run with status 0 before the guard. Nothing
    // after the click is said.
    runner.inputAt(50, quit);
    ScriptRun run = runner.run(game("click\nsay \"never\"\n"));
    EXPECT_EQ(run.status, 0);
    EXPECT_FALSE(run.timed_out);
    EXPECT_TRUE(run.lines().empty());
}

TEST(EventLoop, AltEnterTogglesFullScreenWithoutAnsweringTheWait)
{
    ScriptRunner runner;
    // Alt+Enter goes down at 50 ms and up at 60 ms. It switches to full screen in both the options
    // and the window, but the click still waits until the 1000 ms guard.
    runner.inputAt(50, key(media::MediaEvent::KEY_DOWN, media::KEY_RETURN, true));
    runner.inputAt(60, key(media::MediaEvent::KEY_UP, media::KEY_RETURN, true));
    runner.setTimeLimit(1000);
    ScriptRun run = runner.run(game("click\nsay \"answered\"\n"));
    EXPECT_TRUE(run.timed_out);
    EXPECT_TRUE(run.lines().empty());
    EXPECT_TRUE(run.engine->options.fullscreen_mode);
    EXPECT_TRUE(run.engine->window->isFullscreen());
}

// The keys as the media layer delivers them when the window changes under
// them: Alt comes up first, and Enter then comes up without it.
struct ScreenKeyCase {
    const char* name;
    std::vector<media::MediaEvent> keys;
    bool fullscreen_after;
};

class ScreenKeys : public ::testing::TestWithParam<ScreenKeyCase> {};

TEST_P(ScreenKeys, SwitchTheScreenAndLeaveTheClickWaitUnanswered)
{
    ScriptRunner runner;
    uint32_t at = 50;
    // Events are spaced 10 ms apart, starting at 60 ms.
    for (const media::MediaEvent& event : GetParam().keys) runner.inputAt(at += 10, event);
    runner.setTimeLimit(1000);
    ScriptRun run = runner.run(game("click\nsay \"answered\"\n"));
    EXPECT_TRUE(run.timed_out);
    EXPECT_TRUE(run.lines().empty());
    EXPECT_EQ(run.engine->options.fullscreen_mode, GetParam().fullscreen_after);
    EXPECT_EQ(run.engine->window->isFullscreen(), GetParam().fullscreen_after);
}

// F11 is counted from F1, which takes the function-key codes to be consecutive in media's key set.
constexpr int32_t KEY_F11 = media::KEY_F1 + 10;
using K = media::MediaEvent;

// The same key again, from the keyboard's auto-repeat.
media::MediaEvent repeated(media::MediaEvent event)
{
    // Only the repeat flag changes, so kind, key and Alt stay as in the event passed in.
    event.repeat = true;
    return event;
}

// An Alt release before Enter's release, or keypad Enter with auto-repeats, still switches to full
// screen once. F11 alone switches too. Alt+Enter followed by F11 switches twice, ending windowed.
// The lambda names each instance after its case.
INSTANTIATE_TEST_SUITE_P(
    Keys, ScreenKeys,
    ::testing::Values(
        ScreenKeyCase{"AltEnterAltReleasedFirst",
                      {key(K::KEY_DOWN, media::KEY_LALT), key(K::KEY_DOWN, media::KEY_RETURN, true),
                       key(K::KEY_UP, media::KEY_LALT), key(K::KEY_UP, media::KEY_RETURN)},
                      true},
        ScreenKeyCase{"AltKeypadEnterWithRepeats",
                      {key(K::KEY_DOWN, media::KEY_KP_ENTER, true), repeated(key(K::KEY_DOWN, media::KEY_KP_ENTER, true)),
                       repeated(key(K::KEY_DOWN, media::KEY_KP_ENTER, true)), key(K::KEY_UP, media::KEY_KP_ENTER)},
                      true},
        ScreenKeyCase{"F11", {key(K::KEY_DOWN, KEY_F11), key(K::KEY_UP, KEY_F11)}, true},
        ScreenKeyCase{"AltEnterThenF11",
                      {key(K::KEY_DOWN, media::KEY_RETURN, true), key(K::KEY_UP, media::KEY_RETURN),
                       key(K::KEY_DOWN, KEY_F11), key(K::KEY_UP, KEY_F11)},
                      false}),
    [](const ::testing::TestParamInfo<ScreenKeyCase>& info) { return std::string(info.param.name); });

TEST(EventLoop, EnterStillAnswersAfterTheScreenSwitch)
{
    ScriptRunner runner;
    // The first Enter, with Alt, switches the screen. Its key-up without Alt must not answer the
    // click. The plain Enter at 100 to 110 ms then does answer it.
    runner.inputAt(50, key(media::MediaEvent::KEY_DOWN, media::KEY_RETURN, true));
    runner.inputAt(60, key(media::MediaEvent::KEY_UP, media::KEY_RETURN));
    runner.inputAt(100, key(media::MediaEvent::KEY_DOWN, media::KEY_RETURN));
    runner.inputAt(110, key(media::MediaEvent::KEY_UP, media::KEY_RETURN));
    runner.setTimeLimit(1000);
    ScriptRun run = runner.run(game("click\nsay \"answered\"\nend\n"));
    EXPECT_FALSE(run.timed_out);
    EXPECT_EQ(run.lines(), std::vector<std::string>({"\"answered\""}));
}

TEST(EventLoop, F11StaysTheScriptsKeyWhileItCapturesTheFunctionKeys)
{
    ScriptRunner runner;
    runner.inputAt(50, key(media::MediaEvent::KEY_DOWN, KEY_F11));
    runner.inputAt(60, key(media::MediaEvent::KEY_UP, KEY_F11));
    runner.setTimeLimit(1000);
    // After getfunction, F11 answers the click as a script key instead of switching the screen.
    // The test expects button_result -31 and full screen still off.
    ScriptRun run = runner.run(game("getfunction\nclick\nsay \"answered\"\nend\n"));
    EXPECT_FALSE(run.timed_out);
    EXPECT_EQ(run.lines(), std::vector<std::string>({"\"answered\""}));
    EXPECT_EQ(run.engine->waits.button_result, -31);
    EXPECT_FALSE(run.engine->options.fullscreen_mode);
}

struct ModeCase {
    const char* header;
    int width;
    int height;
};

class WindowSize : public ::testing::TestWithParam<ModeCase> {};

TEST_P(WindowSize, LogicalScreenFollowsTheHeader)
{
    ScriptRunner runner;
    // The header line, if any, goes before GAME.
    ScriptRun run = runner.run(std::string(GetParam().header) + GAME + "end\n");
    ASSERT_EQ(run.status, 0) << run.err;
    int width = 0, height = 0;
    run.engine->window->logicalSize(width, height);
    EXPECT_EQ(width, GetParam().width);
    EXPECT_EQ(height, GetParam().height);
    // underline is one less than the logical height, for example 479 for 480.
    EXPECT_EQ(run.engine->settings.underline, GetParam().height - 1);
}

// With no header the screen is 640 by 480. Each ;modeN header sets the width to N, and the height
// follows the same 4:3 ratio, for example 600 for 800.
INSTANTIATE_TEST_SUITE_P(HeaderModes, WindowSize,
                         ::testing::Values(ModeCase{"", 640, 480}, ModeCase{";mode800\n", 800, 600},
                                           ModeCase{";mode400\n", 400, 300}, ModeCase{";mode320\n", 320, 240}));

TEST(EventLoop, AudioDeviceReportsWhatItGranted)
{
    ScriptRunner runner;
    // Even a script that only ends opens the audio device, which reports 44100 Hz and two
    // channels.
    ScriptRun run = runner.run(game("end\n"));
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(run.engine->audio_open_flag);
    EXPECT_EQ(run.engine->audio_format.frequency, 44100);
    EXPECT_EQ(run.engine->audio_format.channels, 2);
}

}  // namespace
