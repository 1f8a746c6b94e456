#pragma once

// A raw UDP peer for tests: plain POSIX sockets, no project classes, so that a
// fault in the project's own socket or protocol code cannot hide behind it.

#include "Protocol/QVMessageTags.h"

#include <cstdint>
#include <string>
#include <vector>

namespace TestSupport {

struct UdpEndpoint
{
    std::string ip;
    uint16_t port = 0;

    // "a.b.c.d(port)", the form the protocol prints a sender in.
    std::string Text() const;
    bool operator==(const UdpEndpoint& other) const { return ip == other.ip && port == other.port; }
    bool operator!=(const UdpEndpoint& other) const { return !(*this == other); }
};

// Largest datagram a peer receives whole (more than the protocol's limit, so a
// test can see a datagram that is too long).
constexpr size_t kRawPeerMaxDatagram = 65536;

struct Datagram
{
    std::string bytes;
    UdpEndpoint from;

    // The datagram cut at each NUL, every piece kept (a last piece without a NUL
    // ends at the datagram's end).
    std::vector<std::string> Pieces() const;
    // The protocol's reading: tag first, then the arguments; 0x7F reads as the
    // empty text, an empty string ends the message, at most 4096 bytes are read.
    std::vector<std::string> Strings() const;
    std::string Tag() const;
    std::vector<std::string> Args() const;
};

// Each string followed by a NUL; an empty string is written as 0x7F.
std::string PackMessage(const std::vector<std::string>& strings);
// Each string followed by a NUL, written as it is (for malformed datagrams).
std::string PackRaw(const std::vector<std::string>& strings);
// The protocol's reading of raw bytes (see Datagram::Strings).
std::vector<std::string> ReadMessage(const std::string& bytes);

class RawUdpPeer
{
public:
    // Binds to ip (any 127.0.0.x) and port; port 0 takes a free port chosen by
    // the system. broadcast: allow sending to 127.255.255.255. Throws
    // std::runtime_error when the socket cannot be made or bound.
    explicit RawUdpPeer(const std::string& ip = "127.0.0.1", uint16_t port = 0, bool broadcast = false);
    ~RawUdpPeer();
    RawUdpPeer(const RawUdpPeer&) = delete;
    RawUdpPeer& operator=(const RawUdpPeer&) = delete;

    const std::string& Ip() const { return m_Ip; }
    uint16_t Port() const { return m_Port; }
    UdpEndpoint Endpoint() const { return UdpEndpoint{m_Ip, m_Port}; }
    int Descriptor() const { return m_Fd; }

    // True when every byte went out in one datagram.
    bool SendBytes(const std::string& bytes, const UdpEndpoint& to);
    // The strings in the protocol's wire form (PackMessage).
    bool Send(const std::vector<std::string>& strings, const UdpEndpoint& to);

    // Waits up to timeoutMs for one datagram; false when none came.
    bool Receive(Datagram& out, int timeoutMs);
    // Waits up to timeoutMs for a datagram whose tag is tag; others are dropped.
    bool ReceiveTag(const std::string& tag, Datagram& out, int timeoutMs);
    // The protocol's reading of the next datagram; empty when none came.
    std::vector<std::string> ReceiveStrings(int timeoutMs, UdpEndpoint* from = nullptr);
    // Drops every datagram already waiting; returns how many.
    int Drain();
    // Sends the message and returns the strings of the first answer with answerTag;
    // empty when none came within timeoutMs.
    std::vector<std::string> Ask(const std::vector<std::string>& message, const UdpEndpoint& to,
                                 const std::string& answerTag, int timeoutMs);

private:
    int m_Fd = -1;
    std::string m_Ip;
    uint16_t m_Port = 0;
};

// A program copy's session start in the server's ten-argument form.
std::vector<std::string> SessionStartMessage(const std::string& uid, int clientId = 0,
                                             int protocol = QVProtocol::kProtocolVersion);

// A UDP port on ip that was free a moment ago (never 7312).
uint16_t FreeUdpPort(const std::string& ip = "127.0.0.1");

} // namespace TestSupport
