#include "Projects/Quorvis/Server/Quorvis.h"

#include "Utils/Network/KNException.h"
#include "Utils/Network/SimpleTCPSocket.h"
#include "Utils/ScopedLock.h"
#include "Utils/TimeServices.h"

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
// Only the peer a transfer is meant for may take the link, so it listens for one.
const int kStreamLinkBacklog = 1;
const int kMillisecondsPerSecond = 1000;

// Waits until the listening descriptor has a connection to take, at most the
// milliseconds left; false when none came (or the wait failed).
bool WaitForConnection(int descriptor, int milliseconds)
{
    pollfd entry = {descriptor, POLLIN, 0};
    for (;;)
    {
        const int ready = ::poll(&entry, 1, milliseconds);
        if (ready > 0)
            return (entry.revents & POLLIN) != 0;
        if (ready == 0 || errno != EINTR)
            return false;
    }
}
} // namespace

void Quorvis::OpenStreamLink()
{
    ScopedLock lock(m_StreamLinkMutex);
    // Made first: when it fails the link held before stays in place.
    SimpleTCPSocket* link = new SimpleTCPSocket(m_Port);
    m_StreamLink.Reset(link);
}

bool Quorvis::OpenListeningStreamLink()
{
    try
    {
        OpenStreamLink();
        m_StreamLink.Get()->Listen(kStreamLinkBacklog);
        return true;
    }
    catch (const KNException& e)
    {
        LogText(std::string("Error opening stream link: ") + e.GetText(), kLogEvent);
        return false;
    }
}

bool Quorvis::AcceptStreamLinkPeer(const KNIPAddr& expected, int timeoutSeconds)
{
    SimpleTCPSocket* link = m_StreamLink.Get();
    if (!link || !link->IsOpen())
        return false;
    const int listener = link->GetSocket().GetDescriptor();
    // Non-blocking, so that a connection that is gone again by the time it is
    // taken cannot hold the server's thread in accept().
    const int flags = ::fcntl(listener, F_GETFL, 0);
    if (flags >= 0)
        ::fcntl(listener, F_SETFL, flags | O_NONBLOCK);

    const uint64_t start = GetMillisecondClock();
    const uint64_t bound = static_cast<uint64_t>(timeoutSeconds > 0 ? timeoutSeconds : 0) * kMillisecondsPerSecond;
    for (;;)
    {
        const uint64_t elapsed = GetMillisecondClock() - start;
        if (elapsed >= bound || !WaitForConnection(listener, static_cast<int>(bound - elapsed)))
            break;
        sockaddr_in peer = {};
        socklen_t size = sizeof(peer);
        const int connection = ::accept4(listener, reinterpret_cast<sockaddr*>(&peer), &size, SOCK_CLOEXEC);
        if (connection < 0)
            continue;
        const KNIPAddr from(ntohl(peer.sin_addr.s_addr), ntohs(peer.sin_port));
        if (peer.sin_family != AF_INET || from.GetAddress() != expected.GetAddress())
        {
            ::close(connection);
            LogLine("Refused stream link connection from an unexpected address", from, kLogEvent);
            continue;
        }
        // The connection takes the listening socket's place in the held link.
        const bool replaced = ::dup3(connection, listener, O_CLOEXEC) == listener;
        ::close(connection);
        if (!replaced)
            break;
        return true;
    }
    CloseStreamLink();
    LogLine("Closed the stream link: no connection within " + std::to_string(timeoutSeconds) + " s", expected,
            kLogEvent);
    return false;
}
