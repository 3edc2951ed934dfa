// Input through the real event loop, headless: clicks in a scaled window
// reach the script as logical positions, the click trap jumps at once and
// fires once, button-down mode, Shift+Q, and the pointer commands.

#include "ScriptRunner.h"

#include <string>

namespace {

// Puts the *define section, game and the *start label before the given lines, so each test writes
// only what runs from start.
std::string game(const std::string& start) { return "*define\ngame\n*start\n" + start; }

// A left-button release unless told otherwise; the runner feeds it to the event loop at the time
// given to inputAt.
media::MediaEvent clickAt(int x, int y, int button = media::BUTTON_LEFT, bool release = true)
{
    media::MediaEvent event;
    event.kind = release ? media::MediaEvent::MOUSE_BUTTON_UP : media::MediaEvent::MOUSE_BUTTON_DOWN;
    event.button = button;
    event.x = x;
    event.y = y;
    return event;
}

TEST(InputScript, ClicksInAScaledWindowLandOnLogicalPixels)
{
    // Each case maps a window click to logical coordinates: at 1280 by 960 the scale is 2, so 201
    // and 101 become 100 and 50; at 1280 by 480 the scale stays 1 with 320-pixel bars, so x 330
    // becomes 10.
    struct Case {
        int window_w, window_h, x, y;
        const char* expected;
    } cases[] = {
        {1280, 960, 201, 101, "\"100\", \"50\""},
        {1280, 480, 330, 479, "\"10\", \"479\""},  // bars of 320 pixels at the sides
        {640, 480, 639, 0, "\"639\", \"0\""},
    };
    for (const Case& c : cases) {
        // A fresh runner for each case, so no window size or input carries over.
        ScriptRunner runner;
        runner.setWindowSize(c.window_w, c.window_h);
        runner.inputAt(100, clickAt(c.x, c.y));
        ScriptRun run = runner.run(game("click\ngetmousepos %1, %2\nsay %1, %2\nend\n"));
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.lines(), std::vector<std::string>({c.expected})) << c.window_w << "x" << c.window_h;
    }
}

TEST(InputScript, TrapJumpsOutOfALongWaitOnce)
{
    ScriptRunner runner;
    runner.clickAt(100);
    runner.clickAt(300);
    // The 10000 time limit is far below the 60000 wait, so finishing without a timeout shows that
    // the trap jumped out of the wait.
    runner.setTimeLimit(10000);
    ScriptRun run = runner.run(game("trap *caught\nwait 60000\nsay \"not caught\"\nend\n"
                                    "*caught\nsay \"caught\"\nclick\nsay \"clicked\"\nend\n"));
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_FALSE(run.timed_out);
    // The second click answers the click wait instead of firing again.
    EXPECT_EQ(run.lines(), std::vector<std::string>({"\"caught\"", "\"clicked\""}));
}

TEST(InputScript, LrTrapFiresOnRightClickAndOffDisarms)
{
    ScriptRunner runner;
    // The right click at 100 fires lr_trap; after trap off, the click at 400 must answer click.
    runner.inputAt(100, clickAt(0, 0, media::BUTTON_RIGHT));
    // With the trap switched off, this click answers the click wait instead
    // of jumping to *again.
    runner.clickAt(400);
    runner.setTimeLimit(10000);
    ScriptRun run = runner.run(game("lr_trap *caught\nwait 60000\nend\n*caught\nsay \"caught\"\n"
                                    "trap *again\ntrap off\nclick\nsay \"off\"\ntrap 5\nend\n*again\nsay \"again\"\n"));
    ASSERT_EQ(run.status, 0) << run.err;
    // The refused trap 5 appears as its own output line, and the run still ends with status 0.
    EXPECT_EQ(run.lines(), std::vector<std::string>({"\"caught\"", "\"off\"", "trap: [5] is not supported"}));
    EXPECT_EQ(run.engine->input.trap_mode, 1) << "a refused argument keeps the bits just set";
}

