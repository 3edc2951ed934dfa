#pragma once

#include "media/MediaEvents.h"

#include <condition_variable>
#include <deque>
#include <mutex>

namespace media {

// A first-in first-out queue of engine events without the media layer: the
// queue of a clock that runs engines without a window. Safe from any
// thread; events are kept as posted (positions are not translated).
class EventQueue {
public:
    void push(const MediaEvent& event);
    // Takes the oldest event; false when empty.
    bool poll(MediaEvent& event);
    // Copies the oldest event without taking it; false when empty.
    bool peek(MediaEvent& event) const;
    // Takes the oldest event, waiting at most `timeout_ms` for one to be
    // pushed from another thread; false when none came.
    bool wait(MediaEvent& event, int timeout_ms);
    void clear();

private:
    mutable std::mutex mutex_;
    std::condition_variable pushed_;
    std::deque<MediaEvent> events_;
};

}  // namespace media
