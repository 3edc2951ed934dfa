#include "media/OutputPacer.h"

namespace media {

OutputPacer::Clock::duration OutputPacer::mixed(int bytes, Clock::time_point now)
{
    if (frequency_ <= 0 || frame_bytes_ <= 0 || bytes <= 0) return Clock::duration::zero();
    const auto length = std::chrono::duration_cast<Clock::duration>(
        std::chrono::nanoseconds(int64_t(bytes / frame_bytes_) * 1000000000 / frequency_));
    // This mix was due at due_; small delays are caught up with, a long
    // one sets the schedule anew.
    if (!started_ || now > due_ + length) due_ = now;
    started_ = true;
    due_ += length;
    const Clock::time_point release = due_ - device_sleep_;
    return release > now ? release - now : Clock::duration::zero();
}

}  // namespace media
