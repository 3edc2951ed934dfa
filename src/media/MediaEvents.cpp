/*
 * Converts between SDL events and MediaEvent in both directions. It routes every wait, poll, peek
 * and push either to the installed clock's own EventQueue, while SDL's event subsystem is not
 * initialised, or to SDL's queue. Key symbols are copied unchanged, so the static checks keep the
 * engine's constants equal to SDL's. Engine user types map in order onto SDL's user range, and the
 * frame timer takes the type just past them. Events posted to the clock's queue keep the
 * MediaEvent form; those posted to SDL pass through toSdl and come back through translate.
 */
#include "media/MediaEvents.h"

#include "media/Clock.h"
#include "media/EventQueue.h"

#include <SDL.h>

#include <cstdint>

namespace media {

// Key codes cross between the two event types with no lookup table, so every engine constant must
// hold SDL's value.
static_assert(KEY_RETURN == SDLK_RETURN && KEY_KP_ENTER == SDLK_KP_ENTER && KEY_SPACE == SDLK_SPACE &&
                  KEY_ESCAPE == SDLK_ESCAPE && KEY_TAB == SDLK_TAB && KEY_BACKSPACE == SDLK_BACKSPACE,
              "key symbols follow SDL's");
static_assert(KEY_LCTRL == SDLK_LCTRL && KEY_RCTRL == SDLK_RCTRL && KEY_LSHIFT == SDLK_LSHIFT &&
                  KEY_RSHIFT == SDLK_RSHIFT && KEY_LALT == SDLK_LALT && KEY_RALT == SDLK_RALT,
              "modifier key symbols follow SDL's");
// The differences checked here keep F1 to F12 and keypad 1 to 9 as unbroken runs, as they are in
// SDL.
static_assert(KEY_F1 == SDLK_F1 && KEY_F12 == SDLK_F12 && SDLK_F12 - SDLK_F1 == 11 && KEY_INSERT == SDLK_INSERT &&
                  KEY_PAGEUP == SDLK_PAGEUP && KEY_PAGEDOWN == SDLK_PAGEDOWN && KEY_RIGHT == SDLK_RIGHT &&
                  KEY_LEFT == SDLK_LEFT && KEY_DOWN == SDLK_DOWN && KEY_UP == SDLK_UP && KEY_KP_MINUS == SDLK_KP_MINUS &&
                  KEY_KP_1 == SDLK_KP_1 && KEY_KP_9 == SDLK_KP_9 && SDLK_KP_9 - SDLK_KP_1 == 8 && KEY_KP_0 == SDLK_KP_0 &&
                  KEY_MINUS == SDLK_MINUS,
              "navigation, function and keypad key symbols follow SDL's");

namespace {

// FIRST_USER_EVENT becomes SDL_USEREVENT, FIRST_USER_EVENT+1 the SDL type after it, and so on in
// order.
Uint32 sdlUserType(int type) { return SDL_USEREVENT + static_cast<Uint32>(type - FIRST_USER_EVENT); }

// The window's frame timer travels as the user type after the engine's.
const Uint32 SDL_FRAME_DUE = sdlUserType(LAST_USER_EVENT + 1);

// Window changes that may need a redraw become EXPOSED, and every other window event becomes
// OTHER.
void translateWindowEvent(const SDL_WindowEvent& window, MediaEvent& out)
{
    switch (window.event) {
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        out.kind = MediaEvent::EXPOSED;
        break;
    default:
        out.kind = MediaEvent::OTHER;
        break;
    }
}

// Reads only the union member that the SDL type fills. Any type it does not know becomes OTHER.
MediaEvent translate(const SDL_Event& in)
{
    MediaEvent out;
    switch (in.type) {
    case SDL_QUIT:
        out.kind = MediaEvent::QUIT;
        break;
    case SDL_WINDOWEVENT:
        translateWindowEvent(in.window, out);
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        out.kind = in.type == SDL_KEYDOWN ? MediaEvent::KEY_DOWN : MediaEvent::KEY_UP;
        out.key = in.key.keysym.sym;
        // Either Alt key sets alt; all other modifiers are dropped.
        out.alt = (in.key.keysym.mod & KMOD_ALT) != 0;
        out.repeat = in.key.repeat != 0;
        break;
    case SDL_MOUSEMOTION:
        out.kind = MediaEvent::MOUSE_MOTION;
        out.x = in.motion.x;
        out.y = in.motion.y;
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        out.kind = in.type == SDL_MOUSEBUTTONDOWN ? MediaEvent::MOUSE_BUTTON_DOWN : MediaEvent::MOUSE_BUTTON_UP;
        // Buttons other than left, right and middle become 0.
        out.button = in.button.button == SDL_BUTTON_LEFT    ? BUTTON_LEFT
                     : in.button.button == SDL_BUTTON_RIGHT ? BUTTON_RIGHT
                     : in.button.button == SDL_BUTTON_MIDDLE ? BUTTON_MIDDLE
                                                             : 0;
        out.x = in.button.x;
        out.y = in.button.y;
        break;
    case SDL_TEXTINPUT:
    case SDL_TEXTEDITING: {
        out.kind = in.type == SDL_TEXTINPUT ? MediaEvent::TEXT_INPUT : MediaEvent::TEXT_EDITING;
        const char* text = in.type == SDL_TEXTINPUT ? in.text.text : in.edit.text;
        // Text longer than out.text is cut, and the copy is always terminated.
        SDL_strlcpy(out.text, text, sizeof out.text);
        break;
    }
    case SDL_MOUSEWHEEL:
        // The wheel has no buttons here; a notch counts as the release of
        // the wheel button of its direction.
        if (in.wheel.y == 0) {
            out.kind = MediaEvent::OTHER;
            break;
        }
        out.kind = MediaEvent::MOUSE_BUTTON_UP;
        // A positive y means up unless the device reports a flipped direction. For example, y=+1
        // with FLIPPED gives true != true, which is WHEEL_DOWN.
        out.button = (in.wheel.y > 0) != (in.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) ? BUTTON_WHEEL_UP
                                                                                        : BUTTON_WHEEL_DOWN;
        // The position is read from the current mouse state, not from the wheel event.
        SDL_GetMouseState(&out.x, &out.y);
        break;
    default:
        // SDL_FRAME_DUE is one past the engine's user range, so it never matches the range test
        // below.
        if (in.type == SDL_FRAME_DUE) {
            out.kind = MediaEvent::FRAME_DUE;
        } else if (in.type >= sdlUserType(FIRST_USER_EVENT) && in.type <= sdlUserType(LAST_USER_EVENT)) {
            out.kind = MediaEvent::USER;
            // Inverts sdlUserType. The tag was stored from 32 bits into data1's pointer bits, so
            // it comes back unchanged.
            out.user_type = static_cast<int>(in.type - SDL_USEREVENT) + FIRST_USER_EVENT;
            out.code = in.user.code;
            out.tag = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(in.user.data1));
        } else {
            out.kind = MediaEvent::OTHER;
        }
        break;
    }
    return out;
}

// The clock's own queue while the media layer's queue is not running (an
// engine started without a window); null when SDL's queue is the one.
EventQueue* localQueue()
{
    // Once SDL's event subsystem is up, its queue is used even when the clock has a queue of its
    // own.
    if (SDL_WasInit(SDL_INIT_EVENTS) != 0) return nullptr;
    return currentClock().ownQueue();
}

// What pushEvent accepts, whichever queue takes it.
bool isPostable(const MediaEvent& event)
{
    switch (event.kind) {
    case MediaEvent::QUIT:
    case MediaEvent::KEY_DOWN:
    case MediaEvent::KEY_UP:
    case MediaEvent::MOUSE_MOTION:
    case MediaEvent::TEXT_INPUT:
    case MediaEvent::FRAME_DUE:
        return true;
    case MediaEvent::MOUSE_BUTTON_DOWN:
        // A press may name only BUTTON_LEFT through BUTTON_RIGHT. A release may also name a wheel
        // button, which is how translate reports a wheel notch.
        return event.button >= BUTTON_LEFT && event.button <= BUTTON_RIGHT;
    case MediaEvent::MOUSE_BUTTON_UP:
        return event.button >= BUTTON_LEFT && event.button <= BUTTON_WHEEL_DOWN;
    case MediaEvent::USER:
        return event.user_type >= FIRST_USER_EVENT && event.user_type <= LAST_USER_EVENT;
    default:
        return false;
    }
}

// Only called on events that isPostable accepted. The value-initialised union starts all zero, so
// fields that no case sets stay zero.
SDL_Event toSdl(const MediaEvent& event)
{
    SDL_Event out{};
    switch (event.kind) {
    case MediaEvent::QUIT:
        out.type = SDL_QUIT;
        break;
    case MediaEvent::FRAME_DUE:
        out.type = SDL_FRAME_DUE;
        break;
    case MediaEvent::KEY_DOWN:
    case MediaEvent::KEY_UP:
        out.type = event.kind == MediaEvent::KEY_DOWN ? SDL_KEYDOWN : SDL_KEYUP;
        out.key.state = event.kind == MediaEvent::KEY_DOWN ? SDL_PRESSED : SDL_RELEASED;
        out.key.repeat = event.repeat ? 1 : 0;
        out.key.keysym.sym = event.key;
        out.key.keysym.mod = event.alt ? KMOD_LALT : KMOD_NONE;
        break;
    case MediaEvent::TEXT_INPUT:
        out.type = SDL_TEXTINPUT;
        SDL_strlcpy(out.text.text, event.text, sizeof out.text.text);
        break;
    case MediaEvent::MOUSE_MOTION:
        out.type = SDL_MOUSEMOTION;
        out.motion.x = event.x;
        out.motion.y = event.y;
        break;
    case MediaEvent::MOUSE_BUTTON_DOWN:
    case MediaEvent::MOUSE_BUTTON_UP:
        // A wheel button goes back to SDL as a wheel event with NORMAL direction. translate then
        // reads y=+1 back as WHEEL_UP and y=-1 as WHEEL_DOWN.
        if (event.button == BUTTON_WHEEL_UP || event.button == BUTTON_WHEEL_DOWN) {
            out.type = SDL_MOUSEWHEEL;
            out.wheel.y = event.button == BUTTON_WHEEL_UP ? 1 : -1;
            out.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
            break;
        }
        out.type = event.kind == MediaEvent::MOUSE_BUTTON_DOWN ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        // Every button other than left or right becomes the middle button.
        out.button.button = event.button == BUTTON_LEFT    ? SDL_BUTTON_LEFT
                            : event.button == BUTTON_RIGHT ? SDL_BUTTON_RIGHT
                                                           : SDL_BUTTON_MIDDLE;
        out.button.state = event.kind == MediaEvent::MOUSE_BUTTON_DOWN ? SDL_PRESSED : SDL_RELEASED;
        out.button.clicks = 1;
        out.button.x = event.x;
        out.button.y = event.y;
        break;
    // After isPostable, only USER reaches here, so user_type lies in the engine's range.
    default:  // USER
        out.type = sdlUserType(event.user_type);
        out.user.code = event.code;
        out.user.data1 = reinterpret_cast<void*>(static_cast<std::uintptr_t>(event.tag));
        break;
    }
    return out;
}

}  // namespace

