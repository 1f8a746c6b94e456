/*
 * Gathers packed replies in fixed slots and sends them with as few system calls as it can. The
 * constructor ties each header to its slot's buffers once, Add fills the next slot and sends a
 * full batch first, and Flush empties the slots. Gathered replies wait until Flush runs, so a
 * caller must end its round with one.
 */
#include "Projects/Quorvis/Server/QuorvisDatagramBatch.h"

#include "Protocol/SerialiseMessage.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>

QuorvisSendBatch::QuorvisSendBatch()
{
    std::memset(m_Headers, 0, sizeof(m_Headers));
    for (int i = 0; i < kSlots; ++i)
    {
        m_Vectors[i].iov_base = m_Bytes[i];
        m_Headers[i].msg_hdr.msg_name = &m_To[i];
        m_Headers[i].msg_hdr.msg_namelen = sizeof(sockaddr_in);
        m_Headers[i].msg_hdr.msg_iov = &m_Vectors[i];
        m_Headers[i].msg_hdr.msg_iovlen = 1;
    }
}

long QuorvisSendBatch::Add(int descriptor, const KNIPAddr& to, uint32_t from, const std::string& tag,
                           const std::vector<std::string>& arguments)
{
    if (m_Count == kSlots)
        Flush(descriptor);
    // The slot counts only once m_Count grows, so a message refused here leaves it free for the
    // next.
    const long length = PackMessage(m_Bytes[m_Count], sizeof(m_Bytes[m_Count]), tag, arguments);
    if (!FitsInDatagram(length))
        return -1;
    m_To[m_Count] = to.GetSockAddrIn();
    m_Vectors[m_Count].iov_len = static_cast<size_t>(length);
    SetSource(m_Headers[m_Count].msg_hdr, m_Source[m_Count], from);
    ++m_Count;
    return length;
}

void QuorvisSendBatch::Flush(int descriptor)
{
    int sent = 0;
    while (sent < m_Count)
    {
        // A short count is normal, and an error concerns the first message handed over, which is
        // why skipping one is enough.
        const int result =
            ::sendmmsg(descriptor, m_Headers + sent, static_cast<unsigned>(m_Count - sent), MSG_NOSIGNAL);
        if (result > 0)
            sent += result;
        else if (result < 0 && errno == EINTR)
            continue;
        else
            ++sent; // the first of the rest was refused: it is dropped, the others still go
    }
    m_Count = 0;
}

void QuorvisSendBatch::SetSource(msghdr& header, unsigned char* control, uint32_t from)
{
    if (from == 0)
    {
        // Slots are reused, so an earlier reply's source address must be cleared.
        header.msg_control = nullptr;
        header.msg_controllen = 0;
        return;
    }
    std::memset(control, 0, kSourceBytes);
    header.msg_control = control;
    // CMSG_FIRSTHDR yields null unless the length is already set.
    header.msg_controllen = kSourceBytes;
    cmsghdr* entry = CMSG_FIRSTHDR(&header);
    entry->cmsg_level = IPPROTO_IP;
    entry->cmsg_type = IP_PKTINFO;
    entry->cmsg_len = CMSG_LEN(sizeof(in_pktinfo));
    in_pktinfo info = {};
    info.ipi_spec_dst.s_addr = htonl(from);
    std::memcpy(CMSG_DATA(entry), &info, sizeof(info));
}
