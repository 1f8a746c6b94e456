/*
 * Takes the server's UDP messages in and sends its own out. A datagram is read into a fixed
 * buffer, parsed, and offered to the client side and the management side, each behind its own
 * access check. The local address it came to travels along: it is held while the message is
 * handled and remembered for its sender, so that ReplySource can choose the address an answer or a
 * later message leaves from. Buffers and the address in hand are members, so one message must be
 * finished before the next is read.
 */
#include "Projects/Quorvis/Server/Quorvis.h"

#include "Protocol/QVMessageTags.h"
#include "Protocol/QVReceiveBatch.h"
#include "Protocol/SerialiseMessage.h"
#include "Utils/Network/KNException.h"
#include "Utils/Network/SimpleUDPSocket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unordered_set>

namespace {
// A refused message with another client tag leaves no line in the log.
bool IsLoggedRefusedClientTag(const std::string& tag)
{
    return tag == QVTag::SessionStart || tag == QVTag::PollAnswer || tag == QVTag::Exit;
}

// Every management request: a refused one is logged by its name.
bool IsManagementTag(const std::string& tag)
{
    // Built once, at the first call. A new management tag has to be added here too, or its refusal
    // goes unlogged and its sender's source address is not remembered.
    static const std::unordered_set<std::string> kTags = {
        QVTag::StatusRequest,         QVTag::CloseClientsRequest,    QVTag::WarnClientsRequest,
        QVTag::SendLogRequest,        QVTag::LogMarkRequest,         QVTag::LogCommentRequest,
        QVTag::LogStatusRequest,      QVTag::ReopenLogRequest,       QVTag::RestartStateRequest,
        QVTag::OpenStreamLinkRequest, QVTag::CloseStreamLinkRequest, QVTag::StartServerRequest,
        QVTag::StopServerRequest,     QVTag::RestartServerRequest,   QVTag::QuitServerRequest,
        QVTag::GetVariableRequest,    QVTag::SetVariableRequest};
    return kTags.count(tag) > 0;
}
} // namespace

// The result tells only whether datagrams will report the address they came to; a failed buffer
// enlargement is logged and does not change it.
bool Quorvis::PrepareSocket(SimpleUDPSocket& socket)
{
    try
    {
        socket.GetSocket().SetOption(SO_RCVBUF, kReceiveBufferBytes);
    }
    catch (const KNException& e)
    {
        // The system's default buffer still works, only bursts overflow sooner.
        LogText(std::string("Could not enlarge the receive buffer: ") + e.GetText(), kLogEvent);
    }
    const int on = 1;
    if (::setsockopt(socket.GetSocket().GetDescriptor(), IPPROTO_IP, IP_PKTINFO, &on, sizeof(on)) == 0)
        return true;
    LogText(std::string("Cannot learn the address each datagram comes to: ") + std::strerror(errno) +
                "; answers leave from the address the system picks",
            kLogEvent);
    return false;
}

// Gives kNothingWaiting without a socket or with an empty queue, 0 when a datagram was taken but
// dropped or the read failed otherwise, and the length when out holds a message.
int Quorvis::ReadDatagram(QVMessage& out)
{
    SimpleUDPSocket* socket = m_UDPSocket.Get();
    if (!socket)
        return kNothingWaiting;
    // One look without waiting, into the server's own buffer: nothing is allocated
    // for the bytes of a datagram.
    sockaddr_in from = {};
    iovec bytes = {m_ReceiveBuffer, sizeof(m_ReceiveBuffer)};
    // Room for one in_pktinfo with its header and padding, aligned because the kernel writes a
    // cmsghdr at its start.
    alignas(cmsghdr) unsigned char control[CMSG_SPACE(sizeof(in_pktinfo))];
    msghdr header = {};
    header.msg_name = &from;
    header.msg_namelen = sizeof(from);
    header.msg_iov = &bytes;
    header.msg_iovlen = 1;
    header.msg_control = control;
    header.msg_controllen = sizeof(control);
    const ssize_t length = ::recvmsg(socket->GetSocket().GetDescriptor(), &header, MSG_DONTWAIT);
    if (length < 0)
        return errno == EAGAIN || errno == EWOULDBLOCK ? kNothingWaiting : 0;
    // A datagram longer than the protocol allows is dropped whole, never cut and handled.
    if (length == 0 || length > QVProtocol::kMaxDatagramBytes || from.sin_family != AF_INET)
        return 0;
    // Cleared first: a datagram that carries no local address must not inherit the one of the
    // datagram before.
    m_ReadLocal = 0;
    QVLocalAddressOf(header, m_ReadLocal);
    out.SetSender(KNIPAddr(ntohl(from.sin_addr.s_addr), ntohs(from.sin_port)));
    if (out.ReadDatagram(m_ReceiveBuffer, static_cast<size_t>(length)) <= 0)
        return 0;
    return static_cast<int>(length);
}

// Handles at most one datagram and does not wait for it. False also covers a datagram that was
// read and dropped, so it does not prove that the queue is empty.
bool Quorvis::ReceiveMessage(QVMessage& out)
{
    SimpleUDPSocket* socket = m_UDPSocket.Get();
    if (!socket || !socket->WaitForData(0))
        return false;
    if (ReadDatagram(out) <= 0)
        return false;
    HandleMessage(out, m_ReadLocal);
    return true;
}

