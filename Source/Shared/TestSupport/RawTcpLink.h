#pragma once

// Raw TCP for tests: a listener, a connected stream, and the framed transfer
// written and read byte by byte ("MULT", 32-bit big-endian length, payload,
// "EOM.", 16-byte MD5 of the payload). Plain POSIX sockets and an MD5 of its
// own, so a fault in the project's socket or digest code cannot hide behind it.

#include <cstdint>
#include <memory>
#include <string>

namespace TestSupport {

// The 16 raw bytes of the MD5 digest of the bytes.
std::string Md5Digest(const std::string& bytes);
// One whole frame around the payload.
std::string PackFrame(const std::string& payload);

// A port number that was free a moment ago for both UDP and TCP on ip (the
// fake server's stream link listens on its datagram port's number).
uint16_t FreeUdpAndTcpPort(const std::string& ip = "127.0.0.1");

class RawTcpStream
{
public:
    explicit RawTcpStream(int fd) : m_Fd(fd) {}
    ~RawTcpStream();
    RawTcpStream(const RawTcpStream&) = delete;
    RawTcpStream& operator=(const RawTcpStream&) = delete;

    // Connects to ip:port, from the loopback address fromIp when one is given (a
    // peer at that address); null when refused.
    static std::unique_ptr<RawTcpStream> Connect(const std::string& ip, uint16_t port,
                                                 const std::string& fromIp = std::string());

    // Every byte, or false.
    bool SendAll(const std::string& bytes);
    bool SendFrame(const std::string& payload) { return SendAll(PackFrame(payload)); }
    // Exactly count bytes within timeoutMs (per read), or false.
    bool ReceiveExactly(size_t count, std::string& out, int timeoutMs);
    // One frame checked in full (magic, length, trailer, digest); false otherwise.
    bool ReceiveFrame(std::string& payload, int timeoutMs);
    // True when the peer closed the stream within timeoutMs (all bytes read).
    bool WaitForClose(int timeoutMs);
    // The peer's dotted quad.
    std::string PeerIp() const;
    void Close();
    // Hands the descriptor over (the stream no longer closes it).
    int Release();
    // The descriptor, to wait on it beside others; -1 once closed.
    int Descriptor() const { return m_Fd; }

private:
    int m_Fd;
};

class RawTcpListener
{
public:
    // Listens on ip:port (port 0: a free one). Throws std::runtime_error.
    explicit RawTcpListener(const std::string& ip = "127.0.0.1", uint16_t port = 0);
    ~RawTcpListener();
    RawTcpListener(const RawTcpListener&) = delete;
    RawTcpListener& operator=(const RawTcpListener&) = delete;

    uint16_t Port() const { return m_Port; }
    // One connection within timeoutMs; null when none came.
    std::unique_ptr<RawTcpStream> Accept(int timeoutMs);

private:
    int m_Fd = -1;
    uint16_t m_Port = 0;
};

} // namespace TestSupport
