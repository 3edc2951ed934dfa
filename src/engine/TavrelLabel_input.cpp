// Keys, mouse buttons and the wheel into the answers of waits: the value in
// button_result (and wait_input), the engine modes, the click trap, the
// keyboard button cursor and the system calls that input requests. The
// order of the rules below decides which answer a key gives; it is the
// behaviour games were written against.

#include "engine/TavrelLabel.h"
#include "media/MediaTimer.h"
#include "media/MediaWindow.h"

namespace {

bool isEnterKey(int32_t key) { return key == media::KEY_RETURN || key == media::KEY_KP_ENTER; }

}  // namespace

void TavrelLabel::answerWait()
{
    stopAnimation(text_wait_state);
    removeTimer();
    media::pushUserEvent(media::TIMER_EVENT);
}

void TavrelLabel::trapHandler()
{
    // A trap fires once.
    trap_mode = 0;
    setCurrentLabel(trap_label);
    readToken();
    stopAnimation(text_wait_state);
    wait_state = 0;
    removeTimer();
    media::pushUserEvent(media::TIMER_EVENT);
}

void TavrelLabel::requestSystemMenu()
{
    // Without menu entries the right click only hides the text window.
    system_call_mode = settings.rmenu_entries.empty() ? SYSTEM_WINDOWERASE : SYSTEM_MENU;
}

void TavrelLabel::keyDownEvent(const media::MediaEvent& event)
{
    switch (event.key) {
    case media::KEY_RSHIFT: shift_keys |= 1; break;
    case media::KEY_LSHIFT: shift_keys |= 2; break;
    case media::KEY_RCTRL:
    case media::KEY_LCTRL:
        ctrl_keys |= event.key == media::KEY_RCTRL ? 1 : 2;
        // Ctrl-skip: whatever the engine waits for ends now.
        button_result = 0;
        wait_input = 0;
        playClickVoice();
        answerWait();
        break;
    default:
        break;
    }
}

void TavrelLabel::keyUpEvent(const media::MediaEvent& event)
{
    switch (event.key) {
    case media::KEY_RSHIFT: shift_keys &= ~1; break;
    case media::KEY_LSHIFT: shift_keys &= ~2; break;
    case media::KEY_RCTRL: ctrl_keys &= ~1; break;
    case media::KEY_LCTRL: ctrl_keys &= ~2; break;
    default: break;
    }
}

void TavrelLabel::mouseMoveEvent(const media::MediaEvent& event)
{
    // Event positions are unsigned 16-bit.
    mouse_x = event.x & 0xFFFF;
    mouse_y = event.y & 0xFFFF;
    if (wait_state & WAIT_BUTTON) mouseOverCheck(mouse_x, mouse_y);
}

void TavrelLabel::mousePressEvent(const media::MediaEvent& event)
{
    if (edit_state != 0) return;
    if (auto_mode) {
        remaining_time = -1;
        setAutoMode(false);
        return;
    }
    if ((event.button == media::BUTTON_LEFT && (trap_mode & 1)) ||
        (event.button == media::BUTTON_RIGHT && (trap_mode & 2))) {
        trapHandler();
        return;
    }
    button_down = false;
    mouse_x = event.x;
    mouse_y = event.y;
    setSkipMode(false);

    const bool release = event.kind == media::MediaEvent::MOUSE_BUTTON_UP;
    const bool menu_allowed = (wait_state & WAIT_MENU_ALLOWED) != 0;
    const bool button_wait = (wait_state & WAIT_BUTTON) != 0;
    switch (event.button) {
    case media::BUTTON_RIGHT:
        if (!release) return;
        if (!((settings.rmode && (menu_allowed || button_wait)) || (!settings.rmode && button_wait))) return;
        button_result = wait_input = -1;
        if (settings.rmode && menu_allowed) requestSystemMenu();
        break;
    case media::BUTTON_LEFT:
        if (!release && !btndown_mode) return;
        button_result = wait_input = buttonAt(mouse_x, mouse_y);
        if (wait_state & WAIT_TEXT_PAUSE) skip_to_wait = true;
        if (!release) button_down = true;
        break;
    case media::BUTTON_WHEEL_UP:
        if (!(menu_allowed || (settings.usewheel && button_wait) || lookbackActive())) return;
        button_result = wait_input = -2;
        if (menu_allowed) system_call_mode = SYSTEM_LOOKBACK;
        break;
    case media::BUTTON_WHEEL_DOWN:
        if (options.wheeldown_advance_flag && menu_allowed) {
            button_result = wait_input = 0;
        } else if ((settings.usewheel && button_wait) || lookbackActive()) {
            button_result = wait_input = menu_allowed ? 0 : -3;
        } else {
            return;
        }
        break;
    default:
        return;
    }
    if (wait_state & (WAIT_BUTTON | WAIT_CLICK)) {
        playClickVoice();
        answerWait();
    }
}

