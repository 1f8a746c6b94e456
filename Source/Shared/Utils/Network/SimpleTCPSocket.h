#pragma once

#include "Utils/Network/FrameFormat.h"
#include "Utils/Network/KNIPAddr.h"
#include "Utils/Network/KNTCPSocket.h"
#include "Utils/Network/StreamWaiter.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Why a framed message with a limit was not read, and how far it came: filled as the
// frame comes, so that it tells also when KNException ended the reading.
struct FrameFailure
{
    enum Kind
    {
        NONE,
        TIMED_OUT,    // the limit passed before the frame came whole
        NOT_A_FRAME,  // what came does not begin with the frame's marker (start holds it)
        TOO_LONG,     // the length is over kMaxFramePayload
        WRONG_END,    // no end marker after the payload
        WRONG_DIGEST, // the digest does not match the payload
    };
    Kind kind = NONE;
    // Bytes of the frame that came (header and trailer counted).
    uint64_t received = 0;
    // The length its header gave, once it came.
    bool hasLength = false;
    uint32_t length = 0;
    // The first bytes that came (at most a header's), for a stream that is no frame.
    std::string start;
};

// The stream transport of the protocol (classroom files, the server's log): plain
// sends and receives of at most 4096 bytes, and framed messages of any size:
//   "MULT", payload length (32-bit big-endian), payload, "EOM.", MD5 of the payload,
// written in pieces of 4096 bytes.
class SimpleTCPSocket
{
public:
    static constexpr size_t kMaxPiece = KNPacket::kCapacity;
    static constexpr uint32_t kMaxFramePayload = FrameFormat::kMaxPayload; // longer frames are refused
    static constexpr size_t kFrameHeaderSize = FrameFormat::kHeaderSize;
    static constexpr size_t kFrameTrailerSize = FrameFormat::kTrailerSize;
    static constexpr size_t kFrameOverhead = FrameFormat::kOverhead;

    // Unbound: the socket exists; connecting picks the local port.
    SimpleTCPSocket();
    // Bound to the port on all local addresses with address reuse; KNException "bind".
    explicit SimpleTCPSocket(uint16_t port);

    bool IsOpen() const { return m_Socket.IsOpen(); }
    // Reopens a closed socket (before connecting again); KNException "socket".
    void Create();
    void Close();

    // KNException passes through all four.
    void Listen(int backlog);
    // A refused, unreachable or timed-out connection raises "connect".
    void Connect(const KNIPAddr& server, int timeoutSeconds);
    // Waits for one connection; the object becomes the connection. False on failure.
    bool Accept(KNIPAddr& peer);
    // True when bytes can be read within the time-out (0 looks without waiting).
    bool WaitForData(int timeoutSeconds);

    // At most the first 4096 bytes in one send; the count handed over, or -1 when the
    // socket layer failed. Empty bytes send nothing and return 0.
    int SendBytes(const std::string& bytes, const KNIPAddr* destination);
    int SendBytes(const std::vector<unsigned char>& bytes, const KNIPAddr* destination);
    // Up to 4096 bytes: the count; 0 with bytes emptied when nothing came in time;
    // -1 with bytes untouched when the socket layer failed.
    int ReceiveBytes(std::vector<unsigned char>& bytes, KNIPAddr* sender, int timeoutSeconds);
    int ReceiveString(std::string& text, KNIPAddr* sender, int timeoutSeconds);

    // Writes one framed message; returns the payload length, or -1 (nothing sent)
    // when the payload exceeds kMaxFramePayload. KNException passes through.
    int SendFramedMessage(const std::vector<unsigned char>& payload, const KNIPAddr* destination = nullptr);
    // Reads one framed message, waiting up to the time-out before every read.
    // Returns the payload length, or -1 (payload emptied) on a time-out, a wrong
    // magic or trailer, a digest mismatch or a length over kMaxFramePayload.
    // Bytes after the frame are kept for the next call. KNException passes through
    // (for instance "recv" when the peer closed the stream).
    int ReceiveFramedMessage(std::vector<unsigned char>& payload, int timeoutSeconds);

    // The same two with one limit for the whole frame, counted from the call (the
    // allowance for the length from when the header has come), so that a peer that
    // trickles or stops reading cannot stretch a transfer. They wait through the
    // waiter (on the socket alone when null) and never block beyond the limit; -1
    // also when the time is up, and the stream is then out of step. Sending returns
    // the payload length, or -1 (nothing sent) for a payload over kMaxFramePayload.
    // KNException passes through.
    // KNException passes through. failure, when given, says why a frame was not read.
    int SendFramedMessage(const std::vector<unsigned char>& payload, const FrameTimeLimit& limit,
                          StreamWaiter* waiter = nullptr);
    int ReceiveFramedMessage(std::vector<unsigned char>& payload, const FrameTimeLimit& limit,
                             StreamWaiter* waiter = nullptr, FrameFailure* failure = nullptr);

    bool IsBound() const { return m_Bound; }
    const KNIPAddr& GetAddress() const { return m_Address; }
    KNTCPSocket& GetSocket() { return m_Socket; }

private:
    // How a read waits: up to perReadSeconds before each read, or, with a waiter,
    // until the deadline (GetMillisecondClock milliseconds).
    struct ReadWait
    {
        int perReadSeconds;
        StreamWaiter* waiter;
        uint64_t deadlineMs;
    };

    static std::vector<unsigned char> BuildFrame(const std::vector<unsigned char>& payload);
    size_t Available() const { return m_Pending.size() - m_PendingStart; }
    const unsigned char* PendingData() const { return m_Pending.data() + m_PendingStart; }
    void Consume(size_t count);
    void DropPending();
    // Waits for and reads one more piece into the pending bytes; false on time-out.
    bool ReadMore(const ReadWait& wait);
    // One frame; with a waiter the deadline grows by the length allowance once the
    // header is read.
    int ReceiveFrame(std::vector<unsigned char>& payload, ReadWait& wait, uint32_t bytesPerSecond,
                     FrameFailure& failure);
    int FailFrame(std::vector<unsigned char>& payload);

    bool m_Bound;
    KNIPAddr m_Address;
    KNTCPSocket m_Socket;
    // Bytes read from the stream but not yet handed out (what followed a frame).
    std::vector<unsigned char> m_Pending;
    size_t m_PendingStart = 0;
};
