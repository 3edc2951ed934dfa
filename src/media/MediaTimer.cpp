#include "media/MediaTimer.h"

#include <SDL.h>

#include <type_traits>

namespace media {

static_assert(std::is_same_v<TimerCallback, SDL_TimerCallback>, "timer callbacks are SDL's");

int addTimer(std::uint32_t interval, TimerCallback callback, void* param)
{
    return SDL_AddTimer(interval, callback, param);
}

void removeTimer(int id)
{
    if (id != 0) SDL_RemoveTimer(id);
}

}  // namespace media
