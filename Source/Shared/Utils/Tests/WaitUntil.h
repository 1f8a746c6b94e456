#pragma once

#include <chrono>
#include <thread>

// Polls until another thread makes the condition true; false when it never does
// within the bound, so a broken test fails instead of hanging.
template <typename Condition>
bool WaitUntil(Condition condition)
{
    const int kWaitSeconds = 10;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kWaitSeconds);
    while (!condition())
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}
