#pragma once

#include "media/Clock.h"
#include "media/EventQueue.h"

#include <cstddef>
#include <cstdint>
#include <chrono>
#include <mutex>
#include <vector>

namespace media {

// A clock for tests whose time moves only as the event wait lets it, so
// timed waits end at once and always in the same order:
// - waitEvent with an empty queue jumps to the earliest pending timer and
//   runs its callback on the waiting thread; timers due at the same moment
//   run in the order they were armed. Callbacks that re-arm are honoured.
// - An event handed over from a queue that was not empty (the engine asked
//   for its next step at once) costs `step_ms`: loops that step by the
//   time measured between steps (transitions) must see time pass.
// - While real-time sources are counted (media/Clock.h), time follows the
//   wall clock in slices of at most SLICE_MS, so an event the audio thread
//   posts arrives before later timers, as it would for real.
// - With no pending timer and no source: SDL's queue is waited on without
//   limit (the window or another thread may still post); the clock's own
//   queue (no media layer) has nothing that could fill it, and the wait
//   fails, ending the engine's event loop instead of hanging.
class VirtualClock : public Clock {
public:
    static constexpr int SLICE_MS = 5;

    explicit VirtualClock(std::uint32_t start_ms = 0, std::uint32_t step_ms = 1);

    std::uint32_t ticks() override;
    int addTimer(std::uint32_t interval_ms, TimerCallback callback, void* param) override;
    void removeTimer(int id) override;
    bool waitEvent(MediaEvent& event) override;
    EventQueue* ownQueue() override { return &queue_; }

    // Moves time on by `ms`, running the timers that fall due on the way.
    void advance(std::uint32_t ms);
    std::size_t pendingTimers() const;
    // Forgets every pending timer (between two engines of one test).
    void removeAllTimers();

private:
    struct Timer {
        std::uint64_t due_ms;
        std::uint64_t order;  // arming order, for timers due together
        int id;
        std::uint32_t interval_ms;
        TimerCallback callback;
        void* param;
    };

    // Runs a timer taken off the list and re-arms it if it asks to.
    void run(const Timer& timer);
    // Runs, in order, every timer due at or before `target_ms`, then sets
    // the time to `target_ms`.
    void advanceTo(std::uint64_t target_ms);
    // Takes the earliest timer due at or before `limit_ms` off the list.
    bool takeDue(std::uint64_t limit_ms, Timer& timer);
    bool nextDue(std::uint64_t& due_ms) const;
    // Lets real time pass for a real-time source: at most one slice, and
    // never past the next timer. EVENT when an event came meanwhile.
    QueueWait waitRealTime(MediaEvent& event);

    mutable std::mutex mutex_;
    std::uint64_t now_ms_;
    std::uint32_t step_ms_;
    std::uint64_t next_order_ = 0;
    int running_id_ = 0;            // the timer whose callback runs
    bool running_removed_ = false;  // ... and was cancelled by it
    std::vector<Timer> timers_;
    // While real-time sources play, virtual time follows the wall clock
    // from this moment on, carrying the part of a millisecond not yet
    // counted, so that time spent between waits is not lost either.
    bool following_real_time_ = false;
    std::chrono::steady_clock::time_point last_real_;
    std::int64_t carry_us_ = 0;
    // Moves virtual time on by the real time since the last call.
    void followRealTime();
    EventQueue queue_;
};

}  // namespace media
