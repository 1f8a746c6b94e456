/*
 * Runs the client side of a request-and-reply exchange over datagrams: it resolves the server,
 * makes the socket on first need, packs and sends messages, and sorts what comes back. Replies are
 * matched by tag alone, so messages that a wait reads but does not want go into m_Queue, which
 * GetNextMessage empties before it reads the socket again. SendRequest ties the steps together:
 * connect, drop old replies with the tag, send, then wait in AwaitReply until a deadline. Long
 * waits go through m_Abort, so raising it from another thread ends them.
 */
#include "Protocol/QuorvisClientBase.h"

#include "Protocol/ProtocolText.h"
#include "Protocol/QVMessageTags.h"
#include "Protocol/QuorvisClientSocket.h"
#include "Protocol/SerialiseMessage.h"
#include "Utils/Network/KNException.h"
#include "Utils/Network/KNPacket.h"
#include "Utils/OwnedDescriptor.h"
#include "Utils/ProtocolErrorCodes.h"
#include "Utils/TimeServices.h"

#include <arpa/inet.h>
#include <cstdint>
#include <cstring>
#include <exception>
#include <limits>
#include <memory>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <system_error>
#include <thread>

namespace {
constexpr uint64_t kMillisecondsPerSecond = 1000;
// Bounds the datagrams read in one look, so a flood cannot hold a wait forever.
constexpr unsigned kMaxReadsPerLook = QVProtocol::kMaxQueuedMessages;

// Builds an error in the protocol category with its third argument left empty and the readable
// text, taken as UTF-8, as the detail.
Error ProtocolFailure(int32_t code, const std::string& detail)
{
    return Error(kProtocolErrorCategory, code, Kel::String(), FromUTF8(detail));
}

// One name look-up on a thread of its own: its result, and an event readable once
// the result is in.
struct NameLookUp
{
    // The counter starts at 0, so the descriptor is not readable until the look-up thread adds 1.
    OwnedDescriptor done{::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)};
    std::mutex mutex;
    KNIPAddr address;
    std::exception_ptr failure;
};

// The server's address. A host name is looked up on a thread of its own that nothing
// waits for once the client is aborted: a name server may take as long as it likes,
// and a client whose owner goes (another server chosen, the program closing) must
// not hold it up. A dotted quad needs no look-up. Throws as KNIPAddr does; false
// (nothing looked up for the caller) once aborted.
bool ResolveServer(const std::string& host, int port, const QVAbortSignal& abort, KNIPAddr& address)
{
    in_addr quad;
    // inet_aton also takes short forms such as "127.1", so these skip the look-up thread too.
    if (::inet_aton(host.c_str(), &quad) != 0)
    {
        address = KNIPAddr(host.c_str(), port);
        return true;
    }
    if (abort.IsRaised())
        return false;
    // Owned jointly by the caller and the thread. After an abort the caller returns while the
    // look-up still runs; whichever lets go last frees the result and closes the event descriptor.
    auto lookUp = std::make_shared<NameLookUp>();
    if (!lookUp->done.IsOpen())
    {
        // Without an event there is nothing to wait on, so the look-up runs on the calling thread
        // and its exception goes straight to the caller.
        address = KNIPAddr(host.c_str(), port);
        return true;
    }
    try
    {
        // The captures are copies because the detached thread can outlive the caller's strings.
        std::thread([lookUp, host, port] {
            KNIPAddr found;
            std::exception_ptr failure;
            try
            {
                found = KNIPAddr(host.c_str(), port);
            }
            catch (...)
            {
                // An exception leaving a thread function would end the program, so it is carried
                // over and thrown again on the caller's thread.
                failure = std::current_exception();
            }
            {
                // This scope ends before the event is written, so the woken caller finds both the
                // result stored and the mutex free.
                std::lock_guard<std::mutex> lock(lookUp->mutex);
                lookUp->address = found;
                lookUp->failure = failure;
            }
            const uint64_t one = 1;
            [[maybe_unused]] const ssize_t written = ::write(lookUp->done.Get(), &one, sizeof(one));
        }).detach();
    }
    catch (const std::system_error&)
    {
        // No thread to be had: looked up here rather than never.
        address = KNIPAddr(host.c_str(), port);
        return true;
    }
    // The largest possible deadline means the wait sets no time limit of its own: the look-up's
    // result or an abort ends it.
    if (abort.WaitReady(lookUp->done.Get(), POLLIN, std::numeric_limits<uint64_t>::max()) != QVAbortSignal::WAIT_READY)
        return false;
    std::lock_guard<std::mutex> lock(lookUp->mutex);
    if (lookUp->failure)
        std::rethrow_exception(lookUp->failure);
    address = lookUp->address;
    return true;
}
} // namespace