TEST(InputScript, ButtonDownModeAnswersOnThePressAndIsdownReportsIt)
{
    ScriptRunner runner;
    // A press with no release: only button-down mode lets it answer click, and isdown then reports
    // 1.
    runner.inputAt(100, clickAt(5, 5, media::BUTTON_LEFT, false));
    runner.setTimeLimit(5000);
    ScriptRun run = runner.run(game("btndown 1\nclick\nisdown %1\nsay %1\nend\n"));
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_FALSE(run.timed_out);
    EXPECT_EQ(run.lines(), std::vector<std::string>({"\"1\""}));
}

TEST(InputScript, ShiftQEndsTheGame)
{
    ScriptRunner runner;
    media::MediaEvent shift;
    shift.kind = media::MediaEvent::KEY_DOWN;
    shift.key = media::KEY_LSHIFT;
    // Left Shift goes down and q is released 50 later; the game ends inside click, so nothing
    // after it is said.
    runner.inputAt(50, shift);
    runner.keyUpAt(100, 'q');
    runner.setTimeLimit(5000);
    ScriptRun run = runner.run(game("click\nsay \"after\"\nend\n"));
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_FALSE(run.timed_out);
    EXPECT_TRUE(run.lines().empty()) << run.out;
}

TEST(InputScript, MovemousecursorAndGetcursorpos)
{
    ScriptRunner runner;
    // movemousecursor moves the pointer that getmousepos reads, while getcursorpos reports 0, 0
    // here.
    ScriptRun run = runner.run(game("movemousecursor 123, 45\ngetmousepos %1, %2\ngetcursorpos %3, %4\n"
                                    "say %1, %2, %3, %4\nend\n"));
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.lines(), std::vector<std::string>({"\"123\", \"45\", \"0\", \"0\""}));
}

TEST(InputScript, SetcursorLoadsTheWaitCursors)
{
    ScriptRunner runner;
    // Cursor 0 comes from a generated 4 by 2 rectangle at offset 3, 4; cursor 1 is set by
    // abssetcursor and then cleared by the missing cursor1.bmp; number 2 is refused.
    ScriptRun run = runner.run(game("setcursor 0, \":c;>4,2,#FF0000\", 3, 4\n"
                                    "abssetcursor 1, \":c;>2,2,#00FF00\", 10, 20\n"
                                    "setcursor 1, \"cursor1.bmp\", 0, 0\nsetcursor 2, \">1,1,#000000\", 0, 0\nend\n"));
    ASSERT_EQ(run.status, 0) << run.err;
    const AnimationInfo& click_cursor = run.engine->layers.cursor_info[0];
    ASSERT_TRUE(click_cursor.image_surface);
    EXPECT_FALSE(click_cursor.is_absolute);
    // pos combines the given offset with the picture's own size.
    EXPECT_EQ(click_cursor.pos, (Rect{3, 4, 4, 2}));
    EXPECT_TRUE(click_cursor.showing);
    // A missing built-in cursor file clears the record without a word.
    EXPECT_FALSE(run.engine->layers.cursor_info[1].image_surface);
    EXPECT_FALSE(run.engine->layers.cursor_info[1].showing);
    EXPECT_EQ(run.err.find("can't find"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("cursor number"), std::string::npos) << run.err;
}

TEST(InputScript, AbssetcursorPlacesTheCursorOnTheScreen)
{
    ScriptRunner runner;
    ScriptRun run = runner.run(game("abssetcursor 1, \":c;>2,2,#00FF00\", 10, 20\nend\n"));
    ASSERT_EQ(run.status, 0) << run.err;
    const AnimationInfo& page_cursor = run.engine->layers.cursor_info[1];
    ASSERT_TRUE(page_cursor.image_surface);
    // abssetcursor marks the record absolute and keeps 10, 20 as its position.
    EXPECT_TRUE(page_cursor.is_absolute);
    EXPECT_EQ(page_cursor.pos, (Rect{10, 20, 2, 2}));
}

}  // namespace
