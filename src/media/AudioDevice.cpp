#include "media/AudioDevice.h"

#include "media/MediaEvents.h"

#include <SDL.h>
#include <SDL_mixer.h>

namespace media {

static_assert(AudioDevice::FORMAT_S16LSB == AUDIO_S16LSB, "sample format follows SDL's");

namespace {

// Runs on the audio thread: it only posts the event, the main thread
// decides what the end of the channel means.
void channelFinished(int channel) { pushUserEvent(CHANNEL_END_EVENT, channel); }

}  // namespace

bool AudioDevice::open(int frequency, int format, int channels)
{
    close();
    // The sound card is optional: its subsystem starts here, so that a
    // missing or unusable audio driver only silences the game.
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error_ = SDL_GetError();
        return false;
    }
    if (Mix_OpenAudio(frequency, static_cast<Uint16>(format), channels, BUFFER_SAMPLES) < 0) {
        error_ = Mix_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    Uint16 granted_format = 0;
    Mix_QuerySpec(&frequency_, &granted_format, &channels_);
    format_ = granted_format;
    Mix_AllocateChannels(MIX_CHANNELS);
    Mix_ChannelFinished(channelFinished);
    open_ = true;
    error_.clear();
    return true;
}

void AudioDevice::close()
{
    if (!open_) return;
    Mix_ChannelFinished(nullptr);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    open_ = false;
}

}  // namespace media
