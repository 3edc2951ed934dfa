// The system menu through the real event loop: a right click opens the
// menu, the save and load menus write and read slots, the log viewer pages
// through the text log, the questions are answered both ways, and the game
// comes back to the wait it was in.

#include "ScriptRunner.h"
#include "SoundFiles.h"
#include "media/SoundMixer.h"
#include "sound/SoundChannels.h"

#include "text/Tags.h"

#include <algorithm>
#include <cmath>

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

// The say lines without the quotes around each item.
std::vector<std::string> said(const ScriptRun& run)
{
    std::vector<std::string> lines = run.lines();
    for (std::string& line : lines) {
        std::string plain;
        for (char c : line)
            if (c != '"') plain += c;
        line = plain;
    }
    return lines;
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

std::string menuGame(const std::string& define_extra = "", const std::string& before = "")
{
    return std::string("*define\n") + MENU + define_extra +
           "game\n*start\n"
           "say \"start\"\n" + before +
           "^Waiting here@\n"
           "say \"after the wait\"\n"
           "^Second wait@\n"
           "end\n";
}

// Each question answered both ways: "no" to reset and quit returns to the
// interrupted wait, "no" to save and load returns to their menus; "yes"
// restarts the game or ends it.
TEST(SystemMenu, QuestionsAnsweredBothWays)
{
    struct Case {
        const char* name;
        int entry;               // menu entry that asks
        bool save_or_load;       // a slot is chosen first
        int answer;              // 1 yes, 2 no
        int mode_after;          // system call running after the answer (0 none)
        std::vector<std::string> lines;
        int status;
    };
    const Case cases[] = {
        {"reset no", 5, false, 2, 0, {"start", "after the wait"}, 0},
        {"reset yes", 5, false, 1, 0, {"start", "start", "after the wait"}, 0},
        {"quit no", 6, false, 2, 0, {"start", "after the wait"}, 0},
        {"quit yes", 6, false, 1, -1, {"start"}, 0},
        {"save no", 1, true, 2, 3, {"start", "after the wait"}, 0},
        {"load no", 2, true, 2, 4, {"start", "after the wait"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptRunner runner;
        // A save to load from.
        if (c.entry == 2) runner.afterStart([](TavrelLabel& e) { e.saveSaveFile(1); });
        std::vector<Seen> seen;
        // The text is shown whole by 1000 ms.
        rightClick(runner, 1000);
        clickButton(runner, 1100, c.entry);
        if (c.save_or_load) clickButton(runner, 1200, 1);
        look(runner, 1300, seen);
        clickButton(runner, 1400, c.answer);
        look(runner, 1500, seen);
        // Leave the save or load menu still shown, then go on.
        if (c.mode_after > 0) rightClick(runner, 1600);
        runner.clickAt(1700);
        runner.clickAt(1800);
        runner.clickAt(1900);
        ScriptRun run = runner.run(menuGame());
        EXPECT_EQ(run.status, c.status) << run.err;
        EXPECT_FALSE(run.timed_out);
        EXPECT_EQ(said(run), c.lines);
        if (c.mode_after < 0) {
            EXPECT_LE(seen.size(), 1u);  // the game ended on "yes"
            continue;
        }
        ASSERT_EQ(seen.size(), 2u);
        EXPECT_EQ(seen[0].mode, 8);
        EXPECT_EQ(seen[0].buttons, 3u);
        EXPECT_EQ(seen[1].in_call, c.mode_after != 0);
        EXPECT_EQ(seen[1].mode, c.mode_after);
        if (c.mode_after != 0) {
            EXPECT_EQ(seen[1].buttons, 10u);
        }
    }
}

// The log viewer: two pages back, one forward, and past the newest log
// page it closes; the interrupted wait then goes on.
TEST(SystemMenu, LogViewerPagesBackAndForthAndReturns)
{
    const std::string script = "*define\ngame\n*start\n"
                               "^Alpha\\\n^Beta\\\n^Gamma@\n"
                               "say \"after the wait\"\nend\n";
    ScriptRunner runner;
    std::vector<std::string> pages;
    std::vector<Seen> seen;
    auto page = [&](uint32_t at) {
        runner.callAt(at, [&pages](TavrelLabel& e) {
            pages.push_back(e.text_log.current_text_buffer ? e.text_log.current_text_buffer->contents.c_str() : "?");
        });
    };
    // Each page is shown whole within 1000 ms.
    runner.clickAt(1000);
    runner.clickAt(2000);
    wheel(runner, 3000, true);
    page(3050);
    wheel(runner, 3100, true);
    page(3150);
    wheel(runner, 3200, true);  // the oldest page: nothing happens
    page(3250);
    wheel(runner, 3300, false);
    page(3350);
    wheel(runner, 3400, false);  // past the newest log page: closes
    look(runner, 3450, seen);
    runner.clickAt(3500);
    ScriptRun run = runner.run(script);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(said(run), (std::vector<std::string>{"after the wait"}));
    ASSERT_EQ(pages.size(), 4u);
    EXPECT_NE(pages[0].find("Beta"), std::string::npos) << pages[0];
    EXPECT_NE(pages[1].find("Alpha"), std::string::npos) << pages[1];
    EXPECT_EQ(pages[2], pages[1]);
    EXPECT_NE(pages[3].find("Beta"), std::string::npos) << pages[3];
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_FALSE(seen[0].in_call);
}

// Right click with no menu entries hides the window; the next click brings
// it back without ending the wait; rmode 0 turns the right click off.
TEST(SystemMenu, WindowEraseAndItsReturnAndRmodeOff)
{
    const std::string script = "*define\ngame\n*start\n"
                               "^Waiting here@\n"
                               "say \"after the wait\"\n"
                               "rmode 0\n"
                               "^Second wait@\n"
                               "say \"after the second\"\nend\n";
    ScriptRunner runner;
    std::vector<int> display;
    std::vector<Seen> seen;
    auto mode = [&](uint32_t at) {
        runner.callAt(at, [&display](TavrelLabel& e) { display.push_back(e.waits.display_mode); });
    };
    // Each page is shown whole within 1000 ms.
    mode(1000);
    rightClick(runner, 1000);
    mode(1100);
    look(runner, 1100, seen);
    runner.clickAt(1200);  // the window comes back; the wait goes on
    mode(1300);
    look(runner, 1300, seen);
    runner.clickAt(1400);  // now the wait ends
    rightClick(runner, 2500);  // rmode 0: nothing
    look(runner, 2600, seen);
    runner.clickAt(2700);
    ScriptRun run = runner.run(script);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(said(run), (std::vector<std::string>{"after the wait", "after the second"}));
    EXPECT_EQ(display, (std::vector<int>{1, 0, 1}));
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_TRUE(seen[0].in_call);
    EXPECT_EQ(seen[0].mode, 6);
    EXPECT_FALSE(seen[1].in_call);
    EXPECT_FALSE(seen[2].in_call);
}

// A systemcall from the script: the menu shows until a right click leaves
// it, automode turns auto mode on; under --autoplay the call is answered
// and the game goes on.
TEST(SystemMenu, SystemcallFromTheScript)
{
    const std::string script = std::string("*define\n") + MENU +
                               "game\n*start\n"
                               "systemcall rmenu\n"
                               "say \"after the menu\"\n"
                               "systemcall automode\n"
                               "say \"after automode\"\n"
                               "systemcall nosuchcall\n"
                               "say \"after the unknown call\"\nend\n";
    {
        ScriptRunner runner;
        std::vector<Seen> seen;
        look(runner, 100, seen);
        rightClick(runner, 200);
        ScriptRun run = runner.run(script);
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(said(run), (std::vector<std::string>{"after the menu", "systemcall_automode: change to automode",
                                                         "after automode", "Unsupported system call nosuchcall",
                                                         "after the unknown call"}));
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_TRUE(seen[0].in_call);
        EXPECT_EQ(seen[0].buttons, 6u);
    }
    {
        ScriptRunner runner;
        runner.setAutoplay();
        ScriptRun run = runner.run(script);
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_FALSE(run.timed_out);
        EXPECT_NE(run.out.find("after the unknown call"), std::string::npos) << run.out;
    }
}

// The save menu's lines with two used slots: label, gap and date (or the
// filler of an empty slot) follow the layout arithmetic. UTF-8 games place
// the date column by a pen position Lw + 16; code-page-932 games by whole
// copies of the space; the menu is Lw + 16 + Dw + 16 wide, rounded up.
TEST(SystemMenu, SaveMenuLinesFollowThePaddingArithmetic)
{
    for (bool cp932 : {false, true}) {
        SCOPED_TRACE(cp932 ? "cp932" : "utf8");
        const char marker = cp932 ? '`' : '^';
        const std::string script = std::string("*define\n") + MENU + "game\n*start\n" + marker + "Waiting here@\nend\n";
        ScriptRunner runner;
        runner.afterStart([](TavrelLabel& e) {
            e.saveSaveFile(2);
            e.saveSaveFile(5);
        });
        bool checked = false;
        rightClick(runner, 1000);
        clickButton(runner, 1100, 1);
        runner.callAt(1200, [&checked, cp932, marker](TavrelLabel& e) {
            Fontinfo& font = e.system_call.menu_font;
            ASSERT_EQ(e.buttons.button_map.size(), 10u);
            float label_width = 0, date_width = 0;
            std::vector<std::string> labels, gaps, rests;
            for (int i = 1; i <= 9; ++i) {
                const std::string line = e.buttons.button_map[i].anim[0]->file_name.c_str();
                size_t split;
                if (cp932) {
                    split = line.find(marker, 1);
                    ASSERT_NE(split, std::string::npos) << line;
                    size_t label_end = line.find_last_not_of(' ', split - 1) + 1;
                    labels.push_back(line.substr(0, label_end));
                    gaps.push_back(line.substr(label_end, split - label_end));
                } else {
                    split = line.find('\x1B');
                    ASSERT_NE(split, std::string::npos) << line;
                    labels.push_back(line.substr(0, split));
                    gaps.push_back(line.substr(split, 3));
                    split += 3;
                }
                rests.push_back(line.substr(split));
                label_width = std::max(label_width, font.StringAdvance(labels.back().c_str()));
                date_width = std::max(date_width, font.StringAdvance(rests.back().c_str()));
            }
            for (int i = 1; i <= 9; ++i) {
                const std::string& rest = rests[size_t(i - 1)];
                const bool used = i == 2 || i == 5;
                EXPECT_EQ(rest.find('-') == std::string::npos, used) << rest;
                if (!used) {
                    EXPECT_EQ((rest.size() - 1) % 6, 0u) << rest;  // grown six at a time
                }
                if (cp932) {
                    const float space = font.StringAdvance(" ");
                    EXPECT_EQ(gaps[size_t(i - 1)].size(), size_t(std::ceil(16 / space)));
                } else {
                    EXPECT_EQ(gaps[size_t(i - 1)],
                              std::string(controlCodeBytes(CODE_X_SET, int(label_width + 16)).c_str()));
                }
            }
            // The empty slots' filler reaches the widest date.
            EXPECT_GE(font.StringAdvance(rests[0].c_str()), font.StringAdvance(rests[1].c_str()));
            EXPECT_EQ(font.area_width, int(std::ceil(label_width + 16 + date_width + 16)));
            checked = true;
        });
        rightClick(runner, 1300);
        runner.clickAt(1400);
        ScriptRun run = runner.run(script, cp932);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_TRUE(checked);
    }
}

// A damaged save chosen in the load menu: the load menu comes back and the
// game is as it was; an empty slot cannot be chosen at all.
TEST(SystemMenu, FailedLoadLeavesTheGameAsItWas)
{
    const std::string script = std::string("*define\n") + MENU +
                               "game\n*start\nmov %1,7\n"
                               "^Waiting here@\n"
                               "say \"after the wait\",%1\nend\n";
    ScriptRunner runner;
    runner.dir().write("save/save1.dat", "not a saved game at all");
    std::vector<Seen> seen;
    rightClick(runner, 1000);
    clickButton(runner, 1100, 2);  // Load
    clickButton(runner, 1200, 4);  // an empty slot: nothing happens
    look(runner, 1300, seen);
    clickButton(runner, 1400, 1);  // the damaged slot
    clickButton(runner, 1500, 1);  // yes
    look(runner, 1600, seen);
    rightClick(runner, 1700);      // leave the load menu
    look(runner, 1800, seen);
    runner.clickAt(1900);
    ScriptRun run = runner.run(script);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(said(run), (std::vector<std::string>{"after the wait, 7"}));
    EXPECT_NE(run.err.find("save1.dat"), std::string::npos) << run.err;
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].mode, 4);
    EXPECT_EQ(seen[0].buttons, 10u);
    EXPECT_EQ(seen[1].mode, 4);
    EXPECT_EQ(seen[1].buttons, 10u);
    EXPECT_FALSE(seen[2].in_call);
}

// The skip entry: the interrupted wait ends and the game runs on through
// the later waits without a click.
TEST(SystemMenu, SkipEntryRunsOnThroughTheWaits)
{
    const std::string script = "*define\nrmenu \"Skip\",skip,\"Auto\",automode\ngame\n*start\n"
                               "^Waiting here@\n"
                               "say \"after the wait\"\n"
                               "^Second wait@\n^Third wait\\\n"
                               "say \"after the third\"\nend\n";
    ScriptRunner runner;
    rightClick(runner, 1000);
    clickButton(runner, 1100, 1);
    runner.setTimeLimit(5000);
    ScriptRun run = runner.run(script);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_FALSE(run.timed_out);
    EXPECT_EQ(said(run), (std::vector<std::string>{"after the wait", "after the third"}));
}

// The keyboard alone: Esc opens the menu, the cursor keys move over its
// entries, Enter chooses, Esc leaves the save menu; the wait goes on.
TEST(SystemMenu, KeyboardPlaysTheMenus)
{
    ScriptRunner runner;
    std::vector<Seen> seen;
    runner.keyUpAt(1000, media::KEY_ESCAPE);
    look(runner, 1050, seen);
    runner.keyUpAt(1100, media::KEY_DOWN);
    runner.keyUpAt(1150, media::KEY_DOWN);
    runner.keyUpAt(1200, media::KEY_UP);  // back on the first entry, Save
    runner.keyUpAt(1250, media::KEY_RETURN);
    look(runner, 1300, seen);
    runner.keyUpAt(1400, media::KEY_ESCAPE);
    look(runner, 1500, seen);
    runner.keyUpAt(1600, media::KEY_RETURN);
    runner.keyUpAt(2600, media::KEY_RETURN);
    ScriptRun run = runner.run(menuGame());
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(said(run), (std::vector<std::string>{"start", "after the wait"}));
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].mode, 7);
    EXPECT_EQ(seen[0].buttons, 6u);
    EXPECT_EQ(seen[1].mode, 3);
    EXPECT_EQ(seen[1].buttons, 10u);
    EXPECT_FALSE(seen[2].in_call);
}

