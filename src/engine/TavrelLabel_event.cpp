// The event loop and the one engine timer. Script execution runs only when
// a TIMER_EVENT is taken from the queue; callbacks on other threads only
// post events.

#include "engine/TavrelLabel.h"
#include "media/MediaTimer.h"
#include "media/MediaWindow.h"
#include "platform/QuitSignals.h"

#include <cstdint>

std::atomic<int> timer_id{0};

namespace {

// Which arming of the engine timer is current. A callback of a timer that
// was cancelled and replaced while it was already firing must not forget
// the handle of its successor.
std::atomic<uintptr_t> timer_serial{0};

bool isEnterKey(int32_t key) { return key == media::KEY_RETURN || key == media::KEY_KP_ENTER; }

constexpr int32_t KEY_F11 = media::KEY_F1 + 10;

// Alt+Enter and F11 switch full screen and answer nothing; F11 stays the
// script's while it captures the function keys (getfunction).
bool switchesScreen(const media::MediaEvent& event, const InputCapture& capture)
{
    return (isEnterKey(event.key) && event.alt) || (event.key == KEY_F11 && !capture.getfunction_flag);
}

}  // namespace

void TavrelLabel::removeTimer()
{
    int id = timer_id.exchange(0);
    media::removeTimer(id);
}

uint32_t TavrelLabel::timerCallback(uint32_t, void* param)
{
    uintptr_t serial = reinterpret_cast<uintptr_t>(param);
    if (serial == timer_serial.load()) timer_id.store(0);
    media::pushUserEvent(media::TIMER_EVENT);
    // One shot: the timer ends here.
    return 0;
}

void TavrelLabel::advancePhase(int count)
{
    removeTimer();
    if (count > 0) {
        uintptr_t serial = ++timer_serial;
        int id = media::addTimer(static_cast<uint32_t>(count), timerCallback, reinterpret_cast<void*>(serial));
        if (id != 0) {
            // The timer may already have fired; then its handle is stale,
            // and removing a fired timer does nothing.
            timer_id.store(id);
            return;
        }
    }
    postTimerEvent();
}

void TavrelLabel::postTimerEvent()
{
    if (!waits.resume_queued) media::pushUserEvent(media::TIMER_EVENT);
}

void TavrelLabel::startTimer(int count)
{
    // Unattended play: every timed wait ends at once.
    if (options.autoplay_flag && count > 0) {
        ++input.autoplay_waits;
        count = 0;
    }
    int d = proceedAnimation();
    if (d > 0 && d < count) {
        resetRemainingTime(d);
        advancePhase(d);
        waits.remaining_time = count;
    } else {
        advancePhase(count);
        waits.remaining_time = 0;
    }
    waits.wait_state |= WAIT_TIMER;
}

void TavrelLabel::timerEvent()
{
    waits.resume_queued = false;
    for (;;) {
        if (waits.wait_state & WAIT_TIMER) {
            int d = proceedAnimation();
            if (d != 0 && (waits.remaining_time < 0 || waits.remaining_time - d > 0)) {
                if (waits.remaining_time > 0) waits.remaining_time -= d;
                resetRemainingTime(d);
                advancePhase(d);
                waits.wait_input = 0;
                return;
            }
            bool again = false;
            if (waits.remaining_time >= 0) {
                waits.remaining_time = -1;
                if ((waits.wait_state & WAIT_VOICE) && voiceLoaded()) {
                    if (d > 0) {
                        resetRemainingTime(d);
                        advancePhase(d);
                    } else {
                        waits.wait_state &= ~WAIT_TIMER;
                    }
                    waits.wait_input = 0;
                    return;
                }
                again = true;
                // -2 is the time-out, unless the wheel uses it.
                waits.button_result = (waits.auto_mode || waits.autoclick_time > 0) ? 0 : settings.usewheel ? -5 : -2;
            }
            if ((waits.wait_state & (WAIT_BUTTON | WAIT_CLICK)) &&
                (waits.text_wait_state == 1 || waits.text_wait_state == 2)) {
                playClickVoice();
                stopAnimation(waits.text_wait_state);
            }
            waits.wait_state &= ~WAIT_TIMER;
            if (again) continue;
            waits.wait_input = 0;
            return;
        }
        if (waits.wait_state & WAIT_EFFECT) {
            const char* current = script_h.getCurrent();
            int result = parseLine();
            if (!(result & RESULT_CONTINUE)) {
                script_h.setCurrent(current);
                readToken();
                advancePhase(transition.next_step_ms);
                return;
            }
            if (result == RESULT_CONTINUE) readToken();
            if (settings.effect_blank != 0 && waits.effect_counter != 0) {
                startTimer(settings.effect_blank);
                return;
            }
            continue;
        }
        // A right click (or Esc) that a click wait took for the menu, or a
        // call the input or the script asked for.
        if (input.system_call_mode != 0 || ((waits.wait_state & WAIT_CLICK) && waits.wait_input == -1)) {
            // The wait set aside resumes its timer when it comes back.
            if (!input.in_system_call) waits.wait_state |= WAIT_TIMER;
            executeSystemCall();
            waits.wait_input = 0;
            return;
        }
        executeLabel();
        waits.wait_input = 0;
        return;
    }
}