namespace {

// The code a captured key reports in a button wait (0 when its switch is off).
struct CapturedKey {
    int32_t key;
    bool TavrelLabel::*flag;
    int32_t code;
};

const CapturedKey CAPTURED_KEYS[] = {
    {media::KEY_PAGEUP, &TavrelLabel::getpageup_flag, -12}, {media::KEY_PAGEDOWN, &TavrelLabel::getpagedown_flag, -13},
    {media::KEY_RETURN, &TavrelLabel::getenter_flag, -19},  {media::KEY_KP_ENTER, &TavrelLabel::getenter_flag, -19},
    {media::KEY_TAB, &TavrelLabel::gettab_flag, -20},       {media::KEY_UP, &TavrelLabel::getcursor_flag, -40},
    {media::KEY_RIGHT, &TavrelLabel::getcursor_flag, -41},  {media::KEY_DOWN, &TavrelLabel::getcursor_flag, -42},
    {media::KEY_LEFT, &TavrelLabel::getcursor_flag, -43},   {media::KEY_INSERT, &TavrelLabel::getinsert_flag, -50},
    {'z', &TavrelLabel::getzxc_flag, -51},                  {'x', &TavrelLabel::getzxc_flag, -52},
    {'c', &TavrelLabel::getzxc_flag, -53},
};

int32_t capturedKeyCode(const TavrelLabel& engine, int32_t key)
{
    for (const CapturedKey& captured : CAPTURED_KEYS)
        if (captured.key == key && engine.*captured.flag) return captured.code;
    if (engine.getfunction_flag && key >= media::KEY_F1 && key <= media::KEY_F12) return -21 - (key - media::KEY_F1);
    return 0;
}

}  // namespace

