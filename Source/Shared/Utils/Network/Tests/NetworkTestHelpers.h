#pragma once

#include "Utils/Network/KNIPAddr.h"
#include "Utils/Network/KNSocket.h"

#include <arpa/inet.h>
#include <cstdint>
#include <netinet/in.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace NetworkTest {
const uint32_t kLoopback = INADDR_LOOPBACK; // 127.0.0.1, host order

// The local port the system gave a socket.
inline uint16_t LocalPort(const KNSocket& socket)
{
    sockaddr_in address{};
    socklen_t size = sizeof(address);
    if (::getsockname(socket.GetDescriptor(), reinterpret_cast<sockaddr*>(&address), &size) != 0)
        throw std::runtime_error("getsockname");
    return ntohs(address.sin_port);
}

// A port that was free a moment ago, for constructors that take a port number.
inline uint16_t FreePort(int type)
{
    const int descriptor = ::socket(AF_INET, type, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    socklen_t size = sizeof(address);
    if (descriptor < 0 || ::bind(descriptor, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        ::getsockname(descriptor, reinterpret_cast<sockaddr*>(&address), &size) != 0)
        throw std::runtime_error("no free port");
    ::close(descriptor);
    return ntohs(address.sin_port);
}

inline KNIPAddr Loopback(uint16_t port)
{
    return KNIPAddr(kLoopback, port);
}
} // namespace NetworkTest

#include "Utils/MD5.h"
#include "Utils/Network/SimpleTCPSocket.h"

#include <vector>

namespace NetworkTest {
// The frame as the wire carries it, built here independently of the class.
inline std::vector<unsigned char> Frame(const std::vector<unsigned char>& payload)
{
    std::vector<unsigned char> frame = {'M', 'U', 'L', 'T'};
    const uint32_t n = static_cast<uint32_t>(payload.size());
    frame.push_back(static_cast<unsigned char>(n >> 24));
    frame.push_back(static_cast<unsigned char>(n >> 16));
    frame.push_back(static_cast<unsigned char>(n >> 8));
    frame.push_back(static_cast<unsigned char>(n));
    frame.insert(frame.end(), payload.begin(), payload.end());
    frame.insert(frame.end(), {'E', 'O', 'M', '.'});
    const std::vector<unsigned char> digest = MD5Digest(payload.data(), payload.size());
    frame.insert(frame.end(), digest.begin(), digest.end());
    return frame;
}

// Plain POSIX stream peers, so the classes under test are checked against the
// system itself and not against each other.

// A listening TCP socket on 127.0.0.1 with a port of the system's choice.
inline int RawListen(uint16_t& port, int backlog = 4)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(kLoopback);
    socklen_t size = sizeof(address);
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        ::listen(fd, backlog) != 0 || ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0)
        throw std::runtime_error("raw listen");
    port = ntohs(address.sin_port);
    return fd;
}

inline int RawConnect(uint16_t port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(kLoopback);
    address.sin_port = htons(port);
    if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0)
        throw std::runtime_error("raw connect");
    return fd;
}

inline int RawAccept(int listener)
{
    const int fd = ::accept(listener, nullptr, nullptr);
    if (fd < 0)
        throw std::runtime_error("raw accept");
    return fd;
}

inline void RawSendAll(int fd, const void* bytes, size_t length)
{
    const unsigned char* p = static_cast<const unsigned char*>(bytes);
    while (length > 0)
    {
        const ssize_t sent = ::send(fd, p, length, MSG_NOSIGNAL);
        if (sent <= 0)
            throw std::runtime_error("raw send");
        p += sent;
        length -= static_cast<size_t>(sent);
    }
}

inline void RawSendAll(int fd, const std::vector<unsigned char>& bytes)
{
    RawSendAll(fd, bytes.data(), bytes.size());
}

// Everything the peer writes until it closes the stream.
inline std::vector<unsigned char> RawReadUntilClose(int fd)
{
    std::vector<unsigned char> all;
    unsigned char buffer[8192];
    for (;;)
    {
        const ssize_t count = ::recv(fd, buffer, sizeof(buffer), 0);
        if (count <= 0)
            break;
        all.insert(all.end(), buffer, buffer + count);
    }
    return all;
}

// How long a link's connect may take on a loaded machine.
constexpr int kLinkConnectSeconds = 10;

// A SimpleTCPSocket connected to a raw peer.
struct Link
{
    Link()
    {
        uint16_t port = 0;
        listener = RawListen(port);
        socket.Connect(Loopback(port), kLinkConnectSeconds);
        peer = RawAccept(listener);
    }
    ~Link()
    {
        if (peer >= 0)
            ::close(peer);
        ::close(listener);
    }
    void ClosePeer()
    {
        ::close(peer);
        peer = -1;
    }

    int listener = -1;
    int peer = -1;
    SimpleTCPSocket socket;
};
} // namespace NetworkTest