int TavrelLabel::eventLoop()
{
    removeTimer();
    media::pushUserEvent(media::TIMER_EVENT);

    media::MediaEvent event;
    for (;;) {
        // SIGINT or SIGTERM: the game ends as after a quit request, also
        // when the signal came before the event queue could carry it.
        if (platform::quitSignalled()) endCommand("end");
        if (options.autoplay_flag) answerWaitUnattended();
        if (!media::waitEvent(event)) break;
        // Only the last of a run of pointer motions counts.
        media::MediaEvent next;
        while (event.kind == media::MediaEvent::MOUSE_MOTION && media::peekEvent(next) &&
               next.kind == media::MediaEvent::MOUSE_MOTION)
            media::pollEvent(event);

        // Pointer positions arrive in window coordinates; the game sees
        // the logical pixel under the pointer however the window is scaled.
        if (window && (event.kind == media::MediaEvent::MOUSE_MOTION ||
                       event.kind == media::MediaEvent::MOUSE_BUTTON_DOWN ||
                       event.kind == media::MediaEvent::MOUSE_BUTTON_UP))
            window->toLogical(event.x, event.y);

        // A movie takes the player's input while it plays.
        if (movieEvent(event)) continue;
        // The entry box of `input` takes the keys while it is open.
        if (lineEntryEvent(event)) continue;

        switch (event.kind) {
        case media::MediaEvent::EXPOSED:
            if (window) window->present();
            break;
        case media::MediaEvent::FRAME_DUE:
            if (window) window->presentHeldFrame();
            break;
        case media::MediaEvent::KEY_DOWN:
            if (switchesScreen(event, capture)) {
                if (!event.repeat) setFullscreen(!options.fullscreen_mode);
                input.screen_switch_key = event.key;
                break;
            }
            keyDownEvent(event);
            if (capture.btndown_mode) keyPressEvent(event);
            break;
        case media::MediaEvent::KEY_UP:
            keyUpEvent(event);
            // The release of a key that switched the screen is the
            // switch's. The window's change may make the media layer
            // release Alt first, and Enter then comes up without it.
            if (event.key == input.screen_switch_key) {
                input.screen_switch_key = 0;
                break;
            }
            if (!(isEnterKey(event.key) && event.alt)) keyPressEvent(event);
            break;
        case media::MediaEvent::MOUSE_MOTION:
            mouseMoveEvent(event);
            break;
        case media::MediaEvent::MOUSE_BUTTON_DOWN:
            if (capture.btndown_mode) mousePressEvent(event);
            break;
        case media::MediaEvent::MOUSE_BUTTON_UP:
            mousePressEvent(event);
            break;
        case media::MediaEvent::QUIT:
            endCommand("end");
            break;
        case media::MediaEvent::USER:
            userEvent(event);
            break;
        default:
            break;
        }
    }
    return -1;
}

// With nothing else to do, a wait for a click is answered as a left click
// would answer it.
void TavrelLabel::answerWaitUnattended()
{
    media::MediaEvent pending;
    // A pending timer that only steps animations (no time limit) would
    // keep a click wait of an animated scene open for ever.
    if (media::peekEvent(pending) || (timer_id.load() != 0 && waits.remaining_time >= 0)) return;
    if (!(waits.wait_state & (WAIT_CLICK | WAIT_BUTTON))) return;
    ++input.autoplay_waits;
    // A system screen is dismissed, as a right click would; a button wait
    // with buttons gets one of them; otherwise a click on nothing.
    if (input.in_system_call) waits.button_result = waits.wait_input = -1;
    else if (!((waits.wait_state & WAIT_BUTTON) && chooseUnattended())) waits.button_result = waits.wait_input = 0;
    answerWait();
}

void TavrelLabel::userEvent(const media::MediaEvent& event)
{
    switch (event.user_type) {
    case media::TIMER_EVENT:
        timerEvent();
        break;
    case media::STREAM_END_EVENT:
    case media::CDAUDIO_END_EVENT:
    case media::FADEOUT_TICK_EVENT:
        flushEventSub(event);
        break;
    case media::CHANNEL_END_EVENT:
        flushEventSub(event);
        // The end of a voice that a newer one replaced leaves the voice
        // channel loaded: the wait goes on for the newer one.
        if (event.code == 0 && (waits.wait_state & WAIT_VOICE) && waits.remaining_time <= 0 && !voiceLoaded()) {
            waits.wait_state &= ~WAIT_VOICE;
            waits.button_result = waits.auto_mode ? 0 : settings.usewheel ? -5 : -2;
            stopAnimation(waits.text_wait_state);
            removeTimer();
            media::pushUserEvent(media::TIMER_EVENT);
        }
        break;
    default:
        break;
    }
}

void TavrelLabel::flushEvent()
{
    media::MediaEvent event;
    while (media::pollEvent(event)) {
        // A frame held back is shown rather than lost with its notice.
        if (event.kind == media::MediaEvent::FRAME_DUE && window) window->presentHeldFrame();
        flushEventSub(event);
    }
}

void TavrelLabel::setAutoMode(bool on)
{
    if (on) setSkipMode(false);
    if (on == waits.auto_mode) return;
    waits.auto_mode = on;
    // Sprites shown only in (or out of) auto mode follow it.
    updateModeVisibility();
    if (!on) advancePhase(0);
}