// Only stores where the server is. The look-up and the socket wait until the first Connect,
// TryConnect or SendMessage, so construction neither blocks nor fails on an unknown host.
QuorvisClientBase::QuorvisClientBase(const QVServerAddress& server) :
    m_ServerHost(server.GetHost()),
    m_ServerPort(server.GetPort())
{
}

QuorvisClientBase::~QuorvisClientBase()
{
    // During destruction a virtual call reaches this class's own Disconnect, so an override in a
    // derived class does not run from here.
    Disconnect();
}

bool QuorvisClientBase::Connect()
{
    return !TryConnect().IsError();
}

Error QuorvisClientBase::TryConnect()
{
    // An existing socket object is kept as it is, which makes repeated calls cheap: the name is
    // resolved once for each object made here.
    if (!m_Socket.GetObject())
    {
        try
        {
            KNIPAddr server;
            if (!ResolveServer(m_ServerHost, m_ServerPort, m_Abort, server))
                return Cancelled();
            m_Socket.ResetObject(new QuorvisClientSocket(server));
            m_Socket.GetObject()->DeleteStreamSocket();
        }
        catch (const KNException& e)
        {
            // A look-up's error number says nothing a person could use.
            if (std::strcmp(e.GetOperation(), kResolveOperation) == 0)
                return HostNotFound(m_ServerHost);
            if (std::strcmp(e.GetOperation(), kNameServerOperation) == 0)
                return NameServerSilent(m_ServerHost);
            return ProtocolFailure(PROTOCOL_NOT_CONNECTED, e.GetSystemText());
        }
    }
    // An object alone is not enough, since its datagram socket may not be open; this reports that
    // case as not connected as well.
    if (!IsConnected())
        return ProtocolFailure(PROTOCOL_NOT_CONNECTED, "No socket for " + m_ServerHost);
    return kNoError;
}

