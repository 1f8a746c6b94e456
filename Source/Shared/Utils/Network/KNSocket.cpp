/*
 * Manages the life of one descriptor and waits for several sockets at once. A descriptor of -1
 * means closed; Create, Close and the destructor test for it, so a repeated Create or Close has no
 * further effect. Select translates its flags into poll events, waits until a deadline, and
 * translates the answers back into one byte per socket.
 */
#include "Utils/Network/KNSocket.h"

#include "Utils/Network/KNException.h"

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {
const int kMillisecondsPerSecond = 1000;
// poll takes an int of milliseconds.
const int kLongestWaitSeconds = INT_MAX / kMillisecondsPerSecond;
} // namespace

KNSocket::KNSocket(int family, int type, int protocol) :
    m_Family(family),
    m_Type(type),
    m_Protocol(protocol),
    m_Descriptor(-1)
{
    // During construction an override in a derived class would not run; the qualified name makes
    // that visible.
    KNSocket::Create();
}

KNSocket::~KNSocket()
{
    if (m_Descriptor >= 0)
        ::close(m_Descriptor);
}

void KNSocket::Create()
{
    if (m_Descriptor >= 0)
        return;
    // Setting close-on-exec in the same call leaves no moment in which another thread's fork and
    // exec could pass the descriptor on. m_Type itself is kept as given, so comparisons with
    // SOCK_STREAM still work.
    const int descriptor = ::socket(m_Family, m_Type | SOCK_CLOEXEC, m_Protocol);
    if (descriptor < 0)
        KN_THROW("socket", errno);
    m_Descriptor = descriptor;
}

void KNSocket::Close()
{
    if (m_Descriptor >= 0)
        ::close(m_Descriptor);
    // Lets Create open a new descriptor, and stops the destructor from closing a number the system
    // may have given to something else.
    m_Descriptor = -1;
}

void KNSocket::SetOption(int option, int32_t value)
{
    if (::setsockopt(m_Descriptor, SOL_SOCKET, option, &value, sizeof(value)) != 0)
        KN_THROW("setsockopt", errno);
}

bool KNSocket::ReadPendingError(int& pendingError) const
{
    pendingError = 0;
    socklen_t size = sizeof(pendingError);
    return ::getsockopt(m_Descriptor, SOL_SOCKET, SO_ERROR, &pendingError, &size) == 0;
}

bool KNSocket::Select(int flags, int count, KNSocket* const* sockets, unsigned char* results, int timeoutSeconds)
{
    // Without sockets the call just sleeps for the time-out and returns false.
    if (count <= 0 || sockets == nullptr)
        count = 0;

    if (count > 0 && sockets[0] != nullptr && sockets[0]->IsOpen())
    {
        int pending = 0;
        if (!sockets[0]->ReadPendingError(pending))
            std::fprintf(stderr, "error getting error\n");
        else if (pending != 0)
            std::fprintf(stderr, "Error: %d\n", pending);
    }

    // poll instead of select: no limit on descriptor numbers.
    short events = 0;
    if (flags & SELECT_READ)
        events |= POLLIN;
    if (flags & SELECT_WRITE)
        events |= POLLOUT;
    if (flags & SELECT_EXCEPTION)
        events |= POLLPRI;

    std::vector<pollfd> entries(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
    {
        const KNSocket* socket = sockets[i];
        // Checked before the wait, because poll would silently skip the -1 of a closed socket just
        // as it skips a null entry.
        if (socket != nullptr && !socket->IsOpen())
            KN_THROW("select", EBADF);                                 // what select does with a closed descriptor
        entries[i].fd = socket != nullptr ? socket->m_Descriptor : -1; // poll skips -1
        entries[i].events = events;
        entries[i].revents = 0;
    }

    if (timeoutSeconds < 0)
        timeoutSeconds = 0;
    if (timeoutSeconds > kLongestWaitSeconds)
        timeoutSeconds = kLongestWaitSeconds;
    // A fixed deadline lets an interrupted wait resume with what is left: a 10 second wait broken
    // after 4 goes on for about 6. The steady clock ignores changes of the system time.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    int ready = 0;
    for (;;)
    {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        // A deadline already reached gives 0, so poll still looks at the sockets once.
        const int waitMs = left.count() > 0 ? static_cast<int>(left.count()) : 0;
        ready = ::poll(entries.data(), entries.size(), waitMs);
        if (ready >= 0)
            break;
        if (errno != EINTR) // a signal only shortens the wait: wait on for the rest
            KN_THROW("select", errno);
    }

    bool any = false;
    for (int i = 0; i < count; ++i)
    {
        const short revents = entries[i].revents;
        if (revents & POLLNVAL)
            KN_THROW("select", EBADF);
        // One value per socket, tried in the order read, write, exception: a socket that is both
        // readable and writable reports only SELECT_READ when both were asked for.
        unsigned char result = 0;
        // As with select, an error or a hang-up makes a socket readable and writable.
        if ((flags & SELECT_READ) && (revents & (POLLIN | POLLHUP | POLLERR)))
            result = SELECT_READ;
        else if ((flags & SELECT_WRITE) && (revents & (POLLOUT | POLLHUP | POLLERR)))
            result = SELECT_WRITE;
        else if ((flags & SELECT_EXCEPTION) && (revents & POLLPRI))
            result = SELECT_EXCEPTION;
        if (results != nullptr)
            results[i] = result;
        if (result != 0)
            any = true;
    }
    return any;
}
