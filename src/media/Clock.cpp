#include "media/Clock.h"

#include <atomic>

namespace media {

// The media layer's own clock on SDL's timers (MediaTimer.cpp).
Clock& realClock();

namespace {

// The seam itself: null means the real clock. Timer and audio threads never
// read it (they only post events), so swapping it on the main thread is safe.
std::atomic<Clock*> installed_clock{nullptr};

std::atomic<int> real_time_sources{0};

}  // namespace

Clock& currentClock()
{
    Clock* clock = installed_clock.load();
    return clock ? *clock : realClock();
}

ScopedClock::ScopedClock(Clock& clock) : previous_(installed_clock.exchange(&clock)) {}

ScopedClock::~ScopedClock() { installed_clock.store(previous_); }

void addRealTimeSource() { ++real_time_sources; }

void removeRealTimeSource()
{
    // Never below zero: an unmatched removal must not hide a later source.
    int count = real_time_sources.load();
    while (count > 0 && !real_time_sources.compare_exchange_weak(count, count - 1)) {
    }
}

int realTimeSources() { return real_time_sources.load(); }

}  // namespace media
