#pragma once

#include <cstdint>

namespace media {

// A one-shot timer's callback. It runs on the media layer's timer thread
// (or, under a test's virtual clock, on the thread that waits for events),
// so it may only post events (pushUserEvent) and touch atomics. Returning
// 0 ends the timer; a positive value re-arms it after that many ms.
using TimerCallback = std::uint32_t (*)(std::uint32_t interval, void* param);

// Both go to the clock in force (media/Clock.h).
// Arms a timer; 0 when it could not be added.
int addTimer(std::uint32_t interval, TimerCallback callback, void* param);
// Cancels a pending timer. Harmless on a timer that has already fired.
void removeTimer(int id);

}  // namespace media
