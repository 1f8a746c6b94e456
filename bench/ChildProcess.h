#pragma once

// A part of the benchmark run in a process of its own, so that the server, the
// raw loops and the clients that load them never share a CPU's time slice.

#include <cstddef>
#include <functional>
#include <sys/types.h>

namespace Bench {

// Forks; the child runs the body with its end of a stream socket pair and then
// ends without running this process's destructors or exit handlers: with 0, or
// with 1 and the reason on standard error when the body threw. The parent's end
// is Channel(). A child still running on destruction is killed and reaped.
class ChildProcess
{
public:
    explicit ChildProcess(const std::function<void(int channel)>& body);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t Pid() const { return m_Pid; }
    int Channel() const { return m_Channel; }
    // Waits up to the milliseconds for the child to end by itself: true when it
    // ended with exit code 0.
    bool Wait(int milliseconds);

private:
    pid_t m_Pid = -1;
    int m_Channel = -1;
    bool m_Reaped = false;
};

// Whole blocks over a channel. Reads wait up to the milliseconds (-1: for ever);
// both are false when the peer closed, the wait ran out or the call failed.
bool WriteAll(int fd, const void* bytes, size_t length);
bool ReadAll(int fd, void* bytes, size_t length, int milliseconds);

template <typename Plain>
bool WriteValue(int fd, const Plain& value)
{
    return WriteAll(fd, &value, sizeof(value));
}

template <typename Plain>
bool ReadValue(int fd, Plain& value, int milliseconds)
{
    return ReadAll(fd, &value, sizeof(value), milliseconds);
}

} // namespace Bench
