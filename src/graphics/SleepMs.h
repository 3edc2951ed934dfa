#pragma once

#include <chrono>
#include <thread>

// The millisecond sleep of the in-use wait. The standard library's sleep is
// the portable form of the host's millisecond sleep.
inline void sleepMilliseconds(int delay_ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(delay_ms));
}
