#include "media/MediaSystem.h"

#include "media/Clock.h"
#include "platform/Devices.h"

#include <SDL.h>

#include <cstdlib>
#include <string>

namespace media {

namespace {

// Audio is left to the audio device: a game without a sound card still runs.
constexpr Uint32 SUBSYSTEMS = SDL_INIT_TIMER | SDL_INIT_VIDEO | SDL_INIT_EVENTS;

// Whatever path leaves the program, the display and the sound card are
// given back: the layer is shut down from the C run-time's exit hooks.
void SDL_Quit_Wrapper() { SDL_Quit(); }

// The display servers the environment names, and no others. Left to
// itself, SDL goes on from a display it cannot open to Wayland, whose
// library complains on standard error, and then to drawing into memory:
// a game nobody can see, waiting for clicks that cannot come.
void chooseVideoDrivers()
{
    if (SDL_GetHint(SDL_HINT_VIDEODRIVER) != nullptr) return;  // chosen by the player or for headless runs
    const platform::DisplayNames names = platform::namedDisplays();
    std::string drivers;
    if (names.x11) drivers = "x11";
    if (names.wayland) drivers += drivers.empty() ? "wayland" : ",wayland";
    if (!drivers.empty()) SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
}

}  // namespace

bool displayAvailable()
{
    if (SDL_GetHint(SDL_HINT_VIDEODRIVER) != nullptr) return true;
    const platform::DisplayNames names = platform::namedDisplays();
    return !names.named_by_environment || names.x11 || names.wayland;
}

MediaSystem::MediaSystem()
{
    chooseVideoDrivers();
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
