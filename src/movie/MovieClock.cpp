/*
 * Derives the movie position, at each call, from either the start time or the last audio pull. The
 * other methods only record what position needs.
 */
#include "movie/MovieClock.h"

#include <algorithm>

namespace movie {

void MovieClock::start(int64_t now_us)
{
    started_ = true;
    start_us_ = now_us;
}

void MovieClock::audioPulled(int64_t now_us, int64_t from_us, int64_t span_us, bool free_run)
{
    pulled_ = true;
    pull_at_us_ = now_us;
    pull_from_us_ = from_us;
    pull_span_us_ = std::max<int64_t>(span_us, 0);
    free_run_ = free_run;
}

void MovieClock::runWithoutSound(int64_t now_us)
{
    // The new free run starts at the current position plus latency, because position subtracts the
    // latency again, so the position goes on without a jump.
    audioPulled(now_us, position(now_us) + latency_us_, 0, true);
}

int64_t MovieClock::position(int64_t now_us) const
{
    if (!started_) return 0;
    if (!audio_) return std::max<int64_t>(now_us - start_us_, 0);
    if (!pulled_) return 0;
    int64_t since_pull = std::max<int64_t>(now_us - pull_at_us_, 0);
    // Example: a 20 ms pull from 1000 ms with 30 ms latency, read later, gives at most 990 ms.
    if (!free_run_) since_pull = std::min(since_pull, pull_span_us_);
    return std::max<int64_t>(pull_from_us_ + since_pull - latency_us_, 0);
}

}  // namespace movie
