#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "common/StringUtil.h"
#include "graphics/Surface.h"
#include "movie/MovieSource.h"

namespace movie {

// The opened audio device, in the media layer's numbering of sample
// formats (bits 0-7 the sample size, 0x100 float, 0x1000 big-endian,
// 0x8000 signed: 0x8010 is signed 16-bit little-endian).
struct AudioFormat {
    int frequency = 0;  // samples per second; 0 = no device
    int format = 0;
    int channels = 0;

    bool isOpen() const { return frequency > 0 && channels > 0; }
};

// Microseconds on a clock that never goes back. Called from the main, the
// decoding and the audio thread, so it must be safe to call from any.
using MonotonicClock = std::function<int64_t()>;
int64_t steadyClockUs();

struct MovieOptions {
    // The logical screen. Every frame is this size: the picture scaled with
    // its aspect kept and centred, the bars opaque black.
    int screen_width_px = 640;
    int screen_height_px = 480;
    // The device the sound goes to; never reopened for a movie. Closed (or
    // a format that cannot be written) plays the movie silent on `clock`.
    AudioFormat audio;
    // How long after a pull the first pulled sample is heard (for a real
    // device, about one buffer). The picture follows what is heard.
    int64_t output_latency_us = 0;
    MonotonicClock clock = steadyClockUs;
};

// One picture ready to show: the whole logical screen in ARGB.
struct MovieFrame {
    int64_t time_us = 0;  // movie time at which it is due
    int width_px = 0;
    int height_px = 0;
    std::vector<uint32_t> pixels;  // pitch = width_px

    SurfaceView view() { return SurfaceView{pixels.data(), width_px, height_px, width_px}; }
};

// Plays one movie. A worker thread demuxes and decodes into small bounded
// queues (pictures already scaled and converted, sound already resampled
// to the device's format); the main thread takes the picture that is due
// and draws it; the audio thread pulls the sound through fill().
//
// Time: with sound, the samples pulled are the master clock and the
// pictures follow them; without, the caller's clock since start(). A
// picture whose successor is already due is dropped, never shown late.
//
// Threads: open, start, frameDue, currentFrame, nextFrameDelayUs,
// waitForDecoder, finished, positionUs and stop belong to one thread (the
// main thread). fill belongs to the audio thread. setVolume and the
// counters may be called from any. The worker touches nothing outside the
// player. Unhook fill from the mixer before the player is destroyed.
class MoviePlayer {
public:
    // Opens the movie and starts decoding its first pictures. Null when it
    // has no stream that can be decoded; error then holds the one line to
    // print (without its line feed).
    static std::unique_ptr<MoviePlayer> open(MovieSource source, MovieOptions options, CBString& error);
    ~MoviePlayer();
    MoviePlayer(const MoviePlayer&) = delete;
    MoviePlayer& operator=(const MoviePlayer&) = delete;

    // Starts the movie clock; fill delivers sound from now on.
    void start();
    // Ends decoding and joins the worker; safe from any state and twice.
    void stop();

    // The picture to show now, or null when the one shown last still
    // holds. Valid until the next call of frameDue or stop.
    const MovieFrame* frameDue();
    // The picture last returned by frameDue (null before the first).
    const MovieFrame* currentFrame() const;
    // Microseconds until the next decoded picture is due; -1 when none is
    // decoded yet.
    int64_t nextFrameDelayUs() const;
    // Blocks until the worker has filled its queues or ended, at most
    // timeout_ms. False on time-out. Before start(), this prebuffers.
    bool waitForDecoder(int timeout_ms);
    // True once started and every picture and sample has been delivered
    // and the last picture's time has run out.
    bool finished() const;
    // The movie clock in microseconds.
    int64_t positionUs() const;

    // The rectangle of the screen the picture covers (the rest is bars).
    Rect pictureRect() const;
    bool hasVideo() const;
    // True when the movie's sound goes to the device (and so is the clock).
    bool hasAudio() const;
    uint64_t framesShown() const;
    uint64_t framesDropped() const;

    // Music volume 0..100; the samples are scaled by volume x 128 / 100
    // over 128, as the mixer scales its channels.
    void setVolume(int volume);
    // Mixes the next `len` bytes of sound into `stream` (which holds the
    // device's silence or other sound) in the device's format.
    void fill(uint8_t* stream, int len);
    // fill in the shape of the mixer's music hook; `player` is the player.
    static void mixHook(void* player, uint8_t* stream, int len);

    struct Impl;

private:
    explicit MoviePlayer(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace movie
