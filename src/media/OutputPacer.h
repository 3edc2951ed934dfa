#pragma once

#include <chrono>

namespace media {

// Keeps a sound device that has nowhere to play from taking sound faster
// than it would be heard. SDL's dummy driver (the one of headless runs)
// mixes a buffer and then sleeps the buffer's length cut to whole
// milliseconds: 512 frames at 44.1 kHz last 11.6 ms but it sleeps 11, so
// left alone it takes sound about 5 % fast. Sounds would then end early,
// and a movie, whose clock is the sound it hands the device, would end
// before its length had passed. Real cards keep their own time and are
// never paced.
//
// mixed() runs on the audio thread right after each mix and says how long
// to wait before handing the buffer back: long enough that, with the
// device's own sleep after it, the next mix comes no sooner than a
// buffer's length after this one was due, so the sound taken never runs
// ahead of the time since the first mix by more than the buffer the
// device is taken to hold. A mix late by more than a buffer (a busy
// machine) starts the schedule afresh: a stall is not made up by a burst
// of fast mixes. SDL-free.
class OutputPacer {
public:
    using Clock = std::chrono::steady_clock;

    // frame_bytes: the size of one frame (all channels) in the device's
    // format; device_sleep: what the device sleeps after each buffer.
    OutputPacer(int frequency, int frame_bytes, Clock::duration device_sleep)
        : frequency_(frequency), frame_bytes_(frame_bytes), device_sleep_(device_sleep)
    {
    }

    // After a mix of `bytes` that ended at `now`: how long to wait.
    Clock::duration mixed(int bytes, Clock::time_point now);

private:
    int frequency_;
    int frame_bytes_;
    Clock::duration device_sleep_;
    bool started_ = false;
    Clock::time_point due_{};  // when the next mix is due
};

}  // namespace media
