/*
 * Sends and receives raw bytes and digest-checked frames over one TCP stream. To receive a frame,
 * ReceiveFrame feeds a FrameParser from m_Pending, which ReadMore refills from the socket. What
 * follows a finished frame stays in m_Pending, so raw reads and waits look there before they turn
 * to the socket. Accept, Connect and Close empty it, as its bytes belong to the earlier
 * connection. Time is limited either per read or by one deadline for the whole frame.
 */
#include "Utils/Network/SimpleTCPSocket.h"

#include "Utils/MD5.h"
#include "Utils/Network/FrameParser.h"
#include "Utils/Network/KNException.h"
#include "Utils/Network/SimpleSocketCommon.h"
#include "Utils/TimeServices.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>

namespace {
// Compact the pending bytes once this much has been consumed.
const size_t kPendingCompactThreshold = 64 * 1024;

// The deadline of a limit's fixed part, counted from now.
uint64_t DeadlineIn(const FrameTimeLimit& limit)
{
    return GetMillisecondClock() + limit.FixedMs();
}

// Waits on the socket alone.
class SocketOnlyWaiter : public StreamWaiter
{
public:
    bool WaitReady(int descriptor, short events, uint64_t deadlineMs) override
    {
        pollfd entry = {descriptor, events, 0};
        for (;;)
        {
            // Read anew on each turn, so signals that interrupt poll do not push the deadline
            // back.
            const uint64_t now = GetMillisecondClock();
            // Tested before the subtraction below, which is unsigned and would wrap to a huge wait
            // once the deadline has passed.
            if (now >= deadlineMs)
                return false;
            const int ready = ::poll(&entry, 1, static_cast<int>(std::min<uint64_t>(deadlineMs - now, INT32_MAX)));
            // An error or a hang-up also counts as ready; the caller's next send or read then
            // reports it.
            if (ready > 0)
                return true;
            if (ready < 0 && errno != EINTR)
                return false;
        }
    }
};
} // namespace

SimpleTCPSocket::SimpleTCPSocket() : m_Bound(false), m_Address(), m_Socket(nullptr)
{
}

// Members are initialised in the order of their declaration, so m_Address has to be declared
// before m_Socket, whose constructor reads it to bind.
SimpleTCPSocket::SimpleTCPSocket(uint16_t port) : m_Bound(true), m_Address(port), m_Socket(&m_Address)
{
}

void SimpleTCPSocket::Create()
{
    m_Socket.Create();
}

void SimpleTCPSocket::Close()
{
    DropPending();
    m_Socket.Close();
}

void SimpleTCPSocket::Listen(int backlog)
{
    m_Socket.Listen(backlog);
}

void SimpleTCPSocket::Connect(const KNIPAddr& server, int timeoutSeconds)
{
    DropPending();
    m_Socket.Connect(server, timeoutSeconds);
}

bool SimpleTCPSocket::Accept(KNIPAddr& peer)
{
    DropPending();
    return m_Socket.Accept(peer);
}

bool SimpleTCPSocket::WaitForData(int timeoutSeconds)
{
    // Pending bytes have already left the system's buffer, so poll would not report them and the
    // caller could wait for data that is already here.
    if (Available() > 0)
        return true;
    return SimpleSocketCommon::WaitForData(m_Socket, timeoutSeconds);
}

int SimpleTCPSocket::SendBytes(const std::string& bytes, const KNIPAddr* destination)
{
    return SimpleSocketCommon::SendCapped(m_Socket, bytes.data(), bytes.size(), destination, false);
}

int SimpleTCPSocket::SendBytes(const std::vector<unsigned char>& bytes, const KNIPAddr* destination)
{
    return SimpleSocketCommon::SendCapped(m_Socket, bytes.data(), bytes.size(), destination, false);
}

int SimpleTCPSocket::ReceiveBytes(std::vector<unsigned char>& bytes, KNIPAddr* sender, int timeoutSeconds)
{
    if (Available() > 0)
    {
        // Bytes that followed a frame come first.
        const size_t count = std::min(Available(), kMaxPiece);
        // Copied before Consume, which may clear the vector these pointers lead into.
        bytes.assign(PendingData(), PendingData() + count);
        Consume(count);
        return static_cast<int>(count);
    }
    return SimpleSocketCommon::ReceiveOnce(m_Socket, bytes, sender, timeoutSeconds);
}

int SimpleTCPSocket::ReceiveString(std::string& text, KNIPAddr* sender, int timeoutSeconds)
{
    std::vector<unsigned char> bytes;
    const int result = ReceiveBytes(bytes, sender, timeoutSeconds);
    // On -1 the local vector is still empty, so text is emptied, whereas ReceiveBytes leaves its
    // caller's vector as it was.
    text.assign(bytes.begin(), bytes.end());
    return result;
}

