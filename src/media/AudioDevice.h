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
    // The dummy driver of headless runs plays nowhere, and a run cannot
    // end before its device has closed: SDL's audio thread finishes the
    // sleep of the buffer in hand and then sleeps two buffers more "to
    // drain", close to 0.3 s with 4096 frames. With 512 (11.6 ms at
    // 44.1 kHz) closing takes at most about 35 ms. Real cards keep the
    // long buffer that plays without gaps.
    static constexpr int SILENT_BUFFER_SAMPLES = 512;
    // The buffer asked of the named audio driver.
    static int bufferSamplesFor(const char* driver);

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
    // Frames per mix, as asked of the driver.
    int bufferSamples() const { return buffer_samples_; }

private:
    bool open_ = false;
    CBString error_;
    int frequency_ = 0;
    int format_ = 0;
    int channels_ = 0;
    int buffer_samples_ = 0;
};

}  // namespace media
