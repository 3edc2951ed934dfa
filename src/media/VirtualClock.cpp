#include "media/VirtualClock.h"

#include "media/MediaEvents.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>

namespace media {

namespace {

// Timer ids are unique in the process, as SDL's are, not per clock: an
// engine keeps the id of its timer beyond a test's clock, and cancelling it
// later must not hit a timer of the next clock that happens to share it.
int nextTimerId()
{
    static std::atomic<int> last_id{0};
    int id = ++last_id;
    while (id <= 0) {
        last_id.store(0);
        id = ++last_id;
    }
    return id;
}

}  // namespace

VirtualClock::VirtualClock(std::uint32_t start_ms, std::uint32_t step_ms) : now_ms_(start_ms), step_ms_(step_ms) {}

std::uint32_t VirtualClock::ticks()
{
    std::lock_guard<std::mutex> lock(mutex_);
    return static_cast<std::uint32_t>(now_ms_);
}

int VirtualClock::addTimer(std::uint32_t interval_ms, TimerCallback callback, void* param)
{
    if (!callback) return 0;
    std::lock_guard<std::mutex> lock(mutex_);
    const int id = nextTimerId();
    timers_.push_back({now_ms_ + interval_ms, next_order_++, id, interval_ms, callback, param});
    return id;
}

void VirtualClock::removeTimer(int id)
{
    if (id == 0) return;
    std::lock_guard<std::mutex> lock(mutex_);
    if (id == running_id_) running_removed_ = true;
    timers_.erase(std::remove_if(timers_.begin(), timers_.end(), [id](const Timer& t) { return t.id == id; }),
                  timers_.end());
}

std::size_t VirtualClock::pendingTimers() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return timers_.size();
}

void VirtualClock::removeAllTimers()
{
    std::lock_guard<std::mutex> lock(mutex_);
    timers_.clear();
    running_removed_ = running_id_ != 0;
}

bool VirtualClock::nextDue(std::uint64_t& due_ms) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (timers_.empty()) return false;
    due_ms = std::min_element(timers_.begin(), timers_.end(), [](const Timer& a, const Timer& b) {
                 return a.due_ms < b.due_ms;
             })->due_ms;
    return true;
}

bool VirtualClock::takeDue(std::uint64_t limit_ms, Timer& timer)
{
    std::lock_guard<std::mutex> lock(mutex_);
    auto earliest = std::min_element(timers_.begin(), timers_.end(), [](const Timer& a, const Timer& b) {
        return a.due_ms != b.due_ms ? a.due_ms < b.due_ms : a.order < b.order;
    });
    if (earliest == timers_.end() || earliest->due_ms > limit_ms) return false;
    timer = *earliest;
    timers_.erase(earliest);
    now_ms_ = std::max(now_ms_, timer.due_ms);
    running_id_ = timer.id;
    running_removed_ = false;
    return true;
}

void VirtualClock::run(const Timer& timer)
{
    // The lock is not held: a callback may arm or cancel timers.
    const std::uint32_t again_ms = timer.callback(timer.interval_ms, timer.param);
    std::lock_guard<std::mutex> lock(mutex_);
    if (again_ms > 0 && !running_removed_)
        timers_.push_back({now_ms_ + again_ms, next_order_++, timer.id, again_ms, timer.callback, timer.param});
    running_id_ = 0;
}

void VirtualClock::advanceTo(std::uint64_t target_ms)
{
    Timer timer{};
    while (takeDue(target_ms, timer)) run(timer);
    std::lock_guard<std::mutex> lock(mutex_);
    now_ms_ = std::max(now_ms_, target_ms);
}

void VirtualClock::advance(std::uint32_t ms)
{
    std::uint64_t now;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        now = now_ms_;
    }
    advanceTo(now + ms);
}

void VirtualClock::followRealTime()
{
    const auto real_now = std::chrono::steady_clock::now();
    if (following_real_time_) {
        carry_us_ += std::chrono::duration_cast<std::chrono::microseconds>(real_now - last_real_).count();
        const std::int64_t whole_ms = carry_us_ / 1000;
        carry_us_ -= whole_ms * 1000;
        if (whole_ms > 0) advanceTo(ticks() + static_cast<std::uint64_t>(whole_ms));
    }
    following_real_time_ = true;
    last_real_ = real_now;
}

QueueWait VirtualClock::waitRealTime(MediaEvent& event)
{
    // What the engine spent since the last wait counts as well.
    followRealTime();
    const std::uint64_t now = ticks();
    std::uint64_t due = now + SLICE_MS;
    std::uint64_t next = 0;
    if (nextDue(next)) due = std::min(due, std::max(next, now));
    const QueueWait result = waitQueuedEvent(event, static_cast<int>(due - now));
    // The clock follows the wall clock; a timer falls due on the way.
    followRealTime();
    return result;
}

bool VirtualClock::waitEvent(MediaEvent& event)
{
    bool time_moved = false;
    for (;;) {
        if (waitQueuedEvent(event, 0) == QueueWait::EVENT) {
            if (realTimeSources() == 0) following_real_time_ = false;
            if (!time_moved) advance(step_ms_);
            return true;
        }
        if (realTimeSources() > 0) {
            const QueueWait result = waitRealTime(event);
            if (result == QueueWait::EVENT) return true;
            if (result == QueueWait::FAILED) return false;
            time_moved = true;
            continue;
        }
        following_real_time_ = false;
        // One timer at a time: of timers due together, the first one's event
        // is handed over before the next one runs.
        Timer timer{};
        if (takeDue(UINT64_MAX, timer)) {
            run(timer);
            time_moved = true;
            continue;
        }
        // Nothing pending in virtual time: only the outside world can post.
        return waitQueuedEvent(event, -1) == QueueWait::EVENT;
    }
}

}  // namespace media