// Goes to the clock in force, which decides how time passes while the caller waits.
bool waitEvent(MediaEvent& event) { return currentClock().waitEvent(event); }

// A negative timeout waits without limit, and zero only looks at the queue. EVENT means the event
// was taken.
QueueWait waitQueuedEvent(MediaEvent& event, int timeout_ms)
{
    if (EventQueue* queue = localQueue()) {
        if (queue->poll(event)) return QueueWait::EVENT;
        // Only other threads could post; without a limit nobody is known to.
        if (timeout_ms < 0) return QueueWait::FAILED;
        return queue->wait(event, timeout_ms) ? QueueWait::EVENT : QueueWait::TIMEOUT;
    }
    // SDL cannot tell a time-out from a failure; a queue that is not
    // running is the failure.
    if (SDL_WasInit(SDL_INIT_EVENTS) == 0) return QueueWait::FAILED;
    SDL_Event in;
    if (timeout_ms == 0) {
        // Not SDL_PollEvent: it ends a "poll cycle" at a marker it queues
        // and then reports an empty queue while events posted since wait
        // behind the marker. A clock must not take that for idleness.
        SDL_PumpEvents();
        if (SDL_PeepEvents(&in, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) != 1) return QueueWait::TIMEOUT;
        event = translate(in);
        return QueueWait::EVENT;
    }
    // With a limit, a 0 from SDL is reported as TIMEOUT. Without one, SDL_WaitEvent's 0 can only
    // be a failure.
    const int got = timeout_ms < 0 ? SDL_WaitEvent(&in) : SDL_WaitEventTimeout(&in, timeout_ms);
    if (got != 1) return timeout_ms < 0 ? QueueWait::FAILED : QueueWait::TIMEOUT;
    event = translate(in);
    return QueueWait::EVENT;
}

