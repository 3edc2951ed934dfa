#include "media/MediaTimer.h"

#include "media/Clock.h"
#include "media/MediaEvents.h"

#include <SDL.h>

#include <type_traits>

namespace media {

static_assert(std::is_same_v<TimerCallback, SDL_TimerCallback>, "timer callbacks are SDL's");

namespace {

// Wall-clock time on SDL's timer thread: callbacks run there and post
// their events to SDL's queue, which the wait blocks on.
class SdlClock : public Clock {
public:
    std::uint32_t ticks() override { return SDL_GetTicks(); }
    int addTimer(std::uint32_t interval_ms, TimerCallback callback, void* param) override
    {
        return SDL_AddTimer(interval_ms, callback, param);
    }
    void removeTimer(int id) override
    {
        if (id != 0) SDL_RemoveTimer(id);
    }
    bool waitEvent(MediaEvent& event) override { return waitQueuedEvent(event, -1) == QueueWait::EVENT; }
};

}  // namespace

Clock& realClock()
{
    static SdlClock clock;
    return clock;
}

int addTimer(std::uint32_t interval, TimerCallback callback, void* param)
{
    return currentClock().addTimer(interval, callback, param);
}

void removeTimer(int id) { currentClock().removeTimer(id); }

}  // namespace media
