#include "media/AudioDevice.h"

#include "media/SoundMixer.h"
#include "platform/Devices.h"

#include <SDL.h>
#include <SDL_mixer.h>

namespace media {

static_assert(AudioDevice::FORMAT_S16LSB == AUDIO_S16LSB, "sample format follows SDL's");
static_assert(AudioDevice::MIXING_CHANNELS == SoundMixer::CHANNELS, "the mixer uses every channel");

bool AudioDevice::open(int frequency, int format, int channels)
{
    close();
    // A missing card is reported below in one message, not in the sound
    // library's dozen lines.
    platform::silenceSoundLibraryDiagnostics();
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
    // Decoders load on first use otherwise, which would delay the first
    // piece of music; a missing one only means that format is not read.
    Mix_Init(MIX_INIT_OGG | MIX_INIT_MP3 | MIX_INIT_MID | MIX_INIT_FLAC | MIX_INIT_OPUS);
    Mix_AllocateChannels(MIXING_CHANNELS);
    // Runs on the audio thread: it only posts the event, the main thread
    // decides what the end of the channel means.
    Mix_ChannelFinished(SoundMixer::channelFinished);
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