std::vector<unsigned char> SimpleTCPSocket::BuildFrame(const std::vector<unsigned char>& payload)
{
    const size_t n = payload.size();
    // With a payload of n bytes, the header starts at 0, the payload at kFrameHeaderSize and the
    // trailer at kFrameHeaderSize + n.
    std::vector<unsigned char> frame(n + kFrameOverhead, 0);
    FrameFormat::WriteHeader(frame.data(), static_cast<uint32_t>(n));
    // An empty vector may give a null pointer, which memcpy must not receive even for zero bytes.
    if (n > 0)
        std::memcpy(frame.data() + kFrameHeaderSize, payload.data(), n);
    // The digest covers the payload alone, not the header.
    FrameFormat::WriteTrailer(frame.data() + kFrameHeaderSize + n, MD5Digest(payload.data(), n).data());
    return frame;
}

int SimpleTCPSocket::SendFramedMessage(const std::vector<unsigned char>& payload, const KNIPAddr* destination)
{
    // Refused before a byte is sent, so the stream stays in step and can carry the next frame.
    if (payload.size() > kMaxFramePayload)
        return -1;
    const std::vector<unsigned char> frame = BuildFrame(payload);
    for (size_t offset = 0; offset < frame.size(); offset += kMaxPiece)
    {
        const size_t pieceSize = std::min(kMaxPiece, frame.size() - offset);
        // A piece the system took only in part is finished, so the stream stays whole.
        size_t sent = 0;
        // If the system takes 600 bytes of a 1000 byte piece, the next packet starts 600 bytes
        // further on and holds the remaining 400.
        while (sent < pieceSize)
        {
            const KNPacket packet(frame.data() + offset + sent, pieceSize - sent);
            const long count = m_Socket.Send(packet, destination);
            // A count of 0 would make no progress and repeat the loop without end, so it is raised
            // as a failure.
            if (count <= 0)
                KN_THROW("KNIPSocket::Send().send", 0);
            sent += static_cast<size_t>(count);
        }
    }
    return static_cast<int>(payload.size());
}

int SimpleTCPSocket::SendFramedMessage(const std::vector<unsigned char>& payload, const FrameTimeLimit& limit,
                                       StreamWaiter* waiter)
{
    if (payload.size() > kMaxFramePayload)
        return -1;
    SocketOnlyWaiter socketOnly;
    StreamWaiter& wait = waiter ? *waiter : socketOnly;
    // One deadline for the whole frame: the limit's fixed part plus the allowance for this
    // payload's size. Progress in between does not extend it.
    const uint64_t deadline = DeadlineIn(limit) + limit.AllowanceMs(static_cast<uint32_t>(payload.size()));
    const std::vector<unsigned char> frame = BuildFrame(payload);
    const int descriptor = m_Socket.GetDescriptor();
    size_t sent = 0;
    while (sent < frame.size())
    {
        // Never blocks: a peer that stops reading costs a wait, bounded by the deadline.
        const size_t piece = std::min(kMaxPiece, frame.size() - sent);
        // MSG_DONTWAIT holds for this call only; the descriptor itself stays in blocking mode for
        // the other methods.
        const ssize_t count = ::send(descriptor, frame.data() + sent, piece, MSG_DONTWAIT | MSG_NOSIGNAL);
        if (count > 0)
        {
            sent += static_cast<size_t>(count);
            continue;
        }
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
        {
            // Part of the frame may already be sent. After this -1 the peer would take a new frame
            // on the same connection for the rest of this one.
            if (!wait.WaitReady(descriptor, POLLOUT, deadline))
                return -1;
            continue;
        }
        KN_THROW("KNIPSocket::Send().send", count < 0 ? errno : 0);
    }
    return static_cast<int>(payload.size());
}

// Moves an index instead of the bytes: with 100 pending, consuming 60 sets the start to 60, and
// consuming 40 more empties the vector. The count must not exceed the unread bytes, or the start
// passes the end and the equality test misses it.
void SimpleTCPSocket::Consume(size_t count)
{
    m_PendingStart += count;
    if (m_PendingStart == m_Pending.size())
    {
        m_Pending.clear();
        m_PendingStart = 0;
    }
}

void SimpleTCPSocket::DropPending()
{
    m_Pending.clear();
    m_PendingStart = 0;
}

