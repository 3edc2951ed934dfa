// Keys, clicks and the wheel answering waits, fed straight into the
// engine's handlers: which value each input gives in which wait and with
// which settings, whether it ends the wait (a TIMER_EVENT on the queue),
// the modes it toggles, the keyboard button cursor and the variable editor.

#include "engine/SmallScreen.h"
#include "media/MediaEvents.h"
#include "media/MediaSystem.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using E = TavrelLabel;
using media::MediaEvent;

// A key release by default; the cases show that a press answers no wait outside button-down mode.
MediaEvent keyEvent(int32_t key, bool release = true)
{
    MediaEvent event;
    event.kind = release ? MediaEvent::KEY_UP : MediaEvent::KEY_DOWN;
    event.key = key;
    return event;
}

// A mouse button release at x, y, by default at 0, 0, which lies outside button 3.
MediaEvent buttonEvent(int button, bool release = true, int x = 0, int y = 0)
{
    MediaEvent event;
    event.kind = release ? MediaEvent::MOUSE_BUTTON_UP : MediaEvent::MOUSE_BUTTON_DOWN;
    event.button = button;
    event.x = x;
    event.y = y;
    return event;
}

class Input : public ::testing::Test {
protected:
    // Runs once per test and again for every case of the table test; each run drains leftover
    // events and builds a new 640 by 480 engine, so no setting leaks from one case to the next.
    void SetUp() override
    {
        ASSERT_TRUE(system_.ok()) << system_.error();
        drain();
        engine_ = makeSmallScreenEngine(640, 480);
        // Button 3 lies under the pointer at (100, 100).
        e().buttons.button_map[3].select_rect = Rect{90, 90, 20, 20};
        e().input.mouse_x = e().input.mouse_y = 100;
    }
    void TearDown() override { drain(); }

    TavrelLabel& e() { return *engine_; }

    // Whether the handler ended the wait: it posts exactly one timer event.
    bool answered()
    {
        int timer_events = 0;
        MediaEvent event;
        // Polling empties the queue, so each call sees only the events posted since the last one;
        // more than one timer event fails the test.
        while (media::pollEvent(event))
            if (event.kind == MediaEvent::USER && event.user_type == media::TIMER_EVENT) ++timer_events;
        EXPECT_LE(timer_events, 1);
        return timer_events == 1;
    }

    static void drain()
    {
        MediaEvent left;
        while (media::pollEvent(left)) {
        }
    }

    media::MediaSystem system_;
    std::unique_ptr<TavrelLabel> engine_;
};

struct Case {
    const char* name;
    uint32_t wait_state;
    std::function<void(TavrelLabel&)> setup;
    MediaEvent input;
    int result;  // button_result afterwards
    // Whether the handler must post the timer event that ends the wait.
    bool answers;
};

void none(TavrelLabel&) {}

