#pragma once

// Loopback UDP sockets for the benchmark's processes, with batched reads and
// writes (recvmmsg/sendmmsg). Plain system calls and no project classes: the
// benchmark looks at the server from outside. Failures to make or bind a socket
// throw std::runtime_error with the system's reason.

#include <cstdint>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <vector>

namespace Bench {

// 127.0.0.1 in host order: the server, the raw loops and the measuring sockets.
constexpr uint32_t kLoopback = 0x7F000001;

// ip and port in host order.
sockaddr_in Address(uint32_t ip, uint16_t port);
// "a.b.c.d(port)", the form the server writes a sender in.
std::string AddressText(const sockaddr_in& address);

// A non-blocking UDP socket bound to ip and port (0: a free port the system picks);
// closed on destruction.
class UdpSocket
{
public:
    explicit UdpSocket(uint32_t ip, uint16_t port = 0);
    ~UdpSocket();
    UdpSocket(UdpSocket&& other) noexcept;
    UdpSocket& operator=(UdpSocket&& other) = delete;
    UdpSocket(const UdpSocket&) = delete;
    UdpSocket& operator=(const UdpSocket&) = delete;

    int Fd() const { return m_Fd; }
    sockaddr_in Local() const;
    // Asks for a receive buffer of this many bytes: the size the kernel grants (it
    // counts its own bookkeeping too). The system's maximum caps the size, unless
    // forced and the process may pass it.
    int SetReceiveBuffer(int bytes, bool force = false) const;
    // One datagram: false when the kernel refused it.
    bool Send(const sockaddr_in& to, const char* bytes, size_t length) const;
    bool Send(const sockaddr_in& to, const std::string& bytes) const { return Send(to, bytes.data(), bytes.size()); }
    // Waits up to the milliseconds (-1: for ever) for a datagram to read.
    bool WaitReadable(int milliseconds) const;
    // Reads and drops every datagram waiting now: how many.
    int Drain() const;
    // The datagrams the kernel dropped on this socket so far (a full buffer).
    unsigned long KernelDrops() const;

private:
    int m_Fd;
};

// Room for up to capacity datagrams of at most datagramBytes each, read in one
// recvmmsg call.
class ReceiveBatch
{
public:
    ReceiveBatch(size_t capacity, size_t datagramBytes);
    ReceiveBatch(const ReceiveBatch&) = delete;
    ReceiveBatch& operator=(const ReceiveBatch&) = delete;

    // Reads what waits now, at most the capacity, without waiting: the count (0
    // when none waits or the read failed).
    size_t Receive(int fd);
    size_t Count() const { return m_Count; }
    const char* Data(size_t index) const { return &m_Buffers[index * m_DatagramBytes]; }
    size_t Length(size_t index) const { return m_Headers[index].msg_len; }
    std::string Bytes(size_t index) const { return std::string(Data(index), Length(index)); }
    const sockaddr_in& From(size_t index) const { return m_Senders[index]; }
    // Sends every datagram of the last read back to its sender, as it came, in
    // sendmmsg calls: how many the kernel took.
    size_t SendBack(int fd);

private:
    void Reset();

    size_t m_DatagramBytes;
    std::vector<char> m_Buffers;
    std::vector<iovec> m_Vectors;
    std::vector<sockaddr_in> m_Senders;
    std::vector<mmsghdr> m_Headers;
    size_t m_Count = 0;
};

// Sends datagrams of a fixed set to one address in sendmmsg calls of up to a
// batch, taking the set's datagrams in turn (a set of one: copies of it).
class DatagramSender
{
public:
    DatagramSender(const sockaddr_in& to, const std::vector<std::string>& datagrams, size_t batch);
    DatagramSender(const DatagramSender&) = delete;
    DatagramSender& operator=(const DatagramSender&) = delete;

    // Sends count datagrams: how many the kernel took (it stops at the first refusal).
    size_t Send(int fd, size_t count);

private:
    sockaddr_in m_To;
    std::vector<std::string> m_Datagrams;
    std::vector<iovec> m_Vectors;
    std::vector<mmsghdr> m_Headers;
    size_t m_Next = 0;
};

} // namespace Bench
