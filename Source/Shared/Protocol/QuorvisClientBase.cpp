#include "Protocol/QuorvisClientBase.h"

#include "Protocol/ProtocolText.h"
#include "Protocol/QVMessageTags.h"
#include "Protocol/QuorvisClientSocket.h"
#include "Protocol/SerialiseMessage.h"
#include "Utils/Network/KNException.h"
#include "Utils/Network/KNPacket.h"
#include "Utils/ProtocolErrorCodes.h"
#include "Utils/TimeServices.h"

#include <cstring>
#include <poll.h>

namespace {
// Bounds the datagrams read in one look, so a flood cannot hold a wait forever.
constexpr unsigned kMaxReadsPerLook = QVProtocol::kMaxQueuedMessages;

Error ProtocolFailure(int32_t code, const std::string& detail)
{
    return Error(kProtocolErrorCategory, code, Kel::String(), FromUTF8(detail));
}
} // namespace

QuorvisClientBase::QuorvisClientBase(const QVServerAddress& server) :
    m_ServerHost(server.GetHost()),
    m_ServerPort(server.GetPort())
{
}

QuorvisClientBase::~QuorvisClientBase()
{
    Disconnect();
}

bool QuorvisClientBase::Connect()
{
    return !TryConnect().IsError();
}

Error QuorvisClientBase::TryConnect()
{
    if (!m_Socket.GetObject())
    {
        try
        {
            m_Socket.ResetObject(new QuorvisClientSocket(QVServerAddress(m_ServerHost, m_ServerPort)));
            m_Socket.GetObject()->DeleteStreamSocket();
        }
        catch (const KNException& e)
        {
            // A look-up's error number says nothing a person could use.
            if (std::strcmp(e.GetOperation(), kResolveOperation) == 0)
                return HostNotFound(m_ServerHost);
            return ProtocolFailure(PROTOCOL_NOT_CONNECTED, e.GetSystemText());
        }
    }
    if (!IsConnected())
        return ProtocolFailure(PROTOCOL_NOT_CONNECTED, "No socket for " + m_ServerHost);
    return kNoError;
}

bool QuorvisClientBase::Disconnect()
{
    if (QuorvisClientSocket* socket = m_Socket.GetObject())
    {
        socket->GetDatagramSocket().GetSocket().Close();
        m_Socket.DeleteObject();
    }
    return true;
}

bool QuorvisClientBase::IsConnected() const
{
    QuorvisClientSocket* socket = m_Socket.GetObject();
    return socket && socket->GetDatagramSocket().IsOpen();
}

int QuorvisClientBase::SendMessage(const std::string& tag, const std::vector<std::string>& arguments, Error* failure)
{
    Error why = m_Socket.GetObject() ? kNoError : TryConnect();
    long length = 0;
    if (!why.IsError())
    {
        std::vector<std::string> strings;
        strings.reserve(arguments.size() + 1);
        strings.push_back(tag);
        strings.insert(strings.end(), arguments.begin(), arguments.end());
        std::vector<unsigned char> buffer;
        length = SerialiseMessage(buffer, strings);
        // A cut message could change its meaning (a shortened list or selector).
        if (!FitsInDatagram(length))
        {
            why = ProtocolFailure(PROTOCOL_NOT_SENT, "The request is " + std::to_string(length) +
                                                         " bytes long; one datagram carries at most " +
                                                         std::to_string(QVProtocol::kMaxDatagramBytes) + " bytes");
        }
        else
        {
            try
            {
                // The socket itself, not its wrapper: the wrapper keeps the reason to itself.
                QuorvisClientSocket* socket = m_Socket.GetObject();
                socket->GetDatagramSocket().GetSocket().Send(KNPacket(buffer.data(), buffer.size()),
                                                             &socket->GetServerAddress());
            }
            catch (const KNException& e)
            {
                why = ProtocolFailure(PROTOCOL_NOT_SENT, "Could not send to " + m_ServerHost + ":" +
                                                             std::to_string(m_ServerPort) + ": " + e.GetSystemText());
            }
        }
    }
    if (failure)
        *failure = why;
    return why.IsError() ? 0 : static_cast<int>(length);
}

int QuorvisClientBase::ReceiveMessage(QVMessage& message)
{
    QuorvisClientSocket* socket = m_Socket.GetObject();
    if (!socket)
        return 0;
    try
    {
        SimpleUDPSocket& udp = socket->GetDatagramSocket();
        if (!udp.WaitForData(0))
            return 0;
        std::vector<unsigned char> bytes;
        KNIPAddr source;
        if (udp.ReceiveBytes(bytes, &source, 0) <= 0)
            return 0;
        message.SetSender(source);
        if (source != socket->GetServerAddress())
            return 0;
        if (bytes.empty())
            return 0;
        return static_cast<int>(message.ReadDatagram(bytes.data(), bytes.size()));
    }
    catch (const KNException&)
    {
        return 0;
    }
}

