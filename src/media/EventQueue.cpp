/*
 * Guards one deque with one mutex, so any thread may call any method. push wakes a single waiter
 * through the condition variable. poll, peek and wait all read the front, so events leave in the
 * order they were pushed.
 */
#include "media/EventQueue.h"

#include <chrono>

namespace media {

void EventQueue::push(const MediaEvent& event)
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        events_.push_back(event);
    }
    // The notify comes after the lock is released, so the woken waiter can take the mutex at once.
    pushed_.notify_one();
}

bool EventQueue::poll(MediaEvent& event)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (events_.empty()) return false;
    event = events_.front();
    events_.pop_front();
    return true;
}

bool EventQueue::peek(MediaEvent& event) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (events_.empty()) return false;
    event = events_.front();
    return true;
}

bool EventQueue::wait(MediaEvent& event, int timeout_ms)
{
    std::unique_lock<std::mutex> lock(mutex_);
    // A negative time-out counts as zero, so wait then only checks the queue. The predicate also
    // catches events pushed before the wait began, and ignores spurious wake-ups.
    if (!pushed_.wait_for(lock, std::chrono::milliseconds(timeout_ms < 0 ? 0 : timeout_ms),
                          [this] { return !events_.empty(); }))
        return false;
    event = events_.front();
    events_.pop_front();
    return true;
}

void EventQueue::clear()
{
    std::lock_guard<std::mutex> lock(mutex_);
    events_.clear();
}

}  // namespace media
