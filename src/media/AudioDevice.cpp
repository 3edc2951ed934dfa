#include "media/AudioDevice.h"

#include "media/OutputPacer.h"
#include "media/SoundMixer.h"
#include "platform/Devices.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <chrono>
#include <cstring>

namespace media {

namespace {

// The mixer has one device, shared by every AudioDevice that opens it (it
// counts the opens), and so is its pacing: set up by the open that starts
// the device, dropped by the close that ends it. Not a static object: a
// device still open at exit is closed by the layer's exit hook, and its
// audio thread may use the pacer until then.
OutputPacer* silent_pacer = nullptr;

}  // namespace

static_assert(AudioDevice::FORMAT_S16LSB == AUDIO_S16LSB, "sample format follows SDL's");
static_assert(AudioDevice::MIXING_CHANNELS == SoundMixer::CHANNELS, "the mixer uses every channel");

int AudioDevice::bufferSamplesFor(const char* driver)
{
    return driver && std::strcmp(driver, "dummy") == 0 ? SILENT_BUFFER_SAMPLES : BUFFER_SAMPLES;
}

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
    const char* driver = SDL_GetCurrentAudioDriver();
    const int samples = bufferSamplesFor(driver);
    if (Mix_OpenAudio(frequency, static_cast<Uint16>(format), channels, samples) < 0) {
        error_ = Mix_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    Uint16 granted_format = 0;
    const int opens = Mix_QuerySpec(&frequency_, &granted_format, &channels_);
    format_ = granted_format;
    buffer_samples_ = samples;
    if (opens == 1) {
        OutputPacer* pacer = nullptr;
        if (samples == SILENT_BUFFER_SAMPLES && frequency_ > 0) {
            // The dummy driver sleeps a buffer's length in whole
            // milliseconds after each mix (SDL's rule for a device with
            // nowhere to write).
            const int frame_bytes = channels_ * (SDL_AUDIO_BITSIZE(granted_format) / 8);
            pacer = new OutputPacer(frequency_, frame_bytes, std::chrono::milliseconds(samples * 1000 / frequency_));
        }
        // A device the mixer reopened by itself may have left its pacer:
        // it is replaced under the audio lock before it goes.
        paceOutput(pacer);
        delete silent_pacer;
        silent_pacer = pacer;
    }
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
    if (Mix_QuerySpec(nullptr, nullptr, nullptr) == 0 && silent_pacer) {
        paceOutput(nullptr);
        delete silent_pacer;
        silent_pacer = nullptr;
    }
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    open_ = false;
}

}  // namespace media
