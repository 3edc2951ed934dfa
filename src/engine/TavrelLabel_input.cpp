// Keys, mouse buttons and the wheel into the answers of waits: the value in
// button_result (and wait_input), the engine modes, the click trap, the
// keyboard button cursor and the system calls that input requests. The
// order of the rules below decides which answer a key gives; it is the
// behaviour games were written against.

#include "engine/TavrelLabel.h"
#include "media/MediaTimer.h"
#include "media/MediaWindow.h"

namespace {

// Turns key, mouse-button and wheel events into the answers of the engine's waits. Each handler
// writes a code into waits.button_result and waits.wait_input, and answerWait then stops the
// text-wait animation, removes the timer and posts a timer event in its place. Auto mode is
// checked first, so a press in it only leaves auto mode; an armed click trap comes next and jumps
// to its label instead of answering. keyDownEvent and keyUpEvent keep the shift and ctrl bitmasks
// that keyPressEvent reads, and shiftCursorOnButton moves the pointer between buttons so a later
// enter answers with the new button. Negative codes name answers that are not buttons: -1 for a
// right click or escape, -2 and -3 for back and forward, -10 and below for captured keys.
bool isEnterKey(int32_t key) { return key == media::KEY_RETURN || key == media::KEY_KP_ENTER; }

}  // namespace

// Every answered wait ends here: the text-wait animation stops and the pending timer is removed
// before a timer event is posted in its place.
void TavrelLabel::answerWait()
{
    stopAnimation(waits.text_wait_state);
    removeTimer();
    postTimerEvent();
}

void TavrelLabel::trapHandler()
{
    // A trap fires once.
    input.trap_mode = 0;
    // The script position moves to the trap label and its first token is read before the wait
    // ends, and wait_state is cleared so no wait kind is left set.
    setCurrentLabel(input.trap_label);
    readToken();
    stopAnimation(waits.text_wait_state);
    waits.wait_state = 0;
    removeTimer();
    postTimerEvent();
}

void TavrelLabel::requestSystemMenu()
{
    // Without menu entries the right click only hides the text window.
    input.system_call_mode = settings.rmenu_entries.empty() ? SYSTEM_WINDOWERASE : SYSTEM_MENU;
}

// Right keys set bit 1 and left keys bit 2, so holding both sides gives 3 and releasing one side
// leaves the other's bit.
void TavrelLabel::keyDownEvent(const media::MediaEvent& event)
{
    switch (event.key) {
    case media::KEY_RSHIFT: waits.shift_keys |= 1; break;
    case media::KEY_LSHIFT: waits.shift_keys |= 2; break;
    case media::KEY_RCTRL:
    case media::KEY_LCTRL:
        waits.ctrl_keys |= event.key == media::KEY_RCTRL ? 1 : 2;
        // Ctrl-skip: whatever the engine waits for ends now.
        waits.button_result = 0;
        waits.wait_input = 0;
        playClickVoice();
        answerWait();
        break;
    default:
        break;
    }
}

// Only the released side's bit is cleared; keyPressEvent treats any nonzero shift_keys as shift
// held.
void TavrelLabel::keyUpEvent(const media::MediaEvent& event)
{
    switch (event.key) {
    case media::KEY_RSHIFT: waits.shift_keys &= ~1; break;
    case media::KEY_LSHIFT: waits.shift_keys &= ~2; break;
    case media::KEY_RCTRL: waits.ctrl_keys &= ~1; break;
    case media::KEY_LCTRL: waits.ctrl_keys &= ~2; break;
    default: break;
    }
}

void TavrelLabel::mouseMoveEvent(const media::MediaEvent& event)
{
    // Event positions are unsigned 16-bit.
    input.mouse_x = event.x & 0xFFFF;
    input.mouse_y = event.y & 0xFFFF;
    // Hover is tracked only during a button wait.
    if (waits.wait_state & WAIT_BUTTON) mouseOverCheck(input.mouse_x, input.mouse_y);
}

