#pragma once

#include "common/StringUtil.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace media {

// The samples and the music of the open audio device (SDL_mixer). One
// lives beside the engine while the device is open. Samples are decoded
// from memory; music is streamed from bytes the mixer keeps alive for as
// long as it plays. The device is never reopened: the mixer resamples
// every source to the device's format, and reopening would halt every
// channel.
//
// Each sample and each piece of music carries a tag. The channel-finished
// and music-finished callbacks post CHANNEL_END_EVENT / STREAM_END_EVENT
// with the tag of what finished, so that an end that arrives after a new
// sample or piece was started is recognised as stale.
class SoundMixer {
public:
    static constexpr int CHANNELS = 55;
    using Bytes = std::vector<unsigned char>;

    SoundMixer() = default;
    // Halts every channel and the music and frees them.
    ~SoundMixer();
    SoundMixer(const SoundMixer&) = delete;
    SoundMixer& operator=(const SoundMixer&) = delete;

    // ---- Samples on channels 0..54 (other numbers are ignored) ----
    // Decodes `data` into a sample. False when the mixer cannot read it;
    // the channel is then left as it was. Otherwise the channel's old
    // sample is halted and freed and the new one waits to be started.
    bool loadSample(int channel, const unsigned char* data, size_t length);
    // Starts the channel's sample once, or looping for ever.
    void playChannel(int channel, bool loop);
    // Halts the channel and frees its sample.
    void freeChannel(int channel);
    bool hasSample(int channel) const;
    bool isChannelPlaying(int channel) const;
    // Volume 0..128 of the channel.
    void setChannelVolume(int channel, int mixer_volume);
    int channelVolume(int channel) const;
    // A CHANNEL_END_EVENT arrived: frees the channel's sample when `tag`
    // is the one it was posted for. True when it freed it.
    bool channelEnded(int channel, uint32_t tag);

    // ---- Music: one piece at a time ----
    // Streams the piece from `bytes` (Ogg, FLAC, Opus, MP3, MIDI; the kind
    // is read from the bytes). With `report_end`, its end posts
    // STREAM_END_EVENT. False when the mixer cannot play it; the old piece
    // has been stopped either way.
    bool playMusic(std::shared_ptr<const Bytes> bytes, bool loop, int mixer_volume, bool report_end);
    // Plays a file through an external player command (empty: the
    // mixer's own decoders).
    bool playMusicFile(const CBString& path, const CBString& command, bool loop, int mixer_volume);
    void stopMusic();
    bool musicLoaded() const { return music_ != nullptr; }
    bool musicPlaying() const;
    void setMusicVolume(int mixer_volume);
    // True when a STREAM_END_EVENT with `tag` belongs to the current piece.
    bool isCurrentMusic(uint32_t tag) const;

    // ---- The music hook: a movie's sound ----
    // While hooked, `hook(user, buffer, bytes)` runs on the audio thread for
    // every output buffer (device format, holding silence) in place of the
    // music; the channels are mixed on top. Stop the music first. Null
    // unhooks; once unhooking returns, the hook no longer runs, so `user`
    // may be destroyed.
    using MusicHook = void (*)(void* user, uint8_t* stream, int bytes);
    void hookMusic(MusicHook hook, void* user);
    bool musicHooked() const { return hooked_; }

    // The channel-finished callback that the audio device registers.
    static void channelFinished(int channel);

private:
    void* chunks_[CHANNELS] = {};  // Mix_Chunk*
    void* music_ = nullptr;        // Mix_Music*
    std::shared_ptr<const Bytes> music_bytes_;
    uint32_t music_tag_ = 0;
    bool hooked_ = false;
};

// Chooses the sound font for MIDI: SDL_SOUNDFONTS when it names an
// existing file, else the first of the fonts that Debian's packages
// install. Returns the path, empty when none was found.
CBString setupSoundFont();

// Whether any channel or music is playing: lets a clock that is not the
// real one know that real time must pass for a sound to end.
bool isSoundPlaying();

// Hands every mixed output buffer (device format) to `observer` on the
// audio thread; null removes it. For measurements.
using OutputObserver = void (*)(void* user, const unsigned char* stream, int bytes);
void observeOutput(OutputObserver observer, void* user);

class OutputPacer;
// Paces every mix with `pacer` on the audio thread (after the observer);
// null stops it. The pacer must outlive its use: the audio device sets it
// when the mixer's device starts on a driver that has nowhere to play, and
// clears it when that device has ended.
void paceOutput(OutputPacer* pacer);

}  // namespace media
