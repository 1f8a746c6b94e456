#include "ChildProcess.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <exception>
#include <poll.h>
#include <stdexcept>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace Bench {

namespace {
// A killed child is reaped within this time, or left to init.
const int kReapWaitMs = 5000;
const int kReapLookMs = 10;

using Clock = std::chrono::steady_clock;

int RemainingMs(Clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}
} // namespace

ChildProcess::ChildProcess(const std::function<void(int channel)>& body)
{
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
        throw std::runtime_error(std::string("socketpair: ") + std::strerror(errno));
    // Buffered output would otherwise be written twice, once by each process.
    std::fflush(nullptr);
    m_Pid = ::fork();
    if (m_Pid < 0)
    {
        ::close(ends[0]);
        ::close(ends[1]);
        throw std::runtime_error(std::string("fork: ") + std::strerror(errno));
    }
    if (m_Pid == 0)
    {
        // A benchmark stopped half-way must not leave its loops running.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        ::close(ends[0]);
        int code = 0;
        try
        {
            body(ends[1]);
        }
        catch (const std::exception& e)
        {
            std::fprintf(stderr, "bench: %s\n", e.what());
            code = 1;
        }
        std::fflush(nullptr);
        ::_exit(code);
    }
    ::close(ends[1]);
    m_Channel = ends[0];
}

ChildProcess::~ChildProcess()
{
    if (!m_Reaped)
    {
        ::kill(m_Pid, SIGKILL);
        Wait(kReapWaitMs);
    }
    ::close(m_Channel);
}

bool ChildProcess::Wait(int milliseconds)
{
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(milliseconds);
    for (;;)
    {
        int status = 0;
        const pid_t done = ::waitpid(m_Pid, &status, WNOHANG);
        if (done == m_Pid || (done < 0 && errno == ECHILD))
        {
            m_Reaped = true;
            return done == m_Pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
        }
        if (RemainingMs(deadline) == 0)
            return false;
        ::usleep(kReapLookMs * 1000);
    }
}

bool WriteAll(int fd, const void* bytes, size_t length)
{
    const char* next = static_cast<const char*>(bytes);
    while (length > 0)
    {
        const ssize_t written = ::send(fd, next, length, MSG_NOSIGNAL);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        next += written;
        length -= static_cast<size_t>(written);
    }
    return true;
}

bool ReadAll(int fd, void* bytes, size_t length, int milliseconds)
{
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(milliseconds);
    char* next = static_cast<char*>(bytes);
    while (length > 0)
    {
        pollfd entry = {fd, POLLIN, 0};
        const int ready = ::poll(&entry, 1, milliseconds < 0 ? -1 : RemainingMs(deadline));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return false;
        const ssize_t got = ::recv(fd, next, length, 0);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        next += got;
        length -= static_cast<size_t>(got);
    }
    return true;
}

} // namespace Bench