// Handles both press and release, told apart by event.kind. The mouse is ignored while a variable
// is edited, and in auto mode any click only ends auto mode with remaining_time reset to -1.
void TavrelLabel::mousePressEvent(const media::MediaEvent& event)
{
    if (input.edit_state != 0) return;
    if (waits.auto_mode) {
        waits.remaining_time = -1;
        setAutoMode(false);
        return;
    }
    if ((event.button == media::BUTTON_LEFT && (input.trap_mode & 1)) ||
        (event.button == media::BUTTON_RIGHT && (input.trap_mode & 2))) {
        trapHandler();
        return;
    }
    // From here the click counts: skip mode ends even when the button is then ignored below.
    waits.button_down = false;
    input.mouse_x = event.x;
    input.mouse_y = event.y;
    setSkipMode(false);

    const bool release = event.kind == media::MediaEvent::MOUSE_BUTTON_UP;
    const bool menu_allowed = (waits.wait_state & WAIT_MENU_ALLOWED) != 0;
    const bool button_wait = (waits.wait_state & WAIT_BUTTON) != 0;
    switch (event.button) {
    case media::BUTTON_RIGHT:
        if (!release) return;
        // A right release answers when rmode is on and the menu is allowed or a button wait runs,
        // or when rmode is off and a button wait runs; with rmode on and only WAIT_MENU_ALLOWED
        // set, it answers -1 and also requests the menu.
        if (!((settings.rmode && (menu_allowed || button_wait)) || (!settings.rmode && button_wait))) return;
        waits.button_result = waits.wait_input = -1;
        if (settings.rmode && menu_allowed) requestSystemMenu();
        break;
    case media::BUTTON_LEFT:
        // Left answers on release, or on press too when btndown_mode is set; button_down then
        // records that it was a press.
        if (!release && !capture.btndown_mode) return;
        waits.button_result = waits.wait_input = buttonAt(input.mouse_x, input.mouse_y);
        if (waits.wait_state & WAIT_TEXT_PAUSE) waits.skip_to_wait = true;
        if (!release) waits.button_down = true;
        break;
    case media::BUTTON_WHEEL_UP:
        // Wheel up means back (-2); only with the menu allowed does it also ask for the lookback
        // call.
        if (!(menu_allowed || (settings.usewheel && button_wait) || lookbackActive())) return;
        waits.button_result = waits.wait_input = -2;
        if (menu_allowed) input.system_call_mode = SYSTEM_LOOKBACK;
        break;
    case media::BUTTON_WHEEL_DOWN:
        // Wheel down answers 0 (advance) with the menu allowed, otherwise -3 in a wheel-enabled
        // button wait or during lookback.
        if (options.wheeldown_advance_flag && menu_allowed) {
            waits.button_result = waits.wait_input = 0;
        } else if ((settings.usewheel && button_wait) || lookbackActive()) {
            waits.button_result = waits.wait_input = menu_allowed ? 0 : -3;
        } else {
            return;
        }
        break;
    default:
        return;
    }
    // The click voice plays and the wait ends only in click and button waits; otherwise the codes
    // are just stored.
    if (waits.wait_state & (WAIT_BUTTON | WAIT_CLICK)) {
        playClickVoice();
        answerWait();
    }
}

namespace {

// The code a captured key reports in a button wait (0 when its switch is off).
struct CapturedKey {
    int32_t key;
    // Points at the InputCapture switch that enables this key, so one table serves every switch.
    bool InputCapture::*flag;
    int32_t code;
};

// Enter has two rows, main and keypad, sharing one switch and code; the first matching row with
// its switch on wins.
const CapturedKey CAPTURED_KEYS[] = {
    {media::KEY_PAGEUP, &InputCapture::getpageup_flag, -12},
    {media::KEY_PAGEDOWN, &InputCapture::getpagedown_flag, -13},
    {media::KEY_RETURN, &InputCapture::getenter_flag, -19},
    {media::KEY_KP_ENTER, &InputCapture::getenter_flag, -19},
    {media::KEY_TAB, &InputCapture::gettab_flag, -20},
    {media::KEY_UP, &InputCapture::getcursor_flag, -40},
    {media::KEY_RIGHT, &InputCapture::getcursor_flag, -41},
    {media::KEY_DOWN, &InputCapture::getcursor_flag, -42},
    {media::KEY_LEFT, &InputCapture::getcursor_flag, -43},
    {media::KEY_INSERT, &InputCapture::getinsert_flag, -50},
    {'z', &InputCapture::getzxc_flag, -51},
    {'x', &InputCapture::getzxc_flag, -52},
    {'c', &InputCapture::getzxc_flag, -53},
};

int32_t capturedKeyCode(const InputCapture& capture, int32_t key)
{
    for (const CapturedKey& captured : CAPTURED_KEYS)
        if (captured.key == key && capture.*captured.flag) return captured.code;
    // F1 to F12 give -21 down to -32: F3 gives -21 - 2 = -23.
    if (capture.getfunction_flag && key >= media::KEY_F1 && key <= media::KEY_F12) return -21 - (key - media::KEY_F1);
    return 0;
}

}  // namespace

