#include "media/MediaSystem.h"

#include "media/Clock.h"

#include <SDL.h>

#include <cstdlib>

namespace media {

namespace {

// Audio is left to the audio device: a game without a sound card still runs.
constexpr Uint32 SUBSYSTEMS = SDL_INIT_TIMER | SDL_INIT_VIDEO | SDL_INIT_EVENTS;

// Whatever path leaves the program, the display and the sound card are
// given back: the layer is shut down from the C run-time's exit hooks.
void SDL_Quit_Wrapper() { SDL_Quit(); }

}  // namespace

MediaSystem::MediaSystem()
{
    if (SDL_InitSubSystem(SUBSYSTEMS) != 0) {
        error_ = SDL_GetError();
        return;
    }
    ok_ = true;
    static bool exit_hook_registered = false;
    if (!exit_hook_registered) {
        std::atexit(SDL_Quit_Wrapper);
        exit_hook_registered = true;
    }
}

MediaSystem::~MediaSystem()
{
    if (ok_) SDL_QuitSubSystem(SUBSYSTEMS);
}

void useHeadlessDrivers()
{
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
}

std::uint32_t getTicks() { return currentClock().ticks(); }

CBString lastError() { return SDL_GetError(); }

}  // namespace media