bool QuorvisClientBase::Disconnect()
{
    // Does nothing when there is no socket, so a second call, or the destructor after an explicit
    // call, is harmless.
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
    // A missing socket is made here, so a first send can wait for a name look-up.
    Error why = m_Socket.GetObject() ? kNoError : TryConnect();
    long length = 0;
    if (!why.IsError())
    {
        std::vector<std::string> strings;
        strings.reserve(arguments.size() + 1);
        // The tag travels as the first string with the arguments behind it: tag "A" with two
        // arguments is packed as three strings.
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
    // Written on success too, with kNoError, so an Error left over from an earlier call does not
    // linger.
    if (failure)
        *failure = why;
    return why.IsError() ? 0 : static_cast<int>(length);
}

// Takes one datagram off the socket, and a rejected one is gone for good. A result of 0 therefore
// means "nothing usable", not "nothing waiting". The message's sender may already have been
// changed when 0 is returned.
int QuorvisClientBase::ReceiveMessage(QVMessage& message)
{
    QuorvisClientSocket* socket = m_Socket.GetObject();
    if (!socket)
        return 0;
    unsigned char bytes[QVProtocol::kMaxDatagramBytes];
    sockaddr_in from = {};
    socklen_t size = sizeof(from);
    // With MSG_TRUNC the datagram's whole length comes back, so that a longer one
    // shows: it is refused, never read cut short.
    const ssize_t length = ::recvfrom(socket->GetDatagramSocket().GetSocket().GetDescriptor(), bytes, sizeof(bytes),
                                      MSG_DONTWAIT | MSG_TRUNC, reinterpret_cast<sockaddr*>(&from), &size);
    // Covers the -1 given when nothing waits, an empty datagram, and a sender address that is
    // incomplete or not IPv4.
    if (length <= 0 || size < sizeof(from) || from.sin_family != AF_INET)
        return 0;
    // The socket call gives address and port in network byte order; they are turned to host order
    // before the comparison with the server's address.
    const KNIPAddr source(ntohl(from.sin_addr.s_addr), ntohs(from.sin_port));
    message.SetSender(source);
    if (source != socket->GetServerAddress())
        return 0;
    if (static_cast<size_t>(length) > sizeof(bytes))
    {
        // Only the first sizeof(bytes) bytes were stored. The tag is the text up to the first zero
        // byte, and strnlen stops at the buffer's end if there is none. AwaitReply compares it
        // with the tag it waits for.
        m_RefusedTag.assign(reinterpret_cast<const char*>(bytes),
                            strnlen(reinterpret_cast<const char*>(bytes), sizeof(bytes)));
        m_RefusedLength = static_cast<size_t>(length);
        return 0;
    }
    return static_cast<int>(message.ReadDatagram(bytes, static_cast<size_t>(length)));
}

bool QuorvisClientBase::GetNextMessage(QVMessage& message)
{
    // Queued messages were read from the socket earlier, so handing them out first keeps the order
    // of arrival.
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
    // Widened before multiplying so that a large time-out cannot overflow an int; 2 seconds gives
    // the clock's value plus 2000.
    const uint64_t deadline = GetMillisecondClock() + static_cast<uint64_t>(timeoutSeconds) * kMillisecondsPerSecond;
    const int descriptor = m_Socket.GetObject()->GetDatagramSocket().GetSocket().GetDescriptor();
    // Ready means only that some datagram has arrived. It may come from another sender, so the
    // ReceiveMessage that follows can still return 0.
    return WaitReady(descriptor, POLLIN, deadline) == QVAbortSignal::WAIT_READY;
}

bool QuorvisClientBase::WaitForReply(const std::string& replyTag, unsigned seconds,
                                     std::vector<std::string>* replyArguments)
{
    if (seconds == 0)
        return false;
    std::vector<std::string> arguments;
    std::string refusal;
    // A refused, late or cancelled reply all become false here; callers that need to tell them
    // apart use AwaitReply. The caller's arguments stay untouched unless the reply came.
    if (AwaitReply(replyTag, GetMillisecondClock() + static_cast<uint64_t>(seconds) * kMillisecondsPerSecond, arguments,
                   refusal) != REPLY_CAME)
        return false;
    if (replyArguments)
        *replyArguments = std::move(arguments);
    return true;
}

// Alternates between reading what has arrived and sleeping until more comes. The deadline is a
// fixed point in time, so a stream of unrelated messages does not lengthen the wait.
QuorvisClientBase::ReplyWait QuorvisClientBase::AwaitReply(const std::string& replyTag, uint64_t deadlineMs,
                                                           std::vector<std::string>& arguments, std::string& refusal)
{
    // Without this, a reply with the same tag refused during an earlier wait would end this one at
    // the first unusable datagram.
    m_RefusedTag.clear();
    for (;;)
    {
        if (IsAborted())
            return REPLY_CANCELLED;
        // Every datagram waiting at this look is read; the others are queued.
        for (unsigned read = 0; read < kMaxReadsPerLook && HasDatagramWaiting(); ++read)
        {
            QVMessage message;
            if (ReceiveMessage(message) <= 0)
            {
                if (!m_RefusedTag.empty() && m_RefusedTag == replyTag)
                {
                    refusal = "The server's reply (" + replyTag + ") was " + std::to_string(m_RefusedLength) +
                              " bytes long; a datagram carries at most " +
                              std::to_string(QVProtocol::kMaxDatagramBytes) + " bytes";
                    return REPLY_REFUSED;
                }
                // A datagram from elsewhere, or one that could not be read, just uses up one of
                // this look's reads.
                continue;
            }
            if (message.GetTag() == replyTag)
            {
                // Whatever arrived behind the reply stays in the socket for a later read.
                arguments = message.GetArguments();
                return REPLY_CAME;
            }
            m_Queue.PushBack(message);
        }
        QuorvisClientSocket* socket = m_Socket.GetObject();
        if (!socket)
            return REPLY_TIMED_OUT;
        switch (WaitReady(socket->GetDatagramSocket().GetSocket().GetDescriptor(), POLLIN, deadlineMs))
        {
            // Leaves the switch, not the loop, so the next round reads what arrived.
            case QVAbortSignal::WAIT_READY: break;
            case QVAbortSignal::WAIT_TIMED_OUT: return REPLY_TIMED_OUT;
            case QVAbortSignal::WAIT_ABORTED: return REPLY_CANCELLED;
        }
    }
}

Error QuorvisClientBase::RenewSocket()
{
    QuorvisClientSocket* old = m_Socket.GetObject();
    if (!old)
        return TryConnect();
    try
    {
        // The server's address is reused, so no new look-up is needed. Until release, the
        // unique_ptr frees the new socket if binding throws, and the old one stays in use.
        std::unique_ptr<QuorvisClientSocket> fresh(new QuorvisClientSocket(old->GetServerAddress()));
        // Its port is taken while the old one is still held, so the two differ.
        fresh->BindLocalPort();
        old->GetDatagramSocket().GetSocket().Close();
        m_Socket.ResetObject(fresh.release());
    }
    catch (const KNException& e)
    {
        return ProtocolFailure(PROTOCOL_NOT_CONNECTED, e.GetSystemText());
    }
    return kNoError;
}

Error QuorvisClientBase::SendRequest(const std::string& tag, const std::vector<std::string>& arguments,
                                     const std::string& replyTag, std::vector<std::string>& replyArguments, int seconds)
{
    if (!Connect())
        return Error(kProtocolErrorCategory, PROTOCOL_NOT_CONNECTED);
    // Must come before the send: a repeated answer to an earlier request would otherwise pass for
    // this one's, while dropping after the send could discard the real reply.
    DropStaleReplies(replyTag);
    if (SendMessage(tag, arguments) <= 0)
        return Error(kProtocolErrorCategory, PROTOCOL_NOT_SENT);
    // A negative time-out counts as 0, which reads nothing: the request has gone out, but the
    // result is PROTOCOL_NO_EXPECTED_REPLY.
    if (WaitForReply(replyTag, seconds > 0 ? static_cast<unsigned>(seconds) : 0, &replyArguments))
        return kNoError;
    return Error(kProtocolErrorCategory, PROTOCOL_NO_EXPECTED_REPLY);
}

void QuorvisClientBase::DropStaleReplies(const std::string& replyTag)
{
    // Old replies can sit in two places, the queue and the socket, so both are cleared; other
    // messages from the server are kept in order.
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
        // A wait of 0 only looks. A socket failure counts as nothing waiting, which ends the
        // callers' read loops instead of throwing through them.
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

Error QuorvisClientBase::NameServerSilent(const std::string& host)
{
    return ProtocolFailure(PROTOCOL_NOT_CONNECTED, "The name server did not answer for \"" + host + "\"");
}

Error QuorvisClientBase::NoAnswer(int32_t code, int seconds, bool changes) const
{
    Error result = ProtocolFailure(code, "No answer from " + m_ServerHost + ":" + std::to_string(m_ServerPort) +
                                             " within " + std::to_string(seconds) + " s" +
                                             (changes ? "; the server may still carry it out" : ""));
    // The mark is set whatever the code, so a caller can recognise a missing answer without
    // comparing codes or text.
    result.SetNoAnswer();
    return result;
}

void QuorvisClientBase::Abort()
{
    // Only raises the signal and leaves the socket alone, so a thread still using the socket
    // returns by its own path.
    m_Abort.Raise();
}

Error QuorvisClientBase::Cancelled()
{
    // Carries the not-sent code even when TryConnect returns it for an abort during the name
    // look-up.
    return ProtocolFailure(PROTOCOL_NOT_SENT, "The request was cancelled");
}

void QuorvisClientBase::EnsureStreamSocket()
{
    if (QuorvisClientSocket* socket = m_Socket.GetObject())
        socket->EnsureStreamSocket();
}
