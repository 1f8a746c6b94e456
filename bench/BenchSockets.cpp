#include "BenchSockets.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <linux/sock_diag.h>
#include <poll.h>
#include <stdexcept>
#include <unistd.h>

namespace Bench {

namespace {
std::runtime_error SystemError(const std::string& what)
{
    return std::runtime_error(what + ": " + std::strerror(errno));
}
} // namespace

sockaddr_in Address(uint32_t ip, uint16_t port)
{
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(ip);
    address.sin_port = htons(port);
    return address;
}

std::string AddressText(const sockaddr_in& address)
{
    char ip[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &address.sin_addr, ip, sizeof(ip));
    return std::string(ip) + "(" + std::to_string(ntohs(address.sin_port)) + ")";
}

UdpSocket::UdpSocket(uint32_t ip, uint16_t port) : m_Fd(::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0))
{
    if (m_Fd < 0)
        throw SystemError("socket");
    const sockaddr_in address = Address(ip, port);
    if (::bind(m_Fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0)
    {
        const std::runtime_error error = SystemError("bind " + AddressText(address));
        ::close(m_Fd);
        throw error;
    }
}

UdpSocket::~UdpSocket()
{
    if (m_Fd >= 0)
        ::close(m_Fd);
}

UdpSocket::UdpSocket(UdpSocket&& other) noexcept : m_Fd(other.m_Fd)
{
    other.m_Fd = -1;
}

sockaddr_in UdpSocket::Local() const
{
    sockaddr_in address = {};
    socklen_t size = sizeof(address);
    ::getsockname(m_Fd, reinterpret_cast<sockaddr*>(&address), &size);
    return address;
}

int UdpSocket::SetReceiveBuffer(int bytes, bool force) const
{
    if (!force || ::setsockopt(m_Fd, SOL_SOCKET, SO_RCVBUFFORCE, &bytes, sizeof(bytes)) != 0)
        ::setsockopt(m_Fd, SOL_SOCKET, SO_RCVBUF, &bytes, sizeof(bytes));
    int granted = 0;
    socklen_t size = sizeof(granted);
    ::getsockopt(m_Fd, SOL_SOCKET, SO_RCVBUF, &granted, &size);
    return granted;
}

bool UdpSocket::Send(const sockaddr_in& to, const char* bytes, size_t length) const
{
    return ::sendto(m_Fd, bytes, length, 0, reinterpret_cast<const sockaddr*>(&to), sizeof(to)) ==
           static_cast<ssize_t>(length);
}

bool UdpSocket::WaitReadable(int milliseconds) const
{
    pollfd entry = {m_Fd, POLLIN, 0};
    return ::poll(&entry, 1, milliseconds) > 0;
}

int UdpSocket::Drain() const
{
    char byte;
    int count = 0;
    while (::recv(m_Fd, &byte, sizeof(byte), MSG_DONTWAIT) >= 0)
        ++count;
    return count;
}

unsigned long UdpSocket::KernelDrops() const
{
    uint32_t memory[SK_MEMINFO_VARS] = {};
    socklen_t size = sizeof(memory);
    if (::getsockopt(m_Fd, SOL_SOCKET, SO_MEMINFO, memory, &size) != 0 || size <= SK_MEMINFO_DROPS * sizeof(uint32_t))
        return 0;
    return memory[SK_MEMINFO_DROPS];
}

ReceiveBatch::ReceiveBatch(size_t capacity, size_t datagramBytes) :
    m_DatagramBytes(datagramBytes),
    m_Buffers(capacity * datagramBytes),
    m_Vectors(capacity),
    m_Senders(capacity),
    m_Headers(capacity)
{
    Reset();
}

void ReceiveBatch::Reset()
{
    for (size_t i = 0; i < m_Headers.size(); ++i)
    {
        m_Vectors[i] = {&m_Buffers[i * m_DatagramBytes], m_DatagramBytes};
        m_Headers[i] = {};
        m_Headers[i].msg_hdr.msg_iov = &m_Vectors[i];
        m_Headers[i].msg_hdr.msg_iovlen = 1;
        m_Headers[i].msg_hdr.msg_name = &m_Senders[i];
        m_Headers[i].msg_hdr.msg_namelen = sizeof(sockaddr_in);
    }
}

size_t ReceiveBatch::Receive(int fd)
{
    if (m_Count > 0)
        Reset();
    const int count = ::recvmmsg(fd, m_Headers.data(), static_cast<unsigned>(m_Headers.size()), MSG_DONTWAIT, nullptr);
    m_Count = count > 0 ? static_cast<size_t>(count) : 0;
    return m_Count;
}

size_t ReceiveBatch::SendBack(int fd)
{
    // Each header already names its sender; only the lengths change.
    for (size_t i = 0; i < m_Count; ++i)
        m_Vectors[i].iov_len = m_Headers[i].msg_len;
    size_t sent = 0;
    while (sent < m_Count)
    {
        const int count = ::sendmmsg(fd, &m_Headers[sent], static_cast<unsigned>(m_Count - sent), 0);
        if (count <= 0)
            break;
        sent += static_cast<size_t>(count);
    }
    return sent;
}

DatagramSender::DatagramSender(const sockaddr_in& to, const std::vector<std::string>& datagrams, size_t batch) :
    m_To(to),
    m_Datagrams(datagrams)
{
    // Whole rounds of the set, at least a batch: header i carries datagram i % n.
    const size_t count = m_Datagrams.size() * ((batch + m_Datagrams.size() - 1) / m_Datagrams.size());
    m_Vectors.resize(count);
    m_Headers.resize(count);
    for (size_t i = 0; i < count; ++i)
    {
        std::string& datagram = m_Datagrams[i % m_Datagrams.size()];
        m_Vectors[i] = {&datagram[0], datagram.size()};
        m_Headers[i] = {};
        m_Headers[i].msg_hdr.msg_iov = &m_Vectors[i];
        m_Headers[i].msg_hdr.msg_iovlen = 1;
        m_Headers[i].msg_hdr.msg_name = &m_To;
        m_Headers[i].msg_hdr.msg_namelen = sizeof(m_To);
    }
}

size_t DatagramSender::Send(int fd, size_t count)
{
    size_t sent = 0;
    while (sent < count)
    {
        const size_t chunk = std::min(count - sent, m_Headers.size() - m_Next);
        const int taken = ::sendmmsg(fd, &m_Headers[m_Next], static_cast<unsigned>(chunk), 0);
        if (taken <= 0)
            break;
        sent += static_cast<size_t>(taken);
        m_Next = (m_Next + static_cast<size_t>(taken)) % m_Headers.size();
        if (static_cast<size_t>(taken) < chunk)
            break;
    }
    return sent;
}

} // namespace Bench