TEST_F(Input, KeysAndButtonsAnswerWaits)
{
    // CLICK | MENU is a text click wait in which menu keys and buttons may answer; BUTTON waits
    // for a button number.
    const uint32_t BUTTON = E::WAIT_BUTTON, CLICK = E::WAIT_CLICK, MENU = E::WAIT_MENU_ALLOWED;
    // From the table: Esc gives -1, or -10 with useescspc; function keys run from F1 = -21 to F12
    // = -32; Up and Left give -40 and -43; a key whose get command is off leaves 0 and no answer.
    const Case cases[] = {
        {"Esc in a button wait", BUTTON, none, keyEvent(media::KEY_ESCAPE), -1, true},
        {"Esc with useescspc", BUTTON, [](E& e) { e.settings.useescspc = true; }, keyEvent(media::KEY_ESCAPE), -10,
         true},
        {"Space with useescspc", BUTTON, [](E& e) { e.settings.useescspc = true; }, keyEvent(media::KEY_SPACE), -11,
         true},
        {"Space with useescspc and spclclk clicks the button under the pointer", BUTTON,
         [](E& e) { e.settings.useescspc = e.capture.spclclk_mode = true; }, keyEvent(media::KEY_SPACE), 3, true},
        {"plain Space in a button wait", BUTTON, none, keyEvent(media::KEY_SPACE), 0, true},
        {"Enter clicks the button under the pointer", BUTTON, none, keyEvent(media::KEY_RETURN), 3, true},
        {"keypad Enter with getenter", BUTTON, [](E& e) { e.capture.getenter_flag = true; },
         keyEvent(media::KEY_KP_ENTER), -19, true},
        {"Page Up with getpage", BUTTON, [](E& e) { e.getkeyCommand("getpage"); }, keyEvent(media::KEY_PAGEUP), -12,
         true},
        {"Page Down with getpage", BUTTON, [](E& e) { e.getkeyCommand("getpage"); }, keyEvent(media::KEY_PAGEDOWN), -13,
         true},
        {"Page Down with getpageup only", BUTTON, [](E& e) { e.getkeyCommand("getpageup"); },
         keyEvent(media::KEY_PAGEDOWN), 0, false},
        {"Tab with gettab", BUTTON, [](E& e) { e.getkeyCommand("gettab"); }, keyEvent(media::KEY_TAB), -20, true},
        {"F1 with getfunction", BUTTON, [](E& e) { e.getkeyCommand("getfunction"); }, keyEvent(media::KEY_F1), -21,
         true},
        {"F12 with getfunction", BUTTON, [](E& e) { e.getkeyCommand("getfunction"); }, keyEvent(media::KEY_F12), -32,
         true},
        {"F12 without getfunction", BUTTON, none, keyEvent(media::KEY_F12), 0, false},
        {"Up with getcursor", BUTTON, [](E& e) { e.getkeyCommand("getcursor"); }, keyEvent(media::KEY_UP), -40, true},
        {"Left with getcursor", BUTTON, [](E& e) { e.getkeyCommand("getcursor"); }, keyEvent(media::KEY_LEFT), -43,
         true},
        {"Insert with getinsert", BUTTON, [](E& e) { e.getkeyCommand("getinsert"); }, keyEvent(media::KEY_INSERT), -50,
         true},
        {"c with getzxc", BUTTON, [](E& e) { e.getkeyCommand("getzxc"); }, keyEvent('c'), -53, true},
        {"Left arrow with usewheel", BUTTON, [](E& e) { e.settings.usewheel = true; }, keyEvent(media::KEY_LEFT), -2,
         true},
        {"l with usewheel", BUTTON, [](E& e) { e.settings.usewheel = true; }, keyEvent('l'), -3, true},
        {"h in a text wait that allows menus", CLICK | MENU, none, keyEvent('h'), -2, true},
        {"Left arrow in a plain click wait", CLICK, none, keyEvent(media::KEY_LEFT), 0, false},
        {"a key press (not release) outside button-down mode", CLICK, none, keyEvent(media::KEY_RETURN, false), 0,
         false},
        {"getenter refused by --force-button-shortcut", BUTTON,
         [](E& e) {
             // With this option on, getenter is refused, so Enter still clicks the button under
             // the pointer and gives 3.
             e.options.force_button_shortcut_flag = true;
             e.getkeyCommand("getenter");
         },
         keyEvent(media::KEY_RETURN), 3, true},
        {"spclclk refused by --force-button-shortcut", BUTTON,
         [](E& e) {
             // spclclk is refused as well: Space gives 0 rather than button 3, yet it still
             // answers.
             e.options.force_button_shortcut_flag = true;
             e.spclclkCommand("spclclk");
         },
         keyEvent(media::KEY_SPACE), 0, true},

        {"left click on a button", BUTTON, none, buttonEvent(media::BUTTON_LEFT, true, 95, 95), 3, true},
        {"left click beside the buttons", CLICK, none, buttonEvent(media::BUTTON_LEFT, true, 5, 5), 0, true},
        {"left press outside button-down mode", BUTTON, none, buttonEvent(media::BUTTON_LEFT, false, 95, 95), 0, false},
        {"right click in a button wait with rmode off", BUTTON, [](E& e) { e.settings.rmode = false; },
         buttonEvent(media::BUTTON_RIGHT), -1, true},
        {"right click in a menu-allowing text wait with rmode off", CLICK | MENU,
         [](E& e) { e.settings.rmode = false; }, buttonEvent(media::BUTTON_RIGHT), 0, false},
        {"right click in a menu-allowing text wait", CLICK | MENU, none, buttonEvent(media::BUTTON_RIGHT), -1, true},
        {"wheel up in a menu-allowing text wait", CLICK | MENU, none, buttonEvent(media::BUTTON_WHEEL_UP), -2, true},
        {"wheel up in a button wait with usewheel", BUTTON, [](E& e) { e.settings.usewheel = true; },
         buttonEvent(media::BUTTON_WHEEL_UP), -2, true},
        {"wheel up in a button wait without usewheel", BUTTON, none, buttonEvent(media::BUTTON_WHEEL_UP), 0, false},
        {"wheel down in a button wait with usewheel", BUTTON, [](E& e) { e.settings.usewheel = true; },
         buttonEvent(media::BUTTON_WHEEL_DOWN), -3, true},
        {"wheel down advances text with the start-up option", CLICK | MENU,
         [](E& e) { e.options.wheeldown_advance_flag = true; }, buttonEvent(media::BUTTON_WHEEL_DOWN), 0, true},
        {"wheel down in a text wait without the option", CLICK | MENU, none, buttonEvent(media::BUTTON_WHEEL_DOWN), 0,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // SetUp rebuilds the engine and drains the queue before each case, so no case sees
        // another's state.
        SetUp();
        e().waits.wait_state = c.wait_state;
        c.setup(e());
        // Key events go to the key handler, and every other event to the mouse handler.
        if (c.input.kind == MediaEvent::KEY_UP || c.input.kind == MediaEvent::KEY_DOWN)
            e().keyPressEvent(c.input);
        else
            e().mousePressEvent(c.input);
        EXPECT_EQ(e().waits.button_result, c.result);
        // wait_input must carry the same value, checked only when the wait was answered.
        if (c.answers) {
            EXPECT_EQ(e().waits.wait_input, c.result);
        }
        EXPECT_EQ(answered(), c.answers);
    }
}

TEST_F(Input, MenusAndTheTextLogAreRequested)
{
    // Each request is read from system_call_mode, which is reset to 0 between steps so that one
    // step's value cannot pass for the next.
    e().waits.wait_state = E::WAIT_CLICK | E::WAIT_MENU_ALLOWED;
    e().mousePressEvent(buttonEvent(media::BUTTON_RIGHT));
    EXPECT_EQ(e().input.system_call_mode, E::SYSTEM_WINDOWERASE) << "no menu entries: the window is erased";
    EXPECT_TRUE(answered());

    // With one right-menu entry, Esc now asks for the menu instead of erasing the window.
    e().settings.rmenu_entries.push_back({"Save", 3});
    e().input.system_call_mode = 0;
    e().keyPressEvent(keyEvent(media::KEY_ESCAPE));
    EXPECT_EQ(e().input.system_call_mode, E::SYSTEM_MENU);
    EXPECT_TRUE(answered());

    e().input.system_call_mode = 0;
    e().mousePressEvent(buttonEvent(media::BUTTON_WHEEL_UP));
    EXPECT_EQ(e().input.system_call_mode, E::SYSTEM_LOOKBACK);
    EXPECT_TRUE(answered());

    // Inside the text log the wheel answers even without a menu-allowing wait.
    e().waits.wait_state = E::WAIT_BUTTON;
    // in_system_call marks the engine as inside the text log, where wheel down gives -3 even in a
    // plain button wait.
    e().input.in_system_call = true;
    e().mousePressEvent(buttonEvent(media::BUTTON_WHEEL_DOWN));
    EXPECT_EQ(e().waits.button_result, -3);
    EXPECT_TRUE(answered());
}

TEST_F(Input, ButtonDownModeDeliversPresses)
{
    e().waits.wait_state = E::WAIT_BUTTON;
    e().capture.btndown_mode = true;
    // In button-down mode, the press over button 3 answers at once and sets button_down.
    e().mousePressEvent(buttonEvent(media::BUTTON_LEFT, false, 95, 95));
    EXPECT_EQ(e().waits.button_result, 3);
    EXPECT_TRUE(e().waits.button_down);
    EXPECT_TRUE(answered());

    // A key press keeps button_down and answers too; only the release clears it.
    e().keyPressEvent(keyEvent(media::KEY_RETURN, false));
    EXPECT_TRUE(e().waits.button_down);
    EXPECT_TRUE(answered());
    e().keyPressEvent(keyEvent(media::KEY_RETURN, true));
    EXPECT_FALSE(e().waits.button_down);
}

TEST_F(Input, ModeKeysInAClickWait)
{
    e().waits.wait_state = E::WAIT_CLICK;
    e().keyPressEvent(keyEvent('o'));
    EXPECT_TRUE(e().waits.page_skip_mode);
    EXPECT_TRUE(answered()) << "turning page-at-once on ends the wait";
    e().keyPressEvent(keyEvent('o'));
    EXPECT_FALSE(e().waits.page_skip_mode);
    EXPECT_FALSE(answered()) << "turning it off does not";

    // For text speed, 0 steps from 1 to 2 and then wraps to 0, while 3 sets speed 2.
    e().waits.text_speed_no = 1;
    e().keyPressEvent(keyEvent('0'));
    EXPECT_EQ(e().waits.text_speed_no, 2);
    e().keyPressEvent(keyEvent('0'));
    EXPECT_EQ(e().waits.text_speed_no, 0);
    e().keyPressEvent(keyEvent('3'));
    EXPECT_EQ(e().waits.text_speed_no, 2);

    e().keyPressEvent(keyEvent('a'));
    EXPECT_FALSE(e().waits.auto_mode) << "the a key needs mode_ext";
    e().settings.mode_ext = true;
    e().keyPressEvent(keyEvent('a'));
    EXPECT_TRUE(e().waits.auto_mode);
    EXPECT_TRUE(answered());
    // In auto mode a click only ends auto mode (which goes on at once).
    e().waits.button_result = 77;
    e().mousePressEvent(buttonEvent(media::BUTTON_LEFT));
    EXPECT_FALSE(e().waits.auto_mode);
    EXPECT_EQ(e().waits.button_result, 77);
    // Throws away whatever the click posted while ending auto mode.
    drain();

    // key_consumed is cleared so the check can show that s sets it.
    e().waits.key_consumed = false;
    e().keyPressEvent(keyEvent('s'));
    EXPECT_TRUE(e().waits.skip_mode);
    EXPECT_TRUE(e().waits.key_consumed);
    EXPECT_TRUE(answered());
    // A consumed wait takes no second answer from a repeated key.
    e().keyPressEvent(keyEvent(media::KEY_RETURN));
    EXPECT_FALSE(e().waits.skip_mode) << "Enter ends skipping";
    EXPECT_FALSE(answered());
}

TEST_F(Input, KeyboardCursorWalksTheButtonsByNumber)
{
    // Only buttons 0, 1, 2 and 5 exist, and the cursor starts at button 1.
    e().buttons.button_map.clear();
    e().buttons.button_map[0].select_rect = Rect{0, 0, 10, 10};
    e().buttons.button_map[1].select_rect = Rect{100, 100, 20, 10};
    e().buttons.button_map[2].select_rect = Rect{200, 100, 21, 11};
    e().buttons.button_map[5].select_rect = Rect{630, 470, 40, 40};  // centre beyond the screen
    e().waits.wait_state = E::WAIT_BUTTON;
    e().buttons.shortcut_button = 1;

    // The pointer goes to the centre of the chosen button, held on the screen: button 1 gives 100
    // + 20/2 = 110 and 100 + 10/2 = 105, button 2 gives 200 + 21/2 = 210 and 100 + 11/2 = 105, and
    // button 5's centre 650, 490 is held at 639, 479.
    struct Step {
        int32_t key;
        int button;
        int x, y;
    } steps[] = {
        {media::KEY_UP, 5, 639, 479},  // previous by number wraps from the first to the last
        {'j', 1, 110, 105},            // next wraps from the last, passing over number 0
        {'n', 2, 210, 105},
        {'k', 1, 110, 105},
    };
    for (const Step& s : steps) {
        e().keyPressEvent(keyEvent(s.key));
        EXPECT_EQ(e().buttons.shortcut_button, s.button) << s.key;
        EXPECT_EQ(e().input.mouse_x, s.x) << s.key;
        EXPECT_EQ(e().input.mouse_y, s.y) << s.key;
        EXPECT_FALSE(answered()) << "the wait goes on";
    }
    EXPECT_EQ(e().buttons.current_button, 1) << "the pointer hovers the chosen button";
}

TEST_F(Input, HoverChangesTheLookOfButtons)
{
    // anim[0] is the hovered look and anim[1] the other, as show_flag 1 and 2 report.
    auto on = std::make_shared<AnimationInfo>();
    auto off = std::make_shared<AnimationInfo>();
    e().buttons.button_map[3].anim[0] = on;
    e().buttons.button_map[3].anim[1] = off;
    e().waits.wait_state = E::WAIT_BUTTON;
    e().buttons.current_button = 0;

    MediaEvent motion;
    motion.kind = MediaEvent::MOUSE_MOTION;
    motion.x = 95;
    motion.y = 95;
    // 95, 95 lies in button 3; 300, 95 lies outside every button.
    e().mouseMoveEvent(motion);
    EXPECT_EQ(e().buttons.current_button, 3);
    EXPECT_EQ(e().buttons.button_map[3].show_flag, 1);
    motion.x = 300;
    e().mouseMoveEvent(motion);
    EXPECT_EQ(e().buttons.current_button, 0);
    EXPECT_EQ(e().buttons.button_map[3].show_flag, 2) << "the not-hovered image";
}

TEST_F(Input, VariableEditorSetsVariables)
{
    // edit_flag allows the editor, and z opens it at state 1.
    e().options.edit_flag = true;
    e().script_h.setNumVariable(12, -7);
    auto type = [this](std::initializer_list<int32_t> keys) {
        for (int32_t key : keys) e().keyPressEvent(keyEvent(key));
    };
    type({'z'});
    EXPECT_EQ(e().input.edit_state, 1);
    // While open, clicks are ignored.
    e().waits.wait_state = E::WAIT_CLICK;
    e().mousePressEvent(buttonEvent(media::BUTTON_LEFT));
    EXPECT_FALSE(answered());

    // n followed by two digit keys types the index 12, and Return opens it at state 3, showing the
    // value -7 as number 7 with sign -1.
    type({'n', '1', media::KEY_KP_1 + 1, media::KEY_RETURN});
    EXPECT_EQ(e().input.edit_state, 3);
    EXPECT_EQ(e().input.edit_index, 12);
    EXPECT_EQ(e().input.edit_num, 7);
    EXPECT_EQ(e().input.edit_sign, -1);
    // Two backspaces clear the old entry; then minus, 4 and 2 with Return store -42 and go back to
    // the menu.
    type({media::KEY_BACKSPACE, media::KEY_BACKSPACE, media::KEY_MINUS, '4', '2', media::KEY_RETURN});
    EXPECT_EQ(e().script_h.getVariableData(12).num, -42);
    EXPECT_EQ(e().input.edit_state, 1);

    // An index outside the variables goes back to the menu.
    type({'n', '9', '9', '9', '9', '9', media::KEY_RETURN});
    EXPECT_EQ(e().input.edit_state, 1);
    // m edits the music volume: three backspaces clear it and 50 is stored.
    type({'m', media::KEY_BACKSPACE, media::KEY_BACKSPACE, media::KEY_BACKSPACE, '5', '0', media::KEY_RETURN});
    EXPECT_EQ(e().sound.music_volume, 50);
    // Escape closes the editor, at state 0.
    type({media::KEY_ESCAPE});
    EXPECT_EQ(e().input.edit_state, 0);
    EXPECT_FALSE(answered()) << "keys in the editor answer no wait";
}

}  // namespace
