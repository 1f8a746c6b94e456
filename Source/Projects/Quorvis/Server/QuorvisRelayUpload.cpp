#include "Projects/Quorvis/Server/QuorvisRelayUpload.h"

#include "Projects/Quorvis/Server/Quorvis.h"
#include "Projects/Quorvis/Server/QuorvisClassroomRelay.h"
#include "Projects/Quorvis/Server/QuorvisRelayFolder.h"

#include <algorithm>
#include <cerrno>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
// One read from the connection.
const size_t kReadBlockBytes = 64 * 1024;
// Further connections from the sender's address kept aside while the first has
// not shown a frame: enough for a sender that connects again, few enough that
// nobody can hold descriptors with them.
const size_t kMostSpareConnections = 2;
const long long kBytesPerKilobyte = 1024;
const short kReadable = POLLIN | POLLERR | POLLHUP;
} // namespace

QuorvisRelayUpload::QuorvisRelayUpload(Quorvis& server, const KNIPAddr& sender, Request request,
                                       std::shared_ptr<QuorvisRelayFolder> folder, uint64_t holdUntilMs) :
    QuorvisRelayTransfer(server, sender),
    m_Request(std::move(request)),
    m_Folder(std::move(folder))
{
    SetDeadline(holdUntilMs);
}

QuorvisRelayUpload::~QuorvisRelayUpload() = default;

void QuorvisRelayUpload::Start(uint64_t nowMs)
{
    m_LinkDeadline = nowMs + QuorvisClassroomRelay::kStreamLinkWaitMs;
    Enter(LINK_AWAITED, nowMs, QuorvisClassroomRelay::kStreamLinkWaitMs);
}

void QuorvisRelayUpload::Refuse()
{
    m_Refused = true;
    Finish(false);
}

bool QuorvisRelayUpload::AwaitsConnection() const
{
    return QuorvisRelayTransfer::AwaitsConnection() || (GetState() == MOVING && !m_Proven);
}

std::string QuorvisRelayUpload::StreamText() const
{
    return std::to_string(m_Stream) + " of " + std::to_string(m_Request.names.size());
}

void QuorvisRelayUpload::TakeConnection(OwnedDescriptor connection, uint64_t nowMs)
{
    m_Connection = std::move(connection);
    m_Proven = false;
    m_Stream = 0;
    if (m_Request.names.empty())
    {
        Conclude();
        return;
    }
    BeginStream(nowMs);
}

bool QuorvisRelayUpload::KeepsSpareConnection(uint32_t address) const
{
    return GetState() == MOVING && !m_Proven && address == m_Peer.GetAddress() &&
           m_Spare.size() < kMostSpareConnections;
}

void QuorvisRelayUpload::KeepSpareConnection(OwnedDescriptor connection)
{
    m_Spare.push_back(std::move(connection));
}

bool QuorvisRelayUpload::NeedsListener() const
{
    // Until it is over: a further connection from the sender's address is then
    // taken and refused with a log line, not turned away unseen by the system.
    return IsStarted();
}

short QuorvisRelayUpload::GetEvents() const
{
    return GetState() == MOVING ? POLLIN : 0;
}

void QuorvisRelayUpload::BeginStream(uint64_t nowMs)
{
    ++m_Stream;
    m_StreamStart = nowMs;
    m_Parser.Reset();
    m_PayloadTaken = 0;
    m_StreamFile.Reset();
    m_StreamPath.clear();
    m_StreamKept = true;
    Enter(MOVING, nowMs, QuorvisClassroomRelay::kFrameLimit.FixedMs());
}

void QuorvisRelayUpload::OnReady(short revents, uint64_t nowMs)
{
    if (GetState() != MOVING || (revents & kReadable) == 0)
        return;
    if (m_Block.empty())
        m_Block.resize(kReadBlockBytes);
    size_t budget = QuorvisClassroomRelay::kBytesPerTurn;
    while (GetState() == MOVING && budget > 0)
    {
        const ssize_t got = ::recv(m_Connection.Get(), m_Block.data(), std::min(m_Block.size(), budget), MSG_DONTWAIT);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return;
        if (got <= 0)
        {
            // Closed or failed. Before any byte, while another connection from the
            // address waits, it was not the sender's.
            if (!m_Proven && m_Parser.GetTaken() == 0 && m_Stream == 1 && !m_Spare.empty())
                NotTheSender(nowMs);
            else
                StreamFailed();
            return;
        }
        budget -= static_cast<size_t>(got);
        Take(m_Block.data(), static_cast<size_t>(got), nowMs);
    }
}

