// The pacing of a device that has nowhere to play, on a simulated dummy
// driver: it mixes, waits what the pacer says, then sleeps its buffer's
// length cut to whole milliseconds (and a little more when the machine is
// busy). Time is simulated; nothing sleeps.

#include "media/OutputPacer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <vector>

namespace {

using Clock = media::OutputPacer::Clock;
using std::chrono::microseconds;
using std::chrono::milliseconds;

constexpr int RATE = 44100;
constexpr int FRAME_BYTES = 4;  // 16-bit stereo
constexpr int FRAMES = 512;
const Clock::duration BUFFER = std::chrono::nanoseconds(int64_t(FRAMES) * 1000000000 / RATE);  // 11.6 ms

// The times of `mixes` mixes; `extra(k)` is what the device oversleeps
// after mix k.
std::vector<Clock::time_point> simulate(Clock::duration device_sleep, int mixes,
                                        const std::function<Clock::duration(int)>& extra)
{
    media::OutputPacer pacer(RATE, FRAME_BYTES, device_sleep);
    std::vector<Clock::time_point> times;
    Clock::time_point now{};
    for (int k = 0; k < mixes; ++k) {
        times.push_back(now);
        const Clock::duration wait = pacer.mixed(FRAMES * FRAME_BYTES, now);
        EXPECT_GE(wait.count(), 0) << k;
        now += wait + device_sleep + extra(k);
    }
    return times;
}

TEST(OutputPacer, SoundIsNeverTakenFasterThanItPlaysNorSlowerOnAverage)
{
    const struct {
        const char* name;
        Clock::duration device_sleep;
        std::function<Clock::duration(int)> extra;
        bool keeps_pace;  // no stall: the mixes keep up with real time
    } cases[] = {
        {"the dummy driver's 11 ms", milliseconds(11), [](int) { return microseconds(60); }, true},
        {"jittery wake-ups", milliseconds(11), [](int k) { return microseconds(k % 7 == 0 ? 900 : 20); }, true},
        {"no sleep at all", Clock::duration::zero(), [](int) { return Clock::duration::zero(); }, true},
        {"a 200 ms stall", milliseconds(11), [](int k) { return k == 300 ? milliseconds(200) : microseconds(60); },
         false},
    };
    constexpr int MIXES = 1000;
    for (const auto& c : cases) {
        const std::vector<Clock::time_point> times = simulate(c.device_sleep, MIXES, c.extra);
        // Over any stretch, the sound taken is at most one buffer (the
        // one the device is taken to hold) ahead of the time that passed.
        bool ahead = false;
        for (int j = 0; j < MIXES && !ahead; ++j)
            for (int k = j + 1; k < MIXES && !ahead; ++k)
                if (times[size_t(k)] - times[size_t(j)] < (k - j - 1) * BUFFER) {
                    ADD_FAILURE() << c.name << ": mix " << k << " is ahead of mix " << j;
                    ahead = true;
                }
        if (c.keeps_pace) {
            // ...and it keeps up: 1000 buffers take their length, give or
            // take a buffer.
            const Clock::duration took = times.back() - times.front();
            EXPECT_GE(took, (MIXES - 2) * BUFFER) << c.name;
            EXPECT_LE(took, MIXES * BUFFER) << c.name;
        }
    }
}

TEST(OutputPacer, ALongStallIsNotMadeUpByABurst)
{
    const std::vector<Clock::time_point> times =
        simulate(milliseconds(11), 400, [](int k) { return k == 100 ? milliseconds(500) : microseconds(60); });
    // After the stall the mixes go on a buffer apart, as before it.
    for (size_t k = 102; k < times.size(); ++k) EXPECT_GE(times[k] - times[k - 1], BUFFER - microseconds(1)) << k;
}

}  // namespace
