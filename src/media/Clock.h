#pragma once

#include "media/MediaTimer.h"

#include <cstdint>

namespace media {

struct MediaEvent;
class EventQueue;

// Where the engine's time comes from: the tick count, the timers and the
// wait for the next event, which is where time passes. The free functions
// getTicks, addTimer, removeTimer and waitEvent go to the clock in force:
// the media layer's real clock, unless a test installed another (a
// VirtualClock) with a ScopedClock.
class Clock {
public:
    virtual ~Clock() = default;

    // Milliseconds since the clock started; wraps after 49 days.
    virtual std::uint32_t ticks() = 0;
    // Arms a one-shot timer that calls `callback(interval_ms, param)` once
    // `interval_ms` have passed; a positive return value re-arms it after
    // that many ms. Which thread runs the callback is the clock's affair;
    // it must only post events and touch atomics. 0 when no timer could
    // be armed.
    virtual int addTimer(std::uint32_t interval_ms, TimerCallback callback, void* param) = 0;
    // Cancels a pending timer. Harmless for 0, a timer that has fired or
    // an id this clock never gave.
    virtual void removeTimer(int id) = 0;
    // Blocks until an event is on the queue and takes it; timers fall due
    // meanwhile. Called on the main thread. False when waiting failed.
    virtual bool waitEvent(MediaEvent& event) = 0;
    // The queue events travel on while the media layer is not started
    // (engines run without a window); null when there is none, and then
    // events can only be posted once the layer is up.
    virtual EventQueue* ownQueue() { return nullptr; }
};

// The clock in force.
Clock& currentClock();

// Puts `clock` in force for its lifetime and then the one it replaced.
// Install and remove on the main thread, innermost first; the clock must
// outlive the guard.
class ScopedClock {
public:
    explicit ScopedClock(Clock& clock);
    ~ScopedClock();
    ScopedClock(const ScopedClock&) = delete;
    ScopedClock& operator=(const ScopedClock&) = delete;

private:
    Clock* previous_;
};

// Real-time sources: something outside any clock's control that will post
// an event after some real time (a sound channel playing on the audio
// thread posts its end). While one is counted, a virtual clock lets real
// time pass instead of jumping over the moment the event would come.
// Safe from any thread. Post the event first and then remove the source,
// so that no clock sees neither.
void addRealTimeSource();
void removeRealTimeSource();
int realTimeSources();

}  // namespace media
