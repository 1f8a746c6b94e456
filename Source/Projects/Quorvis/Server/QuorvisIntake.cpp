#include "Projects/Quorvis/Server/Quorvis.h"

#include "Protocol/QVMessageTags.h"
#include "Protocol/SerialiseMessage.h"
#include "Utils/Network/SimpleUDPSocket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unordered_set>

namespace {
bool IsLoggedRefusedClientTag(const std::string& tag)
{
    return tag == QVTag::SessionStart || tag == QVTag::PollAnswer || tag == QVTag::Exit;
}

// Every management request: a refused one is logged by its name.
bool IsLoggedRefusedManagerTag(const std::string& tag)
{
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

int Quorvis::ReadDatagram(QVMessage& out)
{
    SimpleUDPSocket* socket = m_UDPSocket.Get();
    if (!socket)
        return kNothingWaiting;
    // One look without waiting, into the server's own buffer: nothing is allocated
    // for the bytes of a datagram.
    sockaddr_in from = {};
    socklen_t fromSize = sizeof(from);
    const ssize_t length = ::recvfrom(socket->GetSocket().GetDescriptor(), m_ReceiveBuffer, sizeof(m_ReceiveBuffer),
                                      MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&from), &fromSize);
    if (length < 0)
        return errno == EAGAIN || errno == EWOULDBLOCK ? kNothingWaiting : 0;
    // A datagram longer than the protocol allows is dropped whole, never cut and handled.
    if (length == 0 || length > QVProtocol::kMaxDatagramBytes || from.sin_family != AF_INET)
        return 0;
    out.SetSender(KNIPAddr(ntohl(from.sin_addr.s_addr), ntohs(from.sin_port)));
    if (out.ReadDatagram(m_ReceiveBuffer, static_cast<size_t>(length)) <= 0)
        return 0;
    return static_cast<int>(length);
}

bool Quorvis::ReceiveMessage(QVMessage& out)
{
    SimpleUDPSocket* socket = m_UDPSocket.Get();
    if (!socket || !socket->WaitForData(0))
        return false;
    if (ReadDatagram(out) <= 0)
        return false;
    HandleMessage(out);
    return true;
}

void Quorvis::HandleMessage(const QVMessage& message)
{
    const KNIPAddr& sender = message.GetSender();
    const uint32_t address = sender.GetAddress();
    const std::string& tag = message.GetTag();

    if (m_Settings.CanAccess(address, QuorvisSettings::ALLOW_CLIENT))
        DispatchClientMessage(GetServerTime(), sender, tag, message.GetArguments());
    else if (IsLoggedRefusedClientTag(tag))
        LogLineLimited(QuorvisLogLimiter::REFUSED_CLIENT_MESSAGE, "Access control ignored client message", sender,
                       kLogEvent);

    if (m_Settings.CanAccess(address, QuorvisSettings::ALLOW_MANAGE))
        DispatchManagementMessage(GetServerTime(), sender, tag, message.GetArguments());
    // A refused management request is always written, with its name.
    else if (IsLoggedRefusedManagerTag(tag))
        LogLine("Access control ignored management message " + tag, sender, kLogEvent);
}

int Quorvis::SendMessage(const KNIPAddr& to, const std::string& tag, const std::vector<std::string>& arguments)
{
    SimpleUDPSocket* socket = m_UDPSocket.Get();
    if (!socket)
        return 0;
    const int descriptor = socket->GetSocket().GetDescriptor();
    if (m_BatchDepth > 0)
        return static_cast<int>(m_SendBatch->Add(descriptor, to, tag, arguments));
    const long length = PackMessage(m_SendBytes, sizeof(m_SendBytes), tag, arguments);
    // A message that does not fit one datagram is refused, never cut.
    if (!FitsInDatagram(length))
        return -1;
    const ssize_t sent = ::sendto(descriptor, m_SendBytes, static_cast<size_t>(length), MSG_NOSIGNAL, to.GetSockAddr(),
                                  KNIPAddr::GetSockAddrSize());
    return sent < 0 ? -1 : static_cast<int>(sent);
}