// The two access checks are independent: a sender allowed both has its message offered to both
// dispatchers, the client one first.
void Quorvis::HandleMessage(const QVMessage& message, uint32_t local)
{
    const KNIPAddr& sender = message.GetSender();
    const uint32_t address = sender.GetAddress();
    const std::string& tag = message.GetTag();
    // Its answers leave from the address it came to, whoever the sender is.
    m_HandledSender = sender;
    m_HandledLocal = local;

    if (m_Settings.CanAccess(address, QuorvisSettings::ALLOW_CLIENT))
    {
        // The entry is looked up after the dispatch, not before: a client this message added gets
        // its address at once, and no pointer is held across changes to the list.
        DispatchClientMessage(GetServerTime(), sender, tag, message.GetArguments());
        // Its polls and notices leave from where the client last reached the server.
        if (local != 0)
            if (QVClientInfo* const entry = m_Clients.FindByAddress(sender))
                entry->m_LocalAddress = local;
    }
    else if (IsLoggedRefusedClientTag(tag))
        LogLineLimited(QuorvisLogLimiter::REFUSED_CLIENT_MESSAGE, "Access control ignored client message", sender,
                       kLogEvent);

    if (m_Settings.CanAccess(address, QuorvisSettings::ALLOW_MANAGE))
    {
        // Only management tags are remembered, so that ordinary messages from an address that may
        // also manage do not push real managers out of the small table.
        if (local != 0 && IsManagementTag(tag))
            RememberManagerSource(sender, local);
        DispatchManagementMessage(GetServerTime(), sender, tag, message.GetArguments());
    }
    // A refused management request is always written, with its name.
    else if (IsManagementTag(tag))
        LogLine("Access control ignored management message " + tag, sender, kLogEvent);
    // From here on ReplySource goes by what was remembered. m_HandledSender may keep its old
    // value, because it is compared only while this is not 0.
    m_HandledLocal = 0;
}

// Keeps at most kRememberedManagers pairs of manager and local address. A known manager is updated
// in its place, so it does not become younger by writing again.
void Quorvis::RememberManagerSource(const KNIPAddr& manager, uint32_t local)
{
    const uint64_t key = QVClientList::AddressKey(manager);
    for (std::pair<uint64_t, uint32_t>& known : m_ManagerSources)
        if (known.first == key)
        {
            known.second = local;
            return;
        }
    if (m_ManagerSources.size() < kRememberedManagers)
    {
        m_ManagerSources.emplace_back(key, local);
        return;
    }
    // Once the table is full the places are overwritten in turn, starting again at the first after
    // the last.
    m_ManagerSources[m_NextManagerSource] = {key, local};
    m_NextManagerSource = (m_NextManagerSource + 1) % kRememberedManagers;
}

// Goes from the surest knowledge to the least: the message in hand, the client's entry, the
// remembered managers. 0 means that no address is known.
uint32_t Quorvis::ReplySource(const KNIPAddr& to) const
{
    if (m_HandledLocal != 0 && to == m_HandledSender)
        return m_HandledLocal;
    // A client's entry settles it even when its address is still 0; the managers are then not
    // searched.
    if (const QVClientInfo* const entry = m_Clients.FindByAddress(to))
        return entry->m_LocalAddress;
    const uint64_t key = QVClientList::AddressKey(to);
    for (const std::pair<uint64_t, uint32_t>& known : m_ManagerSources)
        if (known.first == key)
            return known.second;
    return 0;
}

// Gives 0 without a socket and -1 when the message is too long or the send fails; otherwise the
// bytes sent, or inside a batch whatever the batch's Add gives.
int Quorvis::SendMessage(const KNIPAddr& to, const std::string& tag, const std::vector<std::string>& arguments)
{
    SimpleUDPSocket* socket = m_UDPSocket.Get();
    if (!socket)
        return 0;
    const int descriptor = socket->GetSocket().GetDescriptor();
    const uint32_t from = ReplySource(to);
    // The source address is already chosen at this point, while the message being answered is
    // still in hand; a later choice could find it gone.
    if (m_BatchDepth > 0)
        return static_cast<int>(m_SendBatch->Add(descriptor, to, from, tag, arguments));
    const long length = PackMessage(m_SendBytes, sizeof(m_SendBytes), tag, arguments);
    // A message that does not fit one datagram is refused, never cut.
    if (!FitsInDatagram(length))
        return -1;
    sockaddr_in destination = to.GetSockAddrIn();
    iovec bytes = {m_SendBytes, static_cast<size_t>(length)};
    msghdr header = {};
    header.msg_name = &destination;
    header.msg_namelen = sizeof(destination);
    header.msg_iov = &bytes;
    header.msg_iovlen = 1;
    QuorvisSendBatch::SetSource(header, m_SendSource, from);
    const ssize_t sent = ::sendmsg(descriptor, &header, MSG_NOSIGNAL);
    return sent < 0 ? -1 : static_cast<int>(sent);
}
