#pragma once

#include <cstdint>

namespace media {

// The engine's own event types. They are numbered from the first user
// event type of the original media layer (24), which saved data and
// traces use; on the queue they travel as SDL user events.
enum UserEventType {
    TIMER_EVENT = 24,         // advance the engine: animation, timed waits, script
    STREAM_END_EVENT = 25,    // a music stream delivered no more data
    CDAUDIO_END_EVENT = 26,   // the CD track timer expired
    CHANNEL_END_EVENT = 28,   // a sound channel finished; code = channel
    FADEOUT_TICK_EVENT = 30,  // one step of the music fade-out
};
constexpr int FIRST_USER_EVENT = 24;
constexpr int LAST_USER_EVENT = 30;

// Key symbols the engine tests for (letters and digits are their
// lower-case ASCII codes).
constexpr std::int32_t KEY_BACKSPACE = 8;
constexpr std::int32_t KEY_TAB = 9;
constexpr std::int32_t KEY_RETURN = 13;
constexpr std::int32_t KEY_ESCAPE = 27;
constexpr std::int32_t KEY_SPACE = 32;
constexpr std::int32_t KEY_KP_ENTER = 0x40000058;
constexpr std::int32_t KEY_LCTRL = 0x400000E0;
constexpr std::int32_t KEY_LSHIFT = 0x400000E1;
constexpr std::int32_t KEY_LALT = 0x400000E2;
constexpr std::int32_t KEY_RCTRL = 0x400000E4;
constexpr std::int32_t KEY_RSHIFT = 0x400000E5;
constexpr std::int32_t KEY_RALT = 0x400000E6;
constexpr std::int32_t KEY_MINUS = '-';
constexpr std::int32_t KEY_F1 = 0x4000003A;  // F2 .. F12 follow in order
constexpr std::int32_t KEY_F12 = 0x40000045;
constexpr std::int32_t KEY_INSERT = 0x40000049;
constexpr std::int32_t KEY_PAGEUP = 0x4000004B;
constexpr std::int32_t KEY_PAGEDOWN = 0x4000004E;
constexpr std::int32_t KEY_RIGHT = 0x4000004F;
constexpr std::int32_t KEY_LEFT = 0x40000050;
constexpr std::int32_t KEY_DOWN = 0x40000051;
constexpr std::int32_t KEY_UP = 0x40000052;
constexpr std::int32_t KEY_KP_MINUS = 0x40000056;
constexpr std::int32_t KEY_KP_1 = 0x40000059;  // KP_2 .. KP_9 follow in order
constexpr std::int32_t KEY_KP_9 = 0x40000061;
constexpr std::int32_t KEY_KP_0 = 0x40000062;

// Mouse buttons as the engine numbers them; the wheel arrives as the
// release of button 4 (up) or 5 (down).
enum MouseButton { BUTTON_LEFT = 1, BUTTON_MIDDLE = 2, BUTTON_RIGHT = 3, BUTTON_WHEEL_UP = 4, BUTTON_WHEEL_DOWN = 5 };

// One event taken from the queue, in the engine's terms.
struct MediaEvent {
    enum Kind {
        NONE,
        QUIT,           // the window manager asks the program to end
        EXPOSED,        // the window must be presented again
        KEY_DOWN,
        KEY_UP,
        MOUSE_MOTION,
        MOUSE_BUTTON_DOWN,
        MOUSE_BUTTON_UP,
        USER,           // one of UserEventType
        TEXT_INPUT,     // text typed, an input method's result included (UTF-8 in `text`)
        TEXT_EDITING,   // what an input method composes, not yet typed (UTF-8 in `text`)
        FRAME_DUE,      // the window's held-back frame may be presented now
        OTHER,          // anything the engine does not handle
    };
    Kind kind = NONE;
    int user_type = 0;  // USER: the event type (24 to 30)
    int code = 0;       // USER: the event code (the channel of CHANNEL_END_EVENT)
    std::uint32_t tag = 0;  // USER: which sample or piece a sound event is about
    std::int32_t key = 0;
    bool alt = false;     // an Alt key was held with the key
    bool repeat = false;  // KEY_DOWN produced by auto-repeat
    int button = 0;
    int x = 0, y = 0;     // pointer position in logical screen pixels
    // TEXT_INPUT, TEXT_EDITING: zero-terminated UTF-8, as much as one event
    // carries (a longer text arrives in several events).
    static constexpr int TEXT_SIZE = 32;
    char text[TEXT_SIZE] = {};
};

// Blocks until an event arrives; the clock in force (media/Clock.h) lets
// time pass meanwhile. False when waiting failed.
bool waitEvent(MediaEvent& event);
// Takes the next event off the queue without blocking; false when empty.
bool pollEvent(MediaEvent& event);
// Looks at the next queued event without taking it; false when empty.
bool peekEvent(MediaEvent& event);

// The queue itself, for clocks: waits in real time at most `timeout_ms`
// (negative: without limit) for an event and takes it. FAILED when there
// is no queue to wait on, or a wait without limit on the clock's own
// queue could never end because nothing may post to it.
enum class QueueWait { EVENT, TIMEOUT, FAILED };
QueueWait waitQueuedEvent(MediaEvent& event, int timeout_ms);

// While the media layer is not started, all of these use the queue of the
// clock in force, if it has one (Clock::ownQueue).

// Posts one of the engine's event types. Safe from any thread, which is
// all that timer and audio callbacks may do.
bool pushUserEvent(int type, int code = 0, std::uint32_t tag = 0);
// Posts an input or quit event as if the player had made it (QUIT,
// KEY_DOWN, KEY_UP, MOUSE_MOTION, MOUSE_BUTTON_DOWN, MOUSE_BUTTON_UP,
// TEXT_INPUT, USER), or FRAME_DUE (from the window's frame timer). Positions
// are window coordinates. The release of a wheel button
// is posted as one notch of the wheel. Used to drive a game unattended.
bool pushEvent(const MediaEvent& event);

}  // namespace media
