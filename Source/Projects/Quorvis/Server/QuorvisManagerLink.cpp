/*
 * Carries one manager's log download from the wait for its connection to the last byte of the
 * frame. Two things must come together, in either order: the connection, through TakeConnection,
 * and a log whose first line has been found, through Send and Prepare; whichever comes second
 * starts the sending. The log is held in m_Log while it is searched and passes to m_Sender once
 * its length is known. Each state entered here has its own deadline, and OnDeadline ends the link
 * when it runs out.
 */
#include "Projects/Quorvis/Server/QuorvisManagerLink.h"

#include "Projects/Quorvis/Server/Quorvis.h"
#include "Projects/Quorvis/Server/QuorvisClassroomRelay.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>

namespace {
// The level of the line that says what goes to the manager.
const int kLogTransferLevel = 2;
} // namespace

QuorvisManagerLink::QuorvisManagerLink(Quorvis& server, const KNIPAddr& manager, uint64_t holdUntilMs,
                                       Refusal refusal) :
    QuorvisRelayTransfer(server, manager),
    m_Refusal(std::move(refusal))
{
    SetDeadline(holdUntilMs);
}

QuorvisManagerLink::~QuorvisManagerLink() = default;

void QuorvisManagerLink::Start(uint64_t nowMs)
{
    Enter(LINK_AWAITED, nowMs, QuorvisClassroomRelay::kStreamLinkWaitMs);
}

// Prepare is called at once, so a search that finishes in its first piece starts the transfer
// without waiting for another turn.
void QuorvisManagerLink::Send(std::unique_ptr<QuorvisLogDownload> log, uint64_t nowMs)
{
    if (m_Log || m_Sender || IsFinished())
        return;
    m_Log = std::move(log);
    Prepare(nowMs);
}

void QuorvisManagerLink::Prepare(uint64_t nowMs)
{
    // False from Seek means the search goes on next turn. True means it has ended, by success or
    // by failure, which is why the failure is checked next.
    if (!m_Log || !m_Log->Seek())
        return;
    if (!m_Log->GetFailure().empty())
    {
        m_Server.LogLine("Refused log download: " + m_Log->GetFailure(), m_Peer, Quorvis::kLogEvent);
        // Dropping the log makes IsPreparing false, so no further search is asked of a finished
        // link.
        m_Log.reset();
        Finish(true);
        return;
    }
    // Room enough: 40 characters of fixed text, at most 20 digits of length, 11 characters of line
    // count and the terminator make 72.
    char text[96];
    std::snprintf(text, sizeof(text), "Sending log file data, length: %llu, lines: %d",
                  static_cast<unsigned long long>(m_Log->GetLength()), m_Log->GetLines());
    m_Server.LogLine(text, m_Peer, kLogTransferLevel);
    // Taken before the move below empties m_Log; from then on the sender owns the log, so the
    // pointer is good only as long as m_Sender holds it.
    m_Payload = m_Log.get();
    m_Sender.reset(new FrameSender(std::move(m_Log)));
    if (GetState() == LINKED)
        StartSending(nowMs);
}

void QuorvisManagerLink::TakeConnection(OwnedDescriptor connection, uint64_t nowMs)
{
    m_Connection = std::move(connection);
    // A send-log request may have come before the connection was taken.
    if (m_Sender)
        StartSending(nowMs);
    else
        Enter(LINKED, nowMs, QuorvisClassroomRelay::kStreamLinkWaitMs);
}

void QuorvisManagerLink::StartSending(uint64_t nowMs)
{
    const FrameTimeLimit& limit = QuorvisClassroomRelay::kFrameLimit;
    // The time allowed grows with the frame's length, so a long log is not cut off by a limit
    // meant for a short one.
    Enter(MOVING, nowMs, limit.FixedMs() + limit.AllowanceMs(m_Sender->GetLength()));
}

short QuorvisManagerLink::GetEvents() const
{
    // While linked, POLLIN is what reveals that the manager closed the connection or sent
    // something.
    return GetState() == MOVING ? POLLOUT : GetState() == LINKED ? POLLIN : 0;
}

void QuorvisManagerLink::CheckConnection()
{
    unsigned char byte = 0;
    // One byte is enough to tell the cases apart: 0 is an orderly close, a positive count is
    // unexpected data, and an error other than the three below counts as a closed connection.
    const ssize_t got = ::recv(m_Connection.Get(), &byte, sizeof(byte), MSG_DONTWAIT);
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
        return;
    m_Server.LogLine(got > 0 ? "Closed the stream link: the manager sent data on it"
                             : "Closed the stream link: the manager closed its connection",
                     m_Peer, Quorvis::kLogEvent);
    Finish(got > 0);
}

void QuorvisManagerLink::OnReady(short revents, uint64_t)
{
    if (GetState() == LINKED)
    {
        CheckConnection();
        return;
    }
    int error = 0;
    const FrameSender::Progress progress = m_Sender ? SendTurn(*m_Sender, revents, error) : FrameSender::SENDING;
    // A failure to read the log is reported in preference to the socket's error, whose number
    // would not explain it.
    if (progress == FrameSender::FAILED)
        m_Server.LogLine("Error sending log file data: " + (m_Payload && !m_Payload->GetFailure().empty()
                                                                ? m_Payload->GetFailure()
                                                                : std::string(std::strerror(error))),
                         m_Peer, Quorvis::kLogEvent);
    if (progress != FrameSender::SENDING)
        Finish(progress == FrameSender::FAILED);
}

// Each state gets its own log line, so the log shows which step the manager missed.
void QuorvisManagerLink::OnDeadline(uint64_t)
{
    if (GetState() == LINK_AWAITED)
    {
        LogNoConnection();
        Finish(true);
    }
    else if (GetState() == LINKED)
    {
        m_Server.LogLine("Closed the stream link: no send-log request within " +
                             std::to_string(QuorvisClassroomRelay::kStreamLinkWaitSeconds) + " s",
                         m_Peer, Quorvis::kLogEvent);
        Finish(true);
    }
    else if (GetState() == MOVING)
    {
        m_Server.LogLine("Error sending log file data: the manager did not take it within the time allowed", m_Peer,
                         Quorvis::kLogEvent);
        Finish(true);
    }
}
