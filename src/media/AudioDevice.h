#pragma once

#include "common/StringUtil.h"

namespace media {

// The mixer's audio device. Opening asks for a format and records what the
// device granted; the mixing channels and the channel-finished event are
// set up with it.
class AudioDevice {
public:
    // Sample formats the engine asks for (SDL's values).
    static constexpr int FORMAT_S16LSB = 0x8010;
    // (Not MIX_CHANNELS: SDL_mixer.h defines that name as a macro of 8.)
    static constexpr int MIXING_CHANNELS = 55;
    static constexpr int BUFFER_SAMPLES = 4096;

    AudioDevice() = default;
    ~AudioDevice() { close(); }
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

    // Opens the device. False on failure; error() then holds the layer's
    // reason and the device stays closed.
    bool open(int frequency, int format, int channels);
    void close();

    bool isOpen() const { return open_; }
    const CBString& error() const { return error_; }
    int frequency() const { return frequency_; }
    int format() const { return format_; }
    int channels() const { return channels_; }

private:
    bool open_ = false;
    CBString error_;
    int frequency_ = 0;
    int format_ = 0;
    int channels_ = 0;
};

}  // namespace media
