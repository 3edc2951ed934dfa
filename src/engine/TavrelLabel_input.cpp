// Keys and mouse buttons as far as the waits and the engine modes need
// them: answering click waits, Ctrl-skip, the skip, page-at-once and auto
// mode keys, full screen. Button waits, traps, captured keys, the system
// menu and the text log keys join these handlers with those features.

#include "engine/TavrelLabel.h"
#include "media/MediaTimer.h"

namespace {

bool isEnterKey(int32_t key) { return key == media::KEY_RETURN || key == media::KEY_KP_ENTER; }

}  // namespace

void TavrelLabel::answerWait()
{
    stopAnimation(text_wait_state);
    removeTimer();
    media::pushUserEvent(media::TIMER_EVENT);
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
    const int32_t key = event.key;
    const bool enter_or_space = isEnterKey(key) || key == media::KEY_SPACE;
    if (event.kind != media::MediaEvent::KEY_UP) return;
    if (enter_or_space || key == 's') setSkipMode(false);

    if ((wait_state & WAIT_CLICK) && !key_consumed && (autoclick_time == 0 || (wait_state & WAIT_BUTTON)) &&
        enter_or_space) {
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
        } else if (key == 'a' && mode_ext && !auto_mode) {
            setAutoMode(true);
            key_consumed = true;
            answerWait();
        }
    }
    if (key == 'f' && (wait_state & (WAIT_BUTTON | WAIT_CLICK))) setFullscreen(!fullscreen_mode);
    if (enter_or_space && (wait_state & WAIT_TEXT_PAUSE)) skip_to_wait = true;
}

void TavrelLabel::mousePressEvent(const media::MediaEvent& event)
{
    if (auto_mode) {
        remaining_time = -1;
        setAutoMode(false);
        return;
    }
    button_down = false;
    mouse_x = event.x;
    mouse_y = event.y;
    setSkipMode(false);
    // Only the left button answers waits until the system menu, the text
    // log and button waits exist.
    if (event.button != media::BUTTON_LEFT) return;
    // No buttons can be under the pointer yet: a click answers 0.
    button_result = wait_input = 0;
    if (wait_state & WAIT_TEXT_PAUSE) skip_to_wait = true;
    if (event.kind == media::MediaEvent::MOUSE_BUTTON_DOWN) button_down = true;
    if (wait_state & (WAIT_BUTTON | WAIT_CLICK)) {
        playClickVoice();
        answerWait();
    }
}
