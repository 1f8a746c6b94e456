/*
 * Adds the IPv4 operations to the descriptor that the base class owns: binding, listening,
 * accepting, connecting and moving one packet. Failing system calls raise KNException, except in
 * Accept and the mode switches, which return false. Connect makes the descriptor non-blocking for
 * its timed wait and blocking again before it reports the outcome. Reading the socket's pending
 * error also clears it, so the place of each such read matters.
 */
#include "Utils/Network/KNIPSocket.h"

#include "Utils/Network/KNException.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
const int kMillisecondsPerSecond = 1000;
const int kLongestConnectWaitSeconds = 24 * 60 * 60;
} // namespace

KNIPSocket::KNIPSocket(int type, int protocol, const KNIPAddr* bindAddress) : KNSocket(AF_INET, type, protocol)
{
    if (bindAddress == nullptr)
        return;
    try
    {
        Bind(*bindAddress);
    }
    catch (...)
    {
        // The base destructor still runs when this constructor throws. Close leaves -1 behind, so
        // the descriptor is not closed twice.
        Close();
        throw;
    }
}

void KNIPSocket::Bind(const KNIPAddr& address)
{
    if (m_Type == SOCK_STREAM)
    {
        const int on = 1;
        ::setsockopt(m_Descriptor, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on)); // failure ignored
    }
    if (::bind(m_Descriptor, address.GetSockAddr(), KNIPAddr::GetSockAddrSize()) != 0)
        KN_THROW("bind", errno);
}

void KNIPSocket::Listen(int backlog)
{
    if (::listen(m_Descriptor, backlog) != 0)
        KN_THROW("Listen", errno);
}

bool KNIPSocket::Accept(KNIPAddr& peer)
{
    KNIPAddr from;
    socklen_t size = KNIPAddr::GetSockAddrSize();
    // The address goes into a local first, so peer is untouched when accept fails. SOCK_CLOEXEC
    // keeps the connection from being inherited by programs started with exec.
    const int connection = ::accept4(m_Descriptor, from.GetSockAddr(), &size, SOCK_CLOEXEC);
    if (connection < 0)
        return false;
    ::close(m_Descriptor);
    // The swap happens only after a successful accept, so a failed one leaves the listening socket
    // in place for another try.
    m_Descriptor = connection;
    peer = from;
    return true;
}

bool KNIPSocket::SetFlag(bool nonBlocking)
{
    const int flags = ::fcntl(m_Descriptor, F_GETFL, 0);
    if (flags < 0)
        return false;
    // F_SETFL replaces the whole set of status flags, so the others are carried over from the
    // value just read.
    const int wanted = nonBlocking ? (flags | O_NONBLOCK) : (flags & ~O_NONBLOCK);
    return ::fcntl(m_Descriptor, F_SETFL, wanted) == 0;
}

bool KNIPSocket::SetNonBlocking()
{
    return SetFlag(true);
}

bool KNIPSocket::SetBlocking()
{
    return SetFlag(false);
}

void KNIPSocket::Connect(const KNIPAddr& address, int timeoutSeconds)
{
    // In non-blocking mode connect only starts the attempt and poll measures the time. If the
    // switch fails, connect blocks and timeoutSeconds has no effect.
    const bool nonBlocking = SetNonBlocking();
    const int result = ::connect(m_Descriptor, address.GetSockAddr(), KNIPAddr::GetSockAddrSize());
    const int connectError = result == 0 ? 0 : errno;

    if (!nonBlocking)
    {
        if (result != 0)
            KN_THROW("connect", connectError);
        return;
    }

    int failure = 0;
    if (result != 0 && connectError != EINPROGRESS)
    {
        failure = connectError; // refused or unreachable at once
    }
    else if (result != 0)
    {
        // Waits on this socket alone: the diagnostic of Select would clear the
        // pending error that tells a refusal from a success.
        pollfd entry = {m_Descriptor, POLLOUT, 0};
        // The cap keeps the product within an int: 86400 * 1000 = 86400000, whereas 2147484
        // seconds would already overflow. Zero or less looks once without waiting.
        const int waitMs = timeoutSeconds <= 0 ? 0
                           : timeoutSeconds > kLongestConnectWaitSeconds
                               ? kLongestConnectWaitSeconds * kMillisecondsPerSecond
                               : timeoutSeconds * kMillisecondsPerSecond;
        int polled;
        do
            polled = ::poll(&entry, 1, waitMs);
        while (polled < 0 && errno == EINTR);
        if (polled < 0)
        {
            failure = errno;
        }
        else if (polled == 0)
        {
            failure = ETIMEDOUT;
        }
        else
        {
            // poll reporting the socket only means that the attempt has ended; the pending error
            // tells success (0) from failure.
            int pending = 0;
            if (!ReadPendingError(pending))
                failure = errno;
            else
                failure = pending; // a refused connection shows here
        }
    }

    // Restored before the failure is raised, so the caller gets a blocking socket back on either
    // path. The error is held in failure, where the fcntl calls cannot overwrite it.
    if (!SetBlocking())
        KN_THROW("KnipSocket::Couldn't set socket to blocking mode", errno);
    if (failure != 0)
        KN_THROW("connect", failure);
}

long KNIPSocket::Send(const KNPacket& packet, const KNIPAddr* destination)
{
    int pending = 0;
    if (!ReadPendingError(pending))
        KN_THROW("KNIPSocket::getsockopt has error", pending);
    ssize_t sent;
    if (destination != nullptr)
        sent = ::sendto(m_Descriptor, packet.GetData(), packet.GetLength(), MSG_NOSIGNAL, destination->GetSockAddr(),
                        KNIPAddr::GetSockAddrSize());
    else
        sent = ::send(m_Descriptor, packet.GetData(), packet.GetLength(), MSG_NOSIGNAL);
    if (sent < 0)
        KN_THROW("KNIPSocket::Send().send", errno);
    // On a stream this can be less than the packet's length; the caller has to send the rest.
    return static_cast<long>(sent);
}

long KNIPSocket::Receive(KNPacket& packet, KNIPAddr* sender)
{
    // Emptied first, so that an exception leaves no length from an earlier use of the packet.
    packet.SetLength(0);
    int pending = 0;
    if (!ReadPendingError(pending))
        KN_THROW("KNIPSocket::getsockopt has error", pending);
    ssize_t count;
    if (sender != nullptr)
    {
        socklen_t size = KNIPAddr::GetSockAddrSize();
        count = ::recvfrom(m_Descriptor, packet.GetData(), packet.GetCapacity(), 0, sender->GetSockAddr(), &size);
    }
    else
    {
        count = ::recv(m_Descriptor, packet.GetData(), packet.GetCapacity(), 0);
    }
    if (count > 0)
    {
        packet.SetLength(static_cast<size_t>(count));
        return static_cast<long>(count);
    }
    if (count == 0)
        KN_THROW("recv", 0);
    // Saved because the getsockopt call below may change errno. It is raised when the socket has
    // no pending error of its own.
    const int readError = errno;
    if (!ReadPendingError(pending) || pending != 0)
        KN_THROW("KNIPSocket::getsockopt has error", pending);
    KN_THROW("recv", readError);
}
