#pragma once

// Datagrams read in batches: one recvmmsg reads as many as wait, up to Slots, into
// buffers made once with the batch, so that no datagram costs an allocation or a
// system call of its own. The batch reads a socket descriptor it does not own. On a
// socket that asks for it (IP_PKTINFO), it also tells the local address each
// datagram came to.

#include "Protocol/QVMessageTags.h"
#include "Utils/Network/KNIPAddr.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <netinet/in.h>
#include <sys/socket.h>

// The local address a received datagram came to, from its header's control data
// (IP_PKTINFO), as the system gives it for an answer (a broadcast's gives the
// address of the interface it came in on); false when the socket did not ask for it.
inline bool QVLocalAddressOf(const msghdr& received, uint32_t& address)
{
    msghdr header = received;
    for (cmsghdr* entry = CMSG_FIRSTHDR(&header); entry; entry = CMSG_NXTHDR(&header, entry))
    {
        if (entry->cmsg_level != IPPROTO_IP || entry->cmsg_type != IP_PKTINFO ||
            entry->cmsg_len < CMSG_LEN(sizeof(in_pktinfo)))
            continue;
        in_pktinfo info;
        std::memcpy(&info, CMSG_DATA(entry), sizeof(info));
        address = ntohl(info.ipi_spec_dst.s_addr);
        return true;
    }
    return false;
}

template <int Slots>
class QVReceiveBatch
{
public:
    // Datagrams read in one call.
    static constexpr int kSlots = Slots;

    QVReceiveBatch()
    {
        std::memset(m_Headers, 0, sizeof(m_Headers));
        for (int i = 0; i < kSlots; ++i)
        {
            m_Vectors[i].iov_base = m_Bytes[i];
            m_Vectors[i].iov_len = sizeof(m_Bytes[i]);
            m_Headers[i].msg_hdr.msg_iov = &m_Vectors[i];
            m_Headers[i].msg_hdr.msg_iovlen = 1;
        }
    }
    QVReceiveBatch(const QVReceiveBatch&) = delete;
    QVReceiveBatch& operator=(const QVReceiveBatch&) = delete;

    // Reads what waits, at most kSlots datagrams, without waiting: how many were
    // read; 0 when none waited, -1 when the socket failed (errno says why).
    int Read(int descriptor)
    {
        for (int i = 0; i < kSlots; ++i)
        {
            m_Headers[i].msg_hdr.msg_name = &m_From[i];
            m_Headers[i].msg_hdr.msg_namelen = sizeof(sockaddr_in);
            m_Headers[i].msg_hdr.msg_control = m_Control[i];
            m_Headers[i].msg_hdr.msg_controllen = sizeof(m_Control[i]);
            m_Headers[i].msg_hdr.msg_flags = 0;
            m_Headers[i].msg_len = 0;
        }
        const int count = ::recvmmsg(descriptor, m_Headers, kSlots, MSG_DONTWAIT, nullptr);
        if (count >= 0)
            return count;
        return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR ? 0 : -1;
    }

    // Datagram i of the last Read: its bytes and length, whether it was longer than
    // the protocol allows (it is then cut here and must be dropped), and its
    // sender (false for one that is not IPv4).
    const unsigned char* GetBytes(int i) const { return m_Bytes[i]; }
    size_t GetLength(int i) const { return m_Headers[i].msg_len; }
    bool IsTooLong(int i) const
    {
        return (m_Headers[i].msg_hdr.msg_flags & MSG_TRUNC) != 0 ||
               m_Headers[i].msg_len > static_cast<unsigned>(QVProtocol::kMaxDatagramBytes);
    }
    bool GetSender(int i, KNIPAddr& sender) const
    {
        if (m_Headers[i].msg_hdr.msg_namelen < sizeof(sockaddr_in) || m_From[i].sin_family != AF_INET)
            return false;
        sender = KNIPAddr(ntohl(m_From[i].sin_addr.s_addr), ntohs(m_From[i].sin_port));
        return true;
    }
    // The local address datagram i came to (QVLocalAddressOf).
    bool GetLocalAddress(int i, uint32_t& address) const { return QVLocalAddressOf(m_Headers[i].msg_hdr, address); }

private:
    // One byte more than the protocol's longest, so that a longer one shows.
    unsigned char m_Bytes[kSlots][QVProtocol::kMaxDatagramBytes + 1];
    sockaddr_in m_From[kSlots];
    alignas(cmsghdr) unsigned char m_Control[kSlots][CMSG_SPACE(sizeof(in_pktinfo))];
    iovec m_Vectors[kSlots];
    mmsghdr m_Headers[kSlots];
};