bool SimpleTCPSocket::ReadMore(const ReadWait& wait)
{
    // With a waiter the absolute deadline applies; without one, perReadSeconds is counted afresh
    // for every read.
    const bool ready = wait.waiter ? wait.waiter->WaitReady(m_Socket.GetDescriptor(), POLLIN, wait.deadlineMs)
                                   : SimpleSocketCommon::WaitForData(m_Socket, wait.perReadSeconds);
    if (!ready)
        return false;
    KNPacket packet;
    // A stream closed by the peer raises here, so ReceiveFrame then ends with an exception and not
    // with -1.
    m_Socket.Receive(packet, nullptr);
    // Erasing moves the unread bytes to the front, so it waits until 65536 consumed bytes have
    // gathered. Without it, used bytes would pile up while the vector never runs quite empty.
    if (m_PendingStart >= kPendingCompactThreshold)
    {
        m_Pending.erase(m_Pending.begin(), m_Pending.begin() + static_cast<std::ptrdiff_t>(m_PendingStart));
        m_PendingStart = 0;
    }
    m_Pending.insert(m_Pending.end(), packet.GetData(), packet.GetData() + packet.GetLength());
    return true;
}

int SimpleTCPSocket::FailFrame(std::vector<unsigned char>& payload)
{
    // The stream is out of step now: what was read of it is worthless.
    DropPending();
    payload.clear();
    return -1;
}

int SimpleTCPSocket::ReceiveFramedMessage(std::vector<unsigned char>& payload, int timeoutSeconds)
{
    // The null waiter selects the time-out per read; the deadline and the rate passed below are
    // then not used.
    ReadWait wait = {timeoutSeconds, nullptr, 0};
    FrameFailure failure;
    return ReceiveFrame(payload, wait, 0, failure);
}

int SimpleTCPSocket::ReceiveFramedMessage(std::vector<unsigned char>& payload, const FrameTimeLimit& limit,
                                          StreamWaiter* waiter, FrameFailure* failure)
{
    SocketOnlyWaiter socketOnly;
    ReadWait wait = {0, waiter ? waiter : &socketOnly, DeadlineIn(limit)};
    // Takes the report when the caller wants none, so ReceiveFrame can write to its reference
    // without a test.
    FrameFailure ignored;
    return ReceiveFrame(payload, wait, limit.bytesPerSecond, failure ? *failure : ignored);
}

namespace {

// The failure a parser's problem is.
FrameFailure::Kind KindOf(FrameParser::Problem problem)
{
    switch (problem)
    {
        case FrameParser::NOT_A_FRAME: return FrameFailure::NOT_A_FRAME;
        case FrameParser::TOO_LONG: return FrameFailure::TOO_LONG;
        case FrameParser::WRONG_END: return FrameFailure::WRONG_END;
        case FrameParser::WRONG_DIGEST: return FrameFailure::WRONG_DIGEST;
        case FrameParser::NO_PROBLEM: break;
    }
    return FrameFailure::TIMED_OUT;
}

} // namespace

int SimpleTCPSocket::ReceiveFrame(std::vector<unsigned char>& payload, ReadWait& wait, uint32_t bytesPerSecond,
                                  FrameFailure& failure)
{
    payload.clear();
    failure = FrameFailure();
    FrameParser parser;
    // The length is known only once the header has been read. Until then the fixed part of the
    // limit applies; this flag makes sure the allowance for the length is added just once.
    bool lengthAllowed = false;
    for (;;)
    {
        // Bytes that followed the last frame come first; the payload grows with
        // what arrives, never ahead of it.
        if (Available() > 0)
        {
            // The parser may take less than it is offered; the bytes it leaves belong to what
            // follows this frame. The payload is copied before Consume, which can clear the
            // storage given to Feed.
            const FrameParser::Fed fed = parser.Feed(PendingData(), Available());
            if (fed.payloadSize > 0)
                payload.insert(payload.end(), fed.payload, fed.payload + fed.payloadSize);
            Consume(fed.consumed);
        }
        // Recorded on every pass, so that a time-out also reports how far the frame had come.
        failure.received = parser.GetTaken();
        failure.hasLength = parser.HasLength();
        failure.length = parser.GetLength();
        // Tested before any read, so a frame that lies complete in the pending bytes returns
        // without touching the socket.
        if (parser.GetState() == FrameParser::COMPLETE)
            return static_cast<int>(parser.GetLength());
        if (parser.GetState() == FrameParser::BAD)
        {
            failure.kind = KindOf(parser.GetProblem());
            size_t size = 0;
            const unsigned char* start = parser.GetHeaderBytes(size);
            // Built with an explicit size, because the header bytes may contain zeros.
            failure.start.assign(reinterpret_cast<const char*>(start), size);
            return FailFrame(payload);
        }
        if (parser.HasLength() && !lengthAllowed && wait.waiter)
        {
            lengthAllowed = true;
            wait.deadlineMs += FrameTimeLimit{0, bytesPerSecond}.AllowanceMs(parser.GetLength());
        }
        if (!ReadMore(wait))
        {
            failure.kind = FrameFailure::TIMED_OUT;
            return FailFrame(payload);
        }
    }
}