// With lookbacksp the viewer's page buttons are two sprites: shown while a
// page in their direction exists, clicked to page, hidden when it closes.
TEST(SystemMenu, LogViewerSpriteButtons)
{
    const std::string script = "*define\nlookbacksp 10,11\ngame\n*start\n"
                               "lsp 10,\":c;>20,20,#ff0000\",600,0:vsp 10,0\n"
                               "lsp 11,\":c;>20,20,#00ff00\",600,400:vsp 11,0\n"
                               "^Alpha\\\n^Beta\\\n^Gamma@\n"
                               "say \"after the wait\"\nend\n";
    ScriptRunner runner;
    std::vector<std::string> states;
    auto state = [&](uint32_t at) {
        runner.callAt(at, [&states](TavrelLabel& e) {
            std::string page = e.text_log.current_text_buffer ? e.text_log.current_text_buffer->contents.c_str() : "";
            const char* word = page.find("Alpha") != std::string::npos  ? "Alpha"
                               : page.find("Beta") != std::string::npos ? "Beta"
                                                                        : "other";
            states.push_back(std::string(word) + (e.layers.sprite_info[10].visible ? " older" : "") +
                             (e.layers.sprite_info[11].visible ? " newer" : "") +
                             (e.input.in_system_call ? " shown" : ""));
        });
    };
    runner.clickAt(1000);
    runner.clickAt(2000);
    wheel(runner, 3000, true);
    state(3050);
    clickButton(runner, 3100, 1);
    state(3150);
    clickButton(runner, 3200, 2);
    state(3250);
    rightClick(runner, 3300);
    state(3350);
    runner.clickAt(3400);
    ScriptRun run = runner.run(script);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(said(run), (std::vector<std::string>{"after the wait"}));
    EXPECT_EQ(states, (std::vector<std::string>{"Beta older shown", "Alpha newer shown", "Beta older shown", "other"}));
}

