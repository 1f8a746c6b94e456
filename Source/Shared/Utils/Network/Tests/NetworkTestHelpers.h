#pragma once

#include "Utils/Network/KNIPAddr.h"
#include "Utils/Network/KNSocket.h"

#include <arpa/inet.h>
#include <cstdint>
#include <netinet/in.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace NetworkTest
{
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