bool QuorvisClientBase::GetNextMessage(QVMessage& message)
{
    if (m_Queue.HasMessages())
    {
        message = m_Queue.Front();
        m_Queue.PopFront();
        return true;
    }
    return ReceiveMessage(message) > 0;
}

bool QuorvisClientBase::HasPendingMessage(int timeoutSeconds)
{
    if (m_Queue.HasMessages())
        return true;
    if (!Connect())
        return false;
    if (timeoutSeconds <= 0)
        return !IsAborted() && HasDatagramWaiting();
    const uint64_t deadline = GetMillisecondClock() + static_cast<uint64_t>(timeoutSeconds) * 1000;
    const int descriptor = m_Socket.GetObject()->GetDatagramSocket().GetSocket().GetDescriptor();
    return WaitReady(descriptor, POLLIN, deadline) == QVAbortSignal::WAIT_READY;
}

bool QuorvisClientBase::WaitForReply(const std::string& replyTag, unsigned seconds,
                                     std::vector<std::string>* replyArguments)
{
    if (seconds == 0)
        return false;
    const uint64_t deadline = GetMillisecondClock() + static_cast<uint64_t>(seconds) * 1000;
    for (;;)
    {
        if (IsAborted())
            return false;
        // Every datagram waiting at this look is read; the others are queued.
        for (unsigned read = 0; read < kMaxReadsPerLook && HasDatagramWaiting(); ++read)
        {
            QVMessage message;
            if (ReceiveMessage(message) <= 0)
                continue;
            if (message.GetTag() == replyTag)
            {
                if (replyArguments)
                    *replyArguments = message.GetArguments();
                return true;
            }
            m_Queue.PushBack(message);
        }
        QuorvisClientSocket* socket = m_Socket.GetObject();
        if (!socket || WaitReady(socket->GetDatagramSocket().GetSocket().GetDescriptor(), POLLIN, deadline) !=
                           QVAbortSignal::WAIT_READY)
            return false;
    }
}

Error QuorvisClientBase::SendRequest(const std::string& tag, const std::vector<std::string>& arguments,
                                     const std::string& replyTag, std::vector<std::string>& replyArguments, int seconds)
{
    if (!Connect())
        return Error(kProtocolErrorCategory, PROTOCOL_NOT_CONNECTED);
    DropStaleReplies(replyTag);
    if (SendMessage(tag, arguments) <= 0)
        return Error(kProtocolErrorCategory, PROTOCOL_NOT_SENT);
    if (WaitForReply(replyTag, seconds > 0 ? static_cast<unsigned>(seconds) : 0, &replyArguments))
        return kNoError;
    return Error(kProtocolErrorCategory, PROTOCOL_NO_EXPECTED_REPLY);
}

void QuorvisClientBase::DropStaleReplies(const std::string& replyTag)
{
    m_Queue.RemoveTag(replyTag);
    for (unsigned read = 0; read < kMaxReadsPerLook && HasDatagramWaiting(); ++read)
    {
        QVMessage message;
        if (ReceiveMessage(message) > 0 && message.GetTag() != replyTag)
            m_Queue.PushBack(message);
    }
}

bool QuorvisClientBase::HasDatagramWaiting()
{
    QuorvisClientSocket* socket = m_Socket.GetObject();
    if (!socket)
        return false;
    try
    {
        return socket->GetDatagramSocket().WaitForData(0);
    }
    catch (const KNException&)
    {
        return false;
    }
}

Error QuorvisClientBase::HostNotFound(const std::string& host)
{
    return ProtocolFailure(PROTOCOL_NOT_CONNECTED, "Host \"" + host + "\" not found");
}

Error QuorvisClientBase::NoAnswer(int32_t code, int seconds) const
{
    return ProtocolFailure(code, "No answer from " + m_ServerHost + ":" + std::to_string(m_ServerPort) + " within " +
                                     std::to_string(seconds) + " s");
}

void QuorvisClientBase::Abort()
{
    m_Abort.Raise();
}

Error QuorvisClientBase::Cancelled()
{
    return ProtocolFailure(PROTOCOL_NOT_SENT, "The request was cancelled");
}

void QuorvisClientBase::EnsureStreamSocket()
{
    if (QuorvisClientSocket* socket = m_Socket.GetObject())
        socket->EnsureStreamSocket();
}