// The built-in page buttons loaded by lookbackbutton: at the window's right
// edge, the older one at its top, drawn in their normal look.
TEST(SystemMenu, LogViewerBuiltInButtons)
{
    const std::string script = "*define\n"
                               "lookbackbutton \":c;>12,12,#ff0000\",\":c;>12,12,#00ff00\","
                               "\":c;>12,12,#0000ff\",\":c;>12,12,#ffff00\"\n"
                               "game\n*start\n"
                               "^Alpha\\\n^Beta\\\n^Gamma@\n"
                               "say \"after the wait\"\nend\n";
    ScriptRunner runner;
    bool checked = false;
    runner.clickAt(1000);
    runner.clickAt(2000);
    wheel(runner, 3000, true);
    runner.callAt(3100, [](TavrelLabel& e) {
        const Rect window = e.layers.sentence_font_info.pos;
        ASSERT_EQ(e.buttons.button_map.count(1), 1u);
        EXPECT_EQ(e.buttons.button_map.count(2), 0u);  // the next page is the one being written
        const ButtonElt& older = e.buttons.button_map[1];
        EXPECT_EQ(older.button_type, ButtonElt::LOOKBACK_BUTTON);
        EXPECT_EQ(older.image_rect.x, window.x + window.w - 12);
        EXPECT_EQ(older.image_rect.y, window.y);
        // The wheel's pointer (0, 0) lies in its top third: the hovered
        // (red) image; then the pointer moves to the middle.
        EXPECT_EQ(pixelAt(e, older.image_rect.x + 6, older.image_rect.y + 6), 0xFF0000u);
        media::MediaEvent move;
        move.kind = media::MediaEvent::MOUSE_MOTION;
        move.x = window.x + window.w / 2;
        move.y = window.y + window.h / 2;
        media::pushEvent(move);
    });
    runner.callAt(3150, [&checked](TavrelLabel& e) {
        const ButtonElt& older = e.buttons.button_map[1];
        EXPECT_EQ(pixelAt(e, older.image_rect.x + 6, older.image_rect.y + 6), 0x00FF00u);  // the normal look
        checked = true;
    });
    rightClick(runner, 3200);
    runner.clickAt(3300);
    ScriptRun run = runner.run(script);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(checked);
    EXPECT_EQ(said(run), (std::vector<std::string>{"after the wait"}));
}

