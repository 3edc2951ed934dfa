// The system menu through the real event loop: a right click opens the
// menu, the save and load menus write and read slots, the log viewer pages
// through the text log, the questions are answered both ways, and the game
// comes back to the wait it was in.

#include "ScriptRunner.h"

#include <string>
#include <vector>

namespace {

media::MediaEvent mouseUp(int button, int x = 0, int y = 0)
{
    media::MediaEvent event;
    event.kind = media::MediaEvent::MOUSE_BUTTON_UP;
    event.button = button;
    event.x = x;
    event.y = y;
    return event;
}

// A left click on button `number` of what is shown at `at_ms`; a missing
// button fails the test (and clicks nothing).
void clickButton(ScriptRunner& runner, uint32_t at_ms, int number)
{
    runner.callAt(at_ms, [number, at_ms](TavrelLabel& engine) {
        auto found = engine.buttons.button_map.find(number);
        if (found == engine.buttons.button_map.end()) {
            ADD_FAILURE() << "no button " << number << " at " << at_ms << " ms";
            return;
        }
        const Rect& r = found->second.select_rect;
        media::pushEvent(mouseUp(media::BUTTON_LEFT, r.x + r.w / 2, r.y + r.h / 2));
    });
}

void rightClick(ScriptRunner& runner, uint32_t at_ms) { runner.inputAt(at_ms, mouseUp(media::BUTTON_RIGHT)); }
void wheel(ScriptRunner& runner, uint32_t at_ms, bool up)
{
    runner.inputAt(at_ms, mouseUp(up ? media::BUTTON_WHEEL_UP : media::BUTTON_WHEEL_DOWN));
}

// What the engine shows at a moment: whether a system call runs, which
// one, and how many buttons it offers.
struct Seen {
    bool in_call = false;
    int mode = 0;
    size_t buttons = 0;
};

void look(ScriptRunner& runner, uint32_t at_ms, std::vector<Seen>& seen)
{
    runner.callAt(at_ms, [&seen](TavrelLabel& engine) {
        seen.push_back({engine.input.in_system_call, engine.input.system_call_mode, engine.buttons.button_map.size()});
    });
}

uint32_t pixelAt(TavrelLabel& engine, int x, int y)
{
    const ImageBuffer& screen = *engine.compositor.accumulation_surface;
    return screen.pixels()[size_t(y) * size_t(screen.width()) + size_t(x)] & 0xFFFFFF;
}

const char* const MENU = "rmenu \"Save\",save,\"Load\",load,\"Log\",lookback,\"Hide\",windowerase,"
                         "\"Title\",reset,\"Quit\",end\n";

TEST(SystemMenu, SaveIntoSlotThreeThroughTheMenuAndLoadItBack)
{
    const std::string script = std::string("*define\n") + MENU +
                               "game\n*start\n"
                               "bg \"#204060\"\nmov %1,5\n"
                               "^Page one@\n"
                               "say \"page one passed\",%1,%200\n"
                               "mov %1,9:mov %200,%200+1\nbg \"#ffffff\"\n"
                               "^Page two@\n"
                               "say \"page two\",%1,%200\n"
                               "end\n";
    ScriptRunner runner;
    std::vector<Seen> seen;
    std::vector<uint32_t> background;
    rightClick(runner, 200);
    runner.callAt(100, [&background](TavrelLabel& e) { background.push_back(pixelAt(e, 2, 2)); });
    look(runner, 300, seen);         // the menu: six entries
    clickButton(runner, 400, 1);     // Save
    look(runner, 500, seen);         // the save menu: title and nine slots
    clickButton(runner, 600, 3);     // slot 3
    look(runner, 700, seen);         // the question
    clickButton(runner, 800, 1);     // yes
    look(runner, 900, seen);         // back in the game
    runner.clickAt(1000);            // page one ends
    runner.callAt(1100, [&background](TavrelLabel& e) { background.push_back(pixelAt(e, 2, 2)); });
    rightClick(runner, 1200);
    clickButton(runner, 1300, 2);    // Load
    clickButton(runner, 1400, 3);    // slot 3
    clickButton(runner, 1500, 1);    // yes
    runner.callAt(1600, [&background](TavrelLabel& e) { background.push_back(pixelAt(e, 2, 2)); });
    runner.clickAt(1700);
    runner.clickAt(1900);
    ScriptRun run = runner.run(script);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_FALSE(run.timed_out);
    EXPECT_EQ(run.lines(), (std::vector<std::string>{"\"page one passed\", \"5\", \"0\"",
                                                     "\"page one passed\", \"5\", \"1\"",
                                                     "\"page two\", \"9\", \"2\""}));
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_TRUE(seen[0].in_call);
    EXPECT_EQ(seen[0].buttons, 6u);
    EXPECT_EQ(seen[1].mode, 3);
    EXPECT_EQ(seen[1].buttons, 10u);
    EXPECT_EQ(seen[2].mode, 8);
    EXPECT_EQ(seen[2].buttons, 3u);
    EXPECT_FALSE(seen[3].in_call);
    EXPECT_EQ(seen[3].buttons, 0u);
    EXPECT_FALSE(runner.dir().read("save/save3.dat").empty());
    // Page one's background, page two's white one, then page one's again.
    ASSERT_EQ(background.size(), 3u);
    EXPECT_NE(background[1], background[0]);
    EXPECT_EQ(background[2], background[0]);
}

}  // namespace