// Handles both press and release; button_result starts at 0, so a key that matches no rule answers
// nothing.
void TavrelLabel::keyPressEvent(const media::MediaEvent& event)
{
    waits.button_result = 0;
    waits.button_down = false;
    // In auto mode any key only ends auto mode.
    if (waits.auto_mode) {
        waits.remaining_time = -1;
        setAutoMode(false);
        return;
    }
    const int32_t key = transKey(event.key);
    const bool release = event.kind == media::MediaEvent::KEY_UP;
    const bool enter = isEnterKey(key);
    const bool space = key == media::KEY_SPACE;

    if (release) {
        if (input.edit_state != 0) {
            variableEditMode(event);
            return;
        }
        // z opens the editor with an empty positive number, and the same release still goes on
        // through the rules below.
        if (options.edit_flag && key == 'z') {
            input.edit_state = 1;
            input.edit_num = 0;
            input.edit_sign = 1;
            variableEditMode(media::MediaEvent{});  // shows the menu caption
        }
        if (enter || space || key == 's') setSkipMode(false);
    }
    // Shift-q ends the game on press or release, except in define mode.
    if ((waits.shift_keys != 0) && key == 'q' && interp.current_mode != DEFINE_MODE) {
        endCommand("end");
        return;
    }
    if (((input.trap_mode & 1) && (enter || space)) || ((input.trap_mode & 2) && key == media::KEY_ESCAPE)) {
        trapHandler();
        return;
    }
    // In a button wait, enter (when not captured) or space (when it clicks or escape and space are
    // not captured) answers on press as well as release; enter or spclclk_mode give the button
    // under the pointer, plain space gives 0.
    if ((waits.wait_state & WAIT_BUTTON) &&
        ((enter && !capture.getenter_flag) || (space && (capture.spclclk_mode || !settings.useescspc)))) {
        waits.button_result = (enter || capture.spclclk_mode) ? buttonAt(input.mouse_x, input.mouse_y) : 0;
        waits.wait_input = waits.button_result;
        if (!release) waits.button_down = true;
        playClickVoice();
        answerWait();
        return;
    }
    // Every rule below acts on release only.
    if (!release) return;

    const bool menu_allowed = (waits.wait_state & WAIT_MENU_ALLOWED) != 0;
    const bool button_wait = (waits.wait_state & WAIT_BUTTON) != 0;
    // While autoclick runs, a click wait ignores these keys; a button wait always takes them.
    if ((waits.wait_state & (WAIT_BUTTON | WAIT_CLICK)) && (waits.autoclick_time == 0 || button_wait)) {
        if (key == media::KEY_ESCAPE) {
            if (settings.useescspc) {
                waits.button_result = -10;
            } else {
                waits.button_result = -1;
                if (settings.rmode && menu_allowed) requestSystemMenu();
            }
        } else if (space && settings.useescspc && !capture.spclclk_mode) {
            waits.button_result = -11;
        } else if (((key == media::KEY_LEFT && !capture.getcursor_flag) || key == 'h') &&
                   (menu_allowed || (settings.usewheel && !capture.getcursor_flag && button_wait) ||
                    lookbackActive())) {
            waits.button_result = waits.wait_input = -2;
            if (menu_allowed) input.system_call_mode = SYSTEM_LOOKBACK;
        } else if (((key == media::KEY_RIGHT && !capture.getcursor_flag) || key == 'l') &&
                   ((options.wheeldown_advance_flag && menu_allowed) || (settings.usewheel && button_wait) ||
                    lookbackActive())) {
            waits.button_result = waits.wait_input = menu_allowed ? 0 : -3;
        } else if (((key == media::KEY_UP && !capture.getcursor_flag) || key == 'k' || key == 'p') && button_wait) {
            shiftCursorOnButton(1);
            return;
        } else if (((key == media::KEY_DOWN && !capture.getcursor_flag) || key == 'j' || key == 'n') && button_wait) {
            shiftCursorOnButton(-1);
            return;
        } else {
            waits.button_result = capturedKeyCode(capture, key);
        }
        // A code of 0 from the captured-key table falls through to the click rules.
        if (waits.button_result != 0) {
            waits.wait_input = waits.button_result;
            answerWait();
            return;
        }
    }

    // key_consumed is set here and checked by the mode keys below, so one release cannot both end
    // a click wait and switch skip or auto mode.
    if ((waits.wait_state & WAIT_CLICK) && !waits.key_consumed && (waits.autoclick_time == 0 || button_wait) &&
        (enter || space)) {
        waits.key_consumed = true;
        playClickVoice();
        answerWait();
    }
    if ((waits.wait_state & (WAIT_CLICK | WAIT_TEXT_BUTTON)) && !waits.key_consumed) {
        if (key == 's' && !waits.auto_mode) {
            setSkipMode(true);
            waits.key_consumed = true;
            answerWait();
        } else if (key == 'o') {
            waits.page_skip_mode = !waits.page_skip_mode;
            if (waits.page_skip_mode) answerWait();
        } else if (key == 'a' && settings.mode_ext && !waits.auto_mode) {
            setAutoMode(true);
            waits.key_consumed = true;
            answerWait();
        } else if (key == '0' || (key >= '1' && key <= '3')) {
            // 0 cycles the speed class 0, 1, 2, 0; keys 1, 2 and 3 choose classes 0, 1 and 2.
            waits.text_speed_no = key == '0' ? (waits.text_speed_no + 1) % 3 : key - '1';
            // The player's choice of speed class wins over the speed the
            // window or the text set.
            text_display.sentence_font.wait_time = -1;
        }
    }
    if (key == 'f' && (waits.wait_state & (WAIT_BUTTON | WAIT_CLICK))) setFullscreen(!options.fullscreen_mode);
    if ((enter || space) && (waits.wait_state & WAIT_TEXT_PAUSE)) waits.skip_to_wait = true;
}