// The viewer draws the log page in the log colour (yellow unless
// lookbackcolor names another), and the page being written comes back in
// its own colour when the viewer closes.
TEST(SystemMenu, LogViewerDrawsThePageInTheLogColour)
{
    struct Case {
        const char* define;
        uint32_t colour;
    } cases[] = {
        {"", 0xFFFF00u},
        {"lookbackcolor \"#00FF80\"\n", 0x00FF80u},
        {"lookbackcolor \"#4080FF\"\n", 0x4080FFu},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.define);
        const std::string script = std::string("*define\n") + c.define +
                                   "game\n*start\nbg \"#000000\",1\n"
                                   "setwindow 20,20,20,4,24,24,0,2,0,0,0,\"#FFFFFF\",0,0,639,479\n"
                                   "^!s0MMMM\\\n^!s0MMMM@\nsay \"after the wait\"\nend\n";
        ScriptRunner runner;
        // Pixels of the text window in the log colour, and in the text's
        // own white.
        std::vector<std::pair<int, int>> counts;
        auto count = [&](uint32_t at) {
            runner.callAt(at, [&counts, &c](TavrelLabel& e) {
                int log = 0, white = 0;
                for (int y = 20; y < 140; ++y)
                    for (int x = 20; x < 500; ++x) {
                        const uint32_t pixel = pixelAt(e, x, y);
                        log += pixel == c.colour;
                        white += pixel == 0xFFFFFFu;
                    }
                counts.push_back({log, white});
            });
        };
        runner.clickAt(500);
        count(900);
        wheel(runner, 1000, true);
        count(1100);
        wheel(runner, 1200, false);  // past the newest log page: closes
        count(1300);
        runner.clickAt(1400);
        ScriptRun run = runner.run(script);
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(said(run), (std::vector<std::string>{"after the wait"}));
        ASSERT_EQ(counts.size(), 3u);
        EXPECT_EQ(counts[0].first, 0);
        EXPECT_GT(counts[0].second, 20) << "the page being written, in white";
        EXPECT_GT(counts[1].first, 20) << "the log page, in the log colour";
        EXPECT_EQ(counts[1].second, 0);
        EXPECT_EQ(counts[2].first, 0);
        EXPECT_GT(counts[2].second, 20) << "back to the page being written";
    }
}