void QuorvisRelayUpload::Take(const unsigned char* bytes, size_t count, uint64_t nowMs)
{
    size_t offset = 0;
    while (GetState() == MOVING && offset < count)
    {
        // Until the connection has shown a frame's marker, only the marker's bytes
        // are taken: what follows it says nothing about whose connection it is.
        size_t take = count - offset;
        if (!m_Proven)
            take = std::min<size_t>(take, FrameFormat::kMagicSize - static_cast<size_t>(m_Parser.GetTaken()));
        const FrameParser::Fed fed = m_Parser.Feed(bytes + offset, take);
        offset += fed.consumed;
        if (!m_Proven)
        {
            if (m_Parser.GetState() == FrameParser::BAD)
            {
                NotTheSender(nowMs);
                return;
            }
            if (m_Parser.GetTaken() < FrameFormat::kMagicSize)
                continue;
            m_Proven = true;
            CloseSpareConnections();
        }
        if (m_Parser.HasLength() && m_Parser.GetLength() > 0 && m_StreamPath.empty() && m_StreamKept)
        {
            m_StreamFile = m_Folder->CreateStream(m_StreamPath);
            m_StreamKept = m_StreamFile.IsOpen();
        }
        if (fed.payloadSize > 0)
        {
            KeepPayload(fed.payload, fed.payloadSize);
            // The payload earns its time as it comes: a length announced alone earns nothing.
            m_PayloadTaken += fed.payloadSize;
            const FrameTimeLimit& limit = QuorvisClassroomRelay::kFrameLimit;
            SetDeadline(m_StreamStart + limit.FixedMs() +
                        limit.AllowanceMs(static_cast<uint32_t>(std::min<uint64_t>(m_PayloadTaken, UINT32_MAX))));
        }
        if (m_Parser.GetState() == FrameParser::COMPLETE)
            StreamCame(nowMs);
        else if (m_Parser.GetState() == FrameParser::BAD)
            StreamFailed();
    }
}

void QuorvisRelayUpload::KeepPayload(const unsigned char* bytes, size_t count)
{
    // A stream that cannot be kept is still read to its end, so the next one can follow.
    while (m_StreamKept && count > 0)
    {
        const ssize_t written = m_StreamFile.IsOpen() ? ::write(m_StreamFile.Get(), bytes, count) : -1;
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
        {
            m_StreamKept = false;
            break;
        }
        bytes += written;
        count -= static_cast<size_t>(written);
    }
}

void QuorvisRelayUpload::StreamCame(uint64_t nowMs)
{
    const uint32_t length = m_Parser.GetLength();
    const bool kept = length > 0 && m_StreamKept && ::close(m_StreamFile.Release()) == 0;
    const std::string senderText = std::to_string(m_Request.senderId);
    if (kept)
    {
        m_Files.push_back(m_StreamPath);
        m_FileNames.push_back(m_Request.names[m_Stream - 1]);
        m_Digests.emplace_back(m_Parser.GetDigest(), m_Parser.GetDigest() + kMD5DigestSize);
        m_Server.LogSendText(&m_Request.log,
                             "Server has received file stream " + StreamText() + ", " +
                                 std::to_string(static_cast<long long>(length) / kBytesPerKilobyte) +
                                 " kb in length from client with ID " + senderText,
                             Quorvis::kLogEvent);
    }
    else
    {
        // An empty stream, or one that could not be kept, is left out of the relay.
        m_StreamFile.Reset();
        m_Folder->Remove(m_StreamPath);
        m_Server.LogSendText(&m_Request.log,
                             "Server has failed to receive file stream " + StreamText() + " from client with ID " +
                                 senderText,
                             Quorvis::kLogEvent);
    }
    if (m_Stream < m_Request.names.size())
        BeginStream(nowMs);
    else
        Conclude();
}

void QuorvisRelayUpload::StreamFailed()
{
    m_StreamFile.Reset();
    m_Folder->Remove(m_StreamPath);
    m_Server.LogSendText(&m_Request.log,
                         "Server has failed to receive file stream " + StreamText() + " from client with ID " +
                             std::to_string(m_Request.senderId),
                         Quorvis::kLogEvent);
    Conclude();
}

void QuorvisRelayUpload::NotTheSender(uint64_t nowMs)
{
    m_Server.LogLineLimited(QuorvisLogLimiter::STREAM_LINK_REFUSED,
                            "Closed a stream link connection that sent no file stream",
                            ConnectionAddress(m_Connection.Get()), Quorvis::kLogEvent);
    m_StreamFile.Reset();
    m_Folder->Remove(m_StreamPath);
    m_Connection.Reset();
    if (!m_Spare.empty())
    {
        OwnedDescriptor next = std::move(m_Spare.front());
        m_Spare.pop_front();
        TakeConnection(std::move(next), nowMs);
        return;
    }
    if (nowMs >= m_LinkDeadline)
    {
        LogNoConnection();
        Conclude();
        return;
    }
    Enter(LINK_AWAITED, nowMs, m_LinkDeadline - nowMs);
}

void QuorvisRelayUpload::CloseSpareConnections()
{
    for (const OwnedDescriptor& spare : m_Spare)
        m_Server.LogLineLimited(QuorvisLogLimiter::STREAM_LINK_REFUSED, "Refused a second stream link connection",
                                ConnectionAddress(spare.Get()), Quorvis::kLogEvent);
    m_Spare.clear();
}

void QuorvisRelayUpload::OnDeadline(uint64_t nowMs)
{
    if (GetState() == LINK_AWAITED)
    {
        LogNoConnection();
        Conclude();
    }
    else if (GetState() == MOVING && !m_Proven && !m_Spare.empty())
    {
        // The connection taken never showed a frame: another from the sender's
        // address has waited meanwhile, and takes its place.
        NotTheSender(nowMs);
    }
    else if (GetState() == MOVING)
    {
        StreamFailed();
    }
}

void QuorvisRelayUpload::Conclude()
{
    CloseSpareConnections();
    // Nothing that was announced arrived: the relay failed.
    Finish(m_Files.empty() && !m_Request.names.empty());
}
