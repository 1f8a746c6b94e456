#pragma once

// A bounded wait on a condition for tests: it looks every few milliseconds and
// ends as soon as the condition holds. And the one scale of such bounds for the
// build they run in.

#include <chrono>
#include <thread>

namespace TestSupport {

// How often the condition is looked at.
constexpr int kWaitUntilIntervalMs = 20;

// How many times longer the code under test takes in this build than in the optimised
// one: the sanitizer build is unoptimised and checks every access (CTest's time-outs
// scale by the same factor, QV_SANITIZER_SLOWNESS in cmake/QvTesting.cmake).
#if defined(__SANITIZE_ADDRESS__)
constexpr int kBuildSlowness = 4;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr int kBuildSlowness = 4;
#else
constexpr int kBuildSlowness = 1;
#endif
#else
constexpr int kBuildSlowness = 1;
#endif

// A bound sized for the optimised build, scaled for this one. For waits that end as
// soon as the awaited thing happens; never for a wait that shows nothing happened.
constexpr int ScaledForBuild(int timeoutMs)
{
    return timeoutMs * kBuildSlowness;
}

// True as soon as done() is true; false when timeoutMs passed first.
template <typename Condition>
bool WaitUntil(Condition done, int timeoutMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;)
    {
        if (done())
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(kWaitUntilIntervalMs));
    }
}

} // namespace TestSupport
