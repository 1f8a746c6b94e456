#pragma once

#include <cstdint>

// Waits milliseconds x 60 / 1000 ticks of 1/60 second (the division truncating):
// 50 ms wait 3 ticks, anything below 17 ms returns at once.
void SleepMilliseconds(uint64_t milliseconds);

// Sleeps until the thread library's clock has advanced by that many milliseconds.
void SleepFor(uint32_t milliseconds);

// Milliseconds since the first call in the process (which returns 0), from a
// monotonic clock: never decreases, whatever happens to the wall clock.
uint64_t GetMillisecondClock();
