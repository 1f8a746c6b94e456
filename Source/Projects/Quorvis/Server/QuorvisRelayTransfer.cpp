/*
 * Holds the state, deadline and connection that uploads, deliveries and manager links build on.
 * The state changes only in Enter and Finish, and Finish also closes the connection and clears the
 * deadline, so a finished transfer has no descriptor left to poll. End and Fail add the log line
 * for a link that was awaited or open.
 */
#include "Projects/Quorvis/Server/QuorvisRelayTransfer.h"

#include "Projects/Quorvis/Server/Quorvis.h"
#include "Projects/Quorvis/Server/QuorvisClassroomRelay.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

QuorvisRelayTransfer::QuorvisRelayTransfer(Quorvis& server, const KNIPAddr& peer) : m_Server(server), m_Peer(peer)
{
}

bool QuorvisRelayTransfer::AwaitsConnection() const
{
    return m_State == ANSWER_AWAITED || m_State == LINK_AWAITED;
}

bool QuorvisRelayTransfer::WantsConnection(uint32_t address) const
{
    // Narrower than AwaitsConnection: while an answer is awaited the address is held, but a
    // connection is not yet wanted. Ports are not compared, since the peer connects from another
    // port than its datagrams use.
    return m_State == LINK_AWAITED && address == m_Peer.GetAddress();
}

bool QuorvisRelayTransfer::NeedsListener() const
{
    return AwaitsConnection();
}

void QuorvisRelayTransfer::Enter(State state, uint64_t nowMs, uint64_t durationMs)
{
    m_State = state;
    // Entering at 1000 for 500 ms gives the deadline 1500; a duration of 0 gives 0, which means
    // none.
    m_Deadline = durationMs > 0 ? nowMs + durationMs : 0;
}

void QuorvisRelayTransfer::Finish(bool failed)
{
    m_Connection.Reset();
    m_State = FINISHED;
    m_Deadline = 0;
    m_Failed = failed;
}

FrameSender::Progress QuorvisRelayTransfer::SendTurn(FrameSender& sender, short revents, int& error)
{
    error = 0;
    // An error or hang-up goes on to Send too, since returning SENDING would hide it.
    if (m_State != MOVING || (revents & (POLLOUT | POLLERR | POLLHUP)) == 0)
        return FrameSender::SENDING;
    return sender.Send(m_Connection.Get(), QuorvisClassroomRelay::kBytesPerTurn, error);
}

void QuorvisRelayTransfer::LogNoConnection()
{
    m_Server.LogSendLine(GetSendLog(),
                         "Closed the stream link: no connection within " +
                             std::to_string(QuorvisClassroomRelay::kStreamLinkWaitSeconds) + " s",
                         m_Peer, Quorvis::kLogEvent);
}

void QuorvisRelayTransfer::End(const std::string& reason)
{
    if (m_State == ANSWER_AWAITED || m_State == LINK_AWAITED || m_State == LINKED || m_State == MOVING)
        m_Server.LogSendLine(GetSendLog(), "Closed the stream link: " + reason, m_Peer, Quorvis::kLogEvent);
    Finish(false);
}

void QuorvisRelayTransfer::Fail(const std::string& reason)
{
    // End must come first, because it decides by the state whether to log, and Finish overwrites
    // that state. The second Finish only turns the result into a failure.
    End(reason);
    Finish(true);
}

KNIPAddr QuorvisRelayTransfer::ConnectionAddress(int descriptor)
{
    sockaddr_in address = {};
    socklen_t size = sizeof(address);
    if (descriptor < 0 || ::getpeername(descriptor, reinterpret_cast<sockaddr*>(&address), &size) != 0 ||
        address.sin_family != AF_INET)
        return KNIPAddr();
    return KNIPAddr(ntohl(address.sin_addr.s_addr), ntohs(address.sin_port));
}
