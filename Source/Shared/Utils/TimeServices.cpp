#include "Utils/TimeServices.h"

#include <chrono>
#include <ratio>
#include <thread>

namespace {
const uint64_t kTicksPerSecond = 60;
const uint64_t kMillisecondsPerSecond = 1000;
using Tick = std::chrono::duration<uint64_t, std::ratio<1, kTicksPerSecond>>;
} // namespace

void SleepMilliseconds(uint64_t milliseconds)
{
    // Split so that the multiplication cannot overflow for large waits.
    const uint64_t ticks = milliseconds / kMillisecondsPerSecond * kTicksPerSecond +
                           milliseconds % kMillisecondsPerSecond * kTicksPerSecond / kMillisecondsPerSecond;
    if (ticks == 0)
        return;
    std::this_thread::sleep_for(Tick(ticks));
}

void SleepFor(uint32_t milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

uint64_t GetMillisecondClock()
{
    // Initialised exactly once, also when several threads make the first call.
    static const std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    const auto elapsed = std::chrono::steady_clock::now() - start;
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}