// Moves shortcut_button by |diff| nonzero entries through button_map, wrapping at either end: a
// positive diff steps toward smaller keys, a negative one toward larger. With one entry, or a
// current button not in the map, it goes to the first entry.
void TavrelLabel::shiftCursorOnButton(int diff)
{
    if (buttons.button_map.empty()) return;
    auto current = buttons.button_map.find(buttons.shortcut_button);
    if (buttons.button_map.size() <= 1 || current == buttons.button_map.end()) {
        current = buttons.button_map.begin();
    } else {
        // Entries numbered 0 are passed over and not counted.
        int steps = diff < 0 ? -diff : diff;
        // The guard caps the walk at size × (steps + 1) moves, so a map holding only entries
        // numbered 0 still stops.
        size_t guard = buttons.button_map.size() * size_t(steps + 1);
        while (steps > 0 && guard-- > 0) {
            if (diff < 0) {
                if (++current == buttons.button_map.end()) current = buttons.button_map.begin();
            } else {
                if (current == buttons.button_map.begin()) current = buttons.button_map.end();
                --current;
            }
            if (current->first != 0) --steps;
        }
    }
    buttons.shortcut_button = current->first;
    const Rect& area = current->second.select_rect;
    // The centre is computed in 64 bits and clamped to the screen: x = 700 and w = 200 on an
    // 800-wide screen give 800, clamped to 799.
    const int64_t centre_x = int64_t(area.x) + area.w / 2;
    const int64_t centre_y = int64_t(area.y) + area.h / 2;
    const int x = int(centre_x < 0 ? 0 : centre_x >= screen_width ? screen_width - 1 : centre_x);
    const int y = int(centre_y < 0 ? 0 : centre_y >= screen_height ? screen_height - 1 : centre_y);
    if (window) window->warpPointer(x, y);
    // The warp's own motion event arrives later; the wait answers from
    // where the pointer is now.
    input.mouse_x = x;
    input.mouse_y = y;
    if (waits.wait_state & WAIT_BUTTON) mouseOverCheck(x, y);
}
