#pragma once

// Runs an action on a thread of its own every intervalMs until it is stopped or
// destroyed, so that no way out of a test leaves the thread running: a flood, a
// client that answers its polls.

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

namespace TestSupport {

class Repeating
{
public:
    Repeating(int intervalMs, std::function<void()> action) :
        m_Thread([this, intervalMs, action] {
            std::chrono::steady_clock::time_point next = std::chrono::steady_clock::now();
            while (!m_Stop)
            {
                action();
                next += std::chrono::milliseconds(intervalMs);
                std::this_thread::sleep_until(next);
            }
        })
    {
    }
    ~Repeating() { Stop(); }
    Repeating(const Repeating&) = delete;
    Repeating& operator=(const Repeating&) = delete;

    void Stop()
    {
        m_Stop = true;
        if (m_Thread.joinable())
            m_Thread.join();
    }

private:
    std::atomic<bool> m_Stop{false};
    std::thread m_Thread; // last: it starts once the flag stands
};

} // namespace TestSupport
