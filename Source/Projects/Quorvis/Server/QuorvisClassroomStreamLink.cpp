#include "Projects/Quorvis/Server/QuorvisClassroomRelay.h"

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
const uint64_t kMillisecondsPerSecond = 1000;
} // namespace

QuorvisClassroomRelay::QuorvisClassroomRelay(Quorvis& server, QVClientList& clients) :
    m_Server(server),
    m_Clients(clients),
    m_StreamLink(nullptr)
{
}

QuorvisClassroomRelay::~QuorvisClassroomRelay()
{
    CloseStreamLink();
}

void QuorvisClassroomRelay::OpenStreamLink()
{
    ScopedLock lock(m_StreamLinkMutex);
    // Made first: when it fails the link held before stays in place.
    SimpleTCPSocket* link = new SimpleTCPSocket(m_Server.GetPort());
    m_StreamLink.Reset(link);
}

bool QuorvisClassroomRelay::OpenListeningStreamLink()
{
    try
    {
        OpenStreamLink();
        m_StreamLink.Get()->Listen(kStreamLinkBacklog);
        return true;
    }
    catch (const KNException& e)
    {
        m_Server.LogText(std::string("Error opening stream link: ") + e.GetText(), Quorvis::kLogEvent);
        return false;
    }
}

bool QuorvisClassroomRelay::AcceptStreamLinkPeer(const KNIPAddr& expected, int timeoutSeconds)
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

    const uint64_t deadline =
        GetMillisecondClock() + static_cast<uint64_t>(timeoutSeconds > 0 ? timeoutSeconds : 0) * kMillisecondsPerSecond;
    Quorvis::WaitOutcome outcome = Quorvis::WAIT_EXPIRED;
    while ((outcome = m_Server.WaitServing(listener, POLLIN, deadline)) == Quorvis::WAIT_READY)
    {
        sockaddr_in peer = {};
        socklen_t size = sizeof(peer);
        const int connection = ::accept4(listener, reinterpret_cast<sockaddr*>(&peer), &size, SOCK_CLOEXEC);
        if (connection < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR || errno == ECONNABORTED))
            continue;
        if (connection < 0)
            break;
        const KNIPAddr from(ntohl(peer.sin_addr.s_addr), ntohs(peer.sin_port));
        if (peer.sin_family != AF_INET || from.GetAddress() != expected.GetAddress())
        {
            ::close(connection);
            m_Server.LogLineLimited(QuorvisLogLimiter::STREAM_LINK_REFUSED,
                                    "Refused stream link connection from an unexpected address", from,
                                    Quorvis::kLogEvent);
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
    m_Server.LogLine(outcome == Quorvis::WAIT_STOPPED
                         ? std::string("Closed the stream link: the server is stopping")
                         : "Closed the stream link: no connection within " + std::to_string(timeoutSeconds) + " s",
                     expected, Quorvis::kLogEvent);
    return false;
}

void QuorvisClassroomRelay::CloseStreamLink()
{
    ScopedLock lock(m_StreamLinkMutex);
    m_StreamLink.Reset(nullptr);
}