void TavrelLabel::keyPressEvent(const media::MediaEvent& event)
{
    button_result = 0;
    button_down = false;
    // In auto mode any key only ends auto mode.
    if (auto_mode) {
        remaining_time = -1;
        setAutoMode(false);
        return;
    }
    const int32_t key = transKey(event.key);
    const bool release = event.kind == media::MediaEvent::KEY_UP;
    const bool enter = isEnterKey(key);
    const bool space = key == media::KEY_SPACE;

    if (release) {
        if (edit_state != 0) {
            variableEditMode(event);
            return;
        }
        if (options.edit_flag && key == 'z') {
            edit_state = 1;
            edit_num = 0;
            edit_sign = 1;
            variableEditMode(media::MediaEvent{});  // shows the menu caption
        }
        if (enter || space || key == 's') setSkipMode(false);
    }
    if ((shift_keys != 0) && key == 'q' && interp.current_mode != DEFINE_MODE) {
        endCommand("end");
        return;
    }
    if (((trap_mode & 1) && (enter || space)) || ((trap_mode & 2) && key == media::KEY_ESCAPE)) {
        trapHandler();
        return;
    }
    if ((wait_state & WAIT_BUTTON) && ((enter && !getenter_flag) || (space && (spclclk_mode || !settings.useescspc)))) {
        button_result = (enter || spclclk_mode) ? buttonAt(mouse_x, mouse_y) : 0;
        wait_input = button_result;
        if (!release) button_down = true;
        playClickVoice();
        answerWait();
        return;
    }
    if (!release) return;

    const bool menu_allowed = (wait_state & WAIT_MENU_ALLOWED) != 0;
    const bool button_wait = (wait_state & WAIT_BUTTON) != 0;
    if ((wait_state & (WAIT_BUTTON | WAIT_CLICK)) && (autoclick_time == 0 || button_wait)) {
        if (key == media::KEY_ESCAPE) {
            if (settings.useescspc) {
                button_result = -10;
            } else {
                button_result = -1;
                if (settings.rmode && menu_allowed) requestSystemMenu();
            }
        } else if (space && settings.useescspc && !spclclk_mode) {
            button_result = -11;
        } else if (((key == media::KEY_LEFT && !getcursor_flag) || key == 'h') &&
                   (menu_allowed || (settings.usewheel && !getcursor_flag && button_wait) || lookbackActive())) {
            button_result = wait_input = -2;
            if (menu_allowed) system_call_mode = SYSTEM_LOOKBACK;
        } else if (((key == media::KEY_RIGHT && !getcursor_flag) || key == 'l') &&
                   ((options.wheeldown_advance_flag && menu_allowed) || (settings.usewheel && button_wait) || lookbackActive())) {
            button_result = wait_input = menu_allowed ? 0 : -3;
        } else if (((key == media::KEY_UP && !getcursor_flag) || key == 'k' || key == 'p') && button_wait) {
            shiftCursorOnButton(1);
            return;
        } else if (((key == media::KEY_DOWN && !getcursor_flag) || key == 'j' || key == 'n') && button_wait) {
            shiftCursorOnButton(-1);
            return;
        } else {
            button_result = capturedKeyCode(*this, key);
        }
        if (button_result != 0) {
            wait_input = button_result;
            answerWait();
            return;
        }
    }

    if ((wait_state & WAIT_CLICK) && !key_consumed && (autoclick_time == 0 || button_wait) && (enter || space)) {
        key_consumed = true;
        playClickVoice();
        answerWait();
    }
    if ((wait_state & (WAIT_CLICK | WAIT_TEXT_BUTTON)) && !key_consumed) {
        if (key == 's' && !auto_mode) {
            setSkipMode(true);
            key_consumed = true;
            answerWait();
        } else if (key == 'o') {
            page_skip_mode = !page_skip_mode;
            if (page_skip_mode) answerWait();
        } else if (key == 'a' && settings.mode_ext && !auto_mode) {
            setAutoMode(true);
            key_consumed = true;
            answerWait();
        } else if (key == '0') {
            text_speed_no = (text_speed_no + 1) % 3;
        } else if (key >= '1' && key <= '3') {
            text_speed_no = key - '1';
        }
    }
    if (key == 'f' && (wait_state & (WAIT_BUTTON | WAIT_CLICK))) setFullscreen(!options.fullscreen_mode);
    if ((enter || space) && (wait_state & WAIT_TEXT_PAUSE)) skip_to_wait = true;
}

void TavrelLabel::shiftCursorOnButton(int diff)
{
    if (button_map.empty()) return;
    auto current = button_map.find(shortcut_button);
    if (button_map.size() <= 1 || current == button_map.end()) {
        current = button_map.begin();
    } else {
        // Entries numbered 0 are passed over and not counted.
        int steps = diff < 0 ? -diff : diff;
        size_t guard = button_map.size() * size_t(steps + 1);
        while (steps > 0 && guard-- > 0) {
            if (diff < 0) {
                if (++current == button_map.end()) current = button_map.begin();
            } else {
                if (current == button_map.begin()) current = button_map.end();
                --current;
            }
            if (current->first != 0) --steps;
        }
    }
    shortcut_button = current->first;
    const Rect& area = current->second.select_rect;
    const int64_t centre_x = int64_t(area.x) + area.w / 2;
    const int64_t centre_y = int64_t(area.y) + area.h / 2;
    const int x = int(centre_x < 0 ? 0 : centre_x >= screen_width ? screen_width - 1 : centre_x);
    const int y = int(centre_y < 0 ? 0 : centre_y >= screen_height ? screen_height - 1 : centre_y);
    if (window) window->warpPointer(x, y);
    // The warp's own motion event arrives later; the wait answers from
    // where the pointer is now.
    mouse_x = x;
    mouse_y = y;
    if (wait_state & WAIT_BUTTON) mouseOverCheck(x, y);
}
