/*
 * delayAt reads the last presentation time and the frame count to hold frames back. presented
 * updates both of them and the shortest gap.
 */
#include "media/FramePacer.h"

namespace media {

std::uint32_t FramePacer::intervalForRefreshRate(int hz)
{
    const std::uint32_t rate = hz > 0 ? std::uint32_t(hz) : DEFAULT_REFRESH_HZ;
    // Rounds up: 60 Hz gives (1000+59)/60 = 17 ms, which is about 58.8 frames a second and never
    // above 60.
    return (1000 + rate - 1) / rate;
}

std::uint32_t FramePacer::delayAt(std::uint32_t now_ms) const
{
    if (interval_ms_ == 0 || frames_ == 0) return 0;
    // Unsigned differences stay right across the wrap of the tick count.
    const std::uint32_t since = now_ms - last_ms_;
    return since >= interval_ms_ ? 0 : interval_ms_ - since;
}

std::uint32_t FramePacer::presented(std::uint32_t now_ms)
{
    std::uint32_t gap = UINT32_MAX;
    if (frames_ > 0) {
        gap = now_ms - last_ms_;
        if (gap < shortest_gap_ms_) shortest_gap_ms_ = gap;
    }
    last_ms_ = now_ms;
    ++frames_;
    return gap;
}

}  // namespace media