// On SDL's queue this goes through SDL_PollEvent, so it can answer false while events wait behind
// its poll marker.
bool pollEvent(MediaEvent& event)
{
    if (EventQueue* queue = localQueue()) return queue->poll(event);
    SDL_Event in;
    if (SDL_PollEvent(&in) != 1) return false;
    event = translate(in);
    return true;
}

// Pumps first so that pending system input is queued before the look. The event stays on the
// queue.
bool peekEvent(MediaEvent& event)
{
    if (EventQueue* queue = localQueue()) return queue->peek(event);
    SDL_Event in;
    SDL_PumpEvents();
    if (SDL_PeepEvents(&in, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) != 1) return false;
    event = translate(in);
    return true;
}

// Returns false, through pushEvent's check, when type lies outside FIRST_USER_EVENT to
// LAST_USER_EVENT.
bool pushUserEvent(int type, int code, std::uint32_t tag)
{
    MediaEvent event;
    event.kind = MediaEvent::USER;
    event.user_type = type;
    event.code = code;
    event.tag = tag;
    return pushEvent(event);
}

// Kinds that cannot be posted return false before any queue is touched. SDL_PushEvent returns 1
// only when the event was queued, 0 when a filter dropped it and a negative value on error.
bool pushEvent(const MediaEvent& event)
{
    if (!isPostable(event)) return false;
    if (EventQueue* queue = localQueue()) {
        queue->push(event);
        return true;
    }
    SDL_Event out = toSdl(event);
    return SDL_PushEvent(&out) == 1;
}

}  // namespace media
