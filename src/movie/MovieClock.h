#pragma once

#include <cstdint>

namespace movie {

// Where the movie is, in microseconds from its start. Not thread-safe: the
// player keeps it under its lock.
//
// With sound the sound is the master. Each pull tells where the samples it
// delivered start and how long they last; between pulls the position
// moves on with the caller's clock but never past what was delivered, so
// the picture waits while the decoder catches up with the sound. Once the
// sound has ended, or is missing for longer than the pictures can wait,
// the position runs on freely. Without sound the position is the caller's
// clock since start.
class MovieClock {
public:
    void start(int64_t now_us);
    bool started() const { return started_; }
    void followAudio(bool on) { audio_ = on; }

    // A pull at now_us delivered span_us of sound starting at from_us (in
    // movie time as handed to the device). free_run: no sound follows it
    // for now, the position runs on past its end.
    void audioPulled(int64_t now_us, int64_t from_us, int64_t span_us, bool free_run);
    // The sound is missing: run on freely from where the position is now.
    void runWithoutSound(int64_t now_us);

    // How long the device takes to make a pulled sample heard.
    void setLatency(int64_t latency_us) { latency_us_ = latency_us < 0 ? 0 : latency_us; }
    int64_t position(int64_t now_us) const;

private:
    bool started_ = false;
    bool audio_ = false;
    int64_t start_us_ = 0;
    int64_t latency_us_ = 0;
    // The last pull.
    bool pulled_ = false;
    int64_t pull_at_us_ = 0;
    int64_t pull_from_us_ = 0;
    int64_t pull_span_us_ = 0;
    bool free_run_ = false;
};

}  // namespace movie
