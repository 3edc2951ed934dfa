#pragma once

#include <cstdint>

namespace media {

// Keeps presented frames at least one refresh interval apart. No display
// shows more frames than its refresh rate, so a frame asked for sooner is
// held back until the interval is over (the window then shows the latest
// picture once) instead of costing the machine a picture nobody sees.
// Pure arithmetic on the tick counts it is given (media/Clock.h), which
// wrap after 49 days.
class FramePacer {
public:
    static constexpr std::uint32_t DEFAULT_REFRESH_HZ = 60;

    // The interval for a display refreshing `hz` times a second, rounded
    // up so that the rate is never exceeded; 60 Hz when `hz` is unknown
    // (0 or less).
    static std::uint32_t intervalForRefreshRate(int hz);

    // 0 turns pacing off: every frame is presented when asked for.
    void setInterval(std::uint32_t interval_ms) { interval_ms_ = interval_ms; }
    std::uint32_t interval() const { return interval_ms_; }

    // Milliseconds from `now_ms` until a frame may be presented; 0 when
    // one may be presented now.
    std::uint32_t delayAt(std::uint32_t now_ms) const;
    // A frame was presented at `now_ms`; returns the time since the one
    // before (UINT32_MAX for the first).
    std::uint32_t presented(std::uint32_t now_ms);

    // Frames presented so far, and the shortest time between two of them
    // (UINT32_MAX before the second).
    long frames() const { return frames_; }
    std::uint32_t shortestGap() const { return shortest_gap_ms_; }

private:
    std::uint32_t interval_ms_ = 0;
    std::uint32_t last_ms_ = 0;
    long frames_ = 0;
    std::uint32_t shortest_gap_ms_ = UINT32_MAX;
};

}  // namespace media
