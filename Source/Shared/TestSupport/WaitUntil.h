#pragma once

// A bounded wait on a condition for tests: it looks every few milliseconds and
// ends as soon as the condition holds.

#include <chrono>
#include <thread>

namespace TestSupport {

// How often the condition is looked at.
constexpr int kWaitUntilIntervalMs = 20;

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