// The menu sounds play on the sound-effect channel: the opening one when the
// menu shows, the cancelling one when a right click leaves it.
TEST(SystemMenu, MenuSoundsOpenAndCancel)
{
    struct Case {
        int voice;  // which of the seven menu voices is given
        std::vector<bool> playing;  // after the opening click, after the cancelling one
    };
    const Case cases[] = {{0, {true, true}}, {1, {false, true}}, {3, {false, false}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.voice);
        std::string voices;
        for (int i = 0; i < 7; ++i) voices += std::string(i ? "," : "") + (i == c.voice ? "\"menu.wav\"" : "\"\"");
        ScriptRunner runner;
        runner.dir().write("game/menu.wav", sound_files::wav(3000));
        std::vector<bool> playing;
        auto listen = [&](uint32_t at) {
            runner.callAt(at, [&playing](TavrelLabel& e) {
                playing.push_back(e.sound.mixer && e.sound.mixer->hasSample(sound::CH_WAVE));
            });
        };
        rightClick(runner, 1000);
        listen(1050);
        rightClick(runner, 1100);
        listen(1150);
        runner.clickAt(1200);
        runner.clickAt(2200);
        ScriptRun run = runner.run(menuGame("menuselectvoice " + voices + "\n"));
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(playing, c.playing);
    }
}

}  // namespace
