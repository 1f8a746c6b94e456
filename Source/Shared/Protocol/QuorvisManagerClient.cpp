#include "Protocol/QuorvisManagerClient.h"

#include "Platform/PlatformFileSystem.h"
#include "Protocol/ProtocolText.h"
#include "Protocol/QVMessageTags.h"
#include "Protocol/QVServerStatus.h"
#include "Protocol/QVServerVariables.h"
#include "Protocol/QVStatusReplyReader.h"
#include "Protocol/QuorvisClientSocket.h"
#include "Protocol/SerialiseMessage.h"
#include "Utils/Network/KNException.h"
#include "Utils/Network/SimpleTCPSocket.h"
#include "Utils/PlatformStrings.h"
#include "Utils/PreferenceText.h"
#include "Utils/ProtocolErrorCodes.h"
#include "Utils/ScopedLock.h"
#include "Utils/StdStringFunctions.h"
#include "Utils/TimeServices.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <poll.h>
#include <sys/socket.h>

namespace {

constexpr uint64_t kMillisecondsPerSecond = 1000;

Error ProtocolError(int32_t code)
{
    return Error(kProtocolErrorCategory, code);
}

Error ProtocolFailure(int32_t code, const std::string& detail)
{
    return Error(kProtocolErrorCategory, code, Kel::String(), FromUTF8(detail));
}

uint64_t DeadlineIn(uint64_t milliseconds)
{
    return GetMillisecondClock() + milliseconds;
}

// The result an acknowledgement stands for: its code (0 is success), then the
// server's message and detail, which a success may carry too. A code that is no
// number, or none an error can hold, is no result at all: 301 with why.
Error ResultOfReply(const std::vector<std::string>& reply)
{
    long long code = 0;
    if (!reply.empty())
    {
        const std::string problem = ReadStrictNumber(reply[0], INT32_MIN, INT32_MAX, "The result code", code);
        if (!problem.empty())
            return ProtocolFailure(PROTOCOL_NO_REPLY, problem);
    }
    Error result = code == 0 ? kNoError : ProtocolError(static_cast<int32_t>(code));
    if (reply.size() > 1)
        result.SetMessage(FromUTF8(reply[1]));
    if (reply.size() > 2)
        result.SetDetail(FromUTF8(reply[2]));
    return result;
}

// Bytes of the server's as a person may read them: printable ASCII as it is, any
// other byte as \xNN.
std::string Printable(const std::string& bytes)
{
    std::string text;
    for (unsigned char c : bytes)
    {
        if (c >= 0x20 && c < 0x7F && c != '\\')
        {
            text += static_cast<char>(c);
            continue;
        }
        char escaped[5];
        std::snprintf(escaped, sizeof(escaped), "\\x%02X", c);
        text += escaped;
    }
    return text;
}

// ", after N of M bytes" (or N bytes before the length came): how far a frame came.
std::string SoFar(const FrameFailure& frame)
{
    if (frame.received == 0)
        return " before anything came";
    if (!frame.hasLength)
        return " after " + std::to_string(frame.received) + " bytes, before the log's length";
    return " after " + std::to_string(frame.received) + " of " +
           std::to_string(static_cast<uint64_t>(frame.length) + FrameFormat::kOverhead) + " bytes";
}

// Why the log's frame was not taken: slowness told apart from a damaged, over-long or
// foreign answer.
std::string WhyNoLog(const FrameFailure& frame)
{
    switch (frame.kind)
    {
        case FrameFailure::NOT_A_FRAME:
            return "The server's answer on the log link is not a log: it begins \"" + Printable(frame.start) + "\"";
        case FrameFailure::TOO_LONG:
            return "The server announced a log of " + std::to_string(frame.length) + " bytes, more than the " +
                   std::to_string(FrameFormat::kMaxPayload) + " a log may have";
        case FrameFailure::WRONG_END:
            return "The server's log of " + std::to_string(frame.length) + " bytes has no end marker after it";
        case FrameFailure::WRONG_DIGEST:
            return "The server's log of " + std::to_string(frame.length) +
                   " bytes came damaged: its digest does not match its bytes";
        case FrameFailure::TIMED_OUT:
        case FrameFailure::NONE: break;
    }
    return "The server's log did not come whole within " + std::to_string(QVManagement::kLogFrameSeconds) +
           " s and 1 s a MiB" + SoFar(frame);
}

// FormatTimeSpan.
constexpr int kSecondsPerDay = 86400;
constexpr int kSecondsPerHour = 3600;
constexpr int kSecondsPerMinute = 60;
constexpr int kHoursPerDay = 24;
constexpr int kMinutesPerHour = 60;
// The longest text ("-24855 days 3 h", 16 characters) and its NUL fit.
constexpr size_t kTimeSpanCapacity = 20;

// The access lists' separator in the wide text the lists are handed over in.
std::wstring WideListSeparator()
{
    return WStringFromString(QVVariableLimits::kListSeparator, StringUtils::kCodePageWindows1252);
}

} // namespace

QuorvisManagerClient::QuorvisManagerClient(const QVServerAddress& server) : QuorvisClientBase(server)
{
}

QuorvisManagerClient::~QuorvisManagerClient()
{
    // The base destructor disconnects again; then no request can be running.
    Disconnect();
}

bool QuorvisManagerClient::Disconnect()
{
    ScopedLock lock(m_ClientMutex);
    return QuorvisClientBase::Disconnect();
}

Error QuorvisManagerClient::BeginRequest(const std::vector<std::string>& replyTags)
{
    if (IsAborted())
        return Cancelled();
    for (const std::string& tag : replyTags)
        GetMessageQueue().RemoveTag(tag);
    return RenewSocket();
}

Error QuorvisManagerClient::AwaitAnswer(const std::string& replyTag, uint64_t deadlineMs, int seconds,
                                        int32_t noAnswerCode, Effect effect, std::vector<std::string>& reply)
{
    std::string refusal;
    switch (AwaitReply(replyTag, deadlineMs, reply, refusal))
    {
        case REPLY_CAME: return kNoError;
        case REPLY_REFUSED: return ProtocolFailure(PROTOCOL_NO_REPLY, refusal);
        case REPLY_CANCELLED: return Cancelled();
        case REPLY_TIMED_OUT: break;
    }
    return NoAnswer(noAnswerCode, seconds, effect == CHANGES);
}

Error QuorvisManagerClient::Exchange(const char* tag, const std::vector<std::string>& arguments,
                                     const std::string& replyTag, int seconds, int32_t noAnswerCode, Effect effect,
                                     std::vector<std::string>& reply)
{
    Error result = BeginRequest({replyTag});
    if (result.IsError())
        return result;
    const uint64_t deadline = DeadlineIn(static_cast<uint64_t>(std::max(seconds, 0)) * kMillisecondsPerSecond);
    if (SendMessage(tag, arguments, &result) <= 0)
        return result;
    return AwaitAnswer(replyTag, deadline, seconds, noAnswerCode, effect, reply);
}

Error QuorvisManagerClient::SendSetVariable(const std::vector<std::string>& arguments)
{
    ScopedLock lock(m_ClientMutex);
    std::vector<std::string> reply;
    const Error answered = Exchange(QVTag::SetVariableRequest, arguments, QVTag::Acknowledgement,
                                    QVManagement::kReplySeconds, PROTOCOL_NO_REPLY, CHANGES, reply);
    if (answered.IsError())
        return answered;
    if (reply.empty())
        return ProtocolFailure(PROTOCOL_NO_REPLY, "The server's acknowledgement carries no result code");
    return ResultOfReply(reply);
}

Error QuorvisManagerClient::SendGetVariable(const std::vector<std::string>& arguments, std::string& value)
{
    ScopedLock lock(m_ClientMutex);
    std::vector<std::string> reply;
    const Error answered = Exchange(QVTag::GetVariableRequest, arguments, QVTag::VariableValue,
                                    QVManagement::kReplySeconds, PROTOCOL_NO_REPLY, READS, reply);
    if (answered.IsError())
        return answered;
    long long found = 0;
    const std::string problem =
        ReadStrictNumber(reply.empty() ? std::string() : reply[0], 0, 1, "The server's answer", found);
    if (!problem.empty())
        return ProtocolFailure(PROTOCOL_NO_REPLY, problem);
    const std::string name = arguments.empty() ? std::string() : arguments[0];
    if (found == 0)
        return ProtocolFailure(PROTOCOL_NO_REPLY, "The server has no readable variable " + name);
    if (reply.size() < 2)
        return ProtocolFailure(PROTOCOL_NO_REPLY, "The server's answer carries no value of " + name);
    value = reply[1];
    return kNoError;
}

Error QuorvisManagerClient::SendCommand(const char* tag)
{
    ScopedLock lock(m_ClientMutex);
    if (IsAborted())
        return Cancelled();
    Error notSent;
    if (SendMessage(tag, {}, &notSent) > 0)
        return kNoError;
    return notSent;
}

Error QuorvisManagerClient::StartServer()
{
    return SendCommand(QVTag::StartServerRequest);
}

Error QuorvisManagerClient::StopServer()
{
    return SendCommand(QVTag::StopServerRequest);
}

Error QuorvisManagerClient::RestartServer()
{
    return SendCommand(QVTag::RestartServerRequest);
}

Error QuorvisManagerClient::QuitServer()
{
    return SendCommand(QVTag::QuitServerRequest);
}

Error QuorvisManagerClient::SendRecordedRequest(const char* tag, const std::vector<std::string>& arguments,
                                                size_t* acted)
{
    ScopedLock lock(m_ClientMutex);
    // The records of the clients named come before the acknowledgement; they are
    // put aside while it is awaited and dropped with it: the request's one wait is
    // for its end, however many records come.
    GetMessageQueue().RemoveTag(QVTag::StatusClientRecord);
    std::vector<std::string> reply;
    const Error result = Exchange(tag, arguments, QVTag::Acknowledgement, QVManagement::kReplySeconds,
                                  PROTOCOL_NOT_SENT, CHANGES, reply);
    const size_t records = GetMessageQueue().RemoveTag(QVTag::StatusClientRecord);
    if (acted)
        *acted = records;
    return result;
}

Error QuorvisManagerClient::CloseClients(const std::vector<std::string>& selectors)
{
    return SendRecordedRequest(QVTag::CloseClientsRequest, selectors);
}

Error QuorvisManagerClient::WarnClients(const std::string& message, const std::vector<std::string>& selectors)
{
    size_t reached = 0;
    return WarnClients(message, selectors, reached);
}

Error QuorvisManagerClient::WarnClients(const std::string& message, const std::vector<std::string>& selectors,
                                        size_t& reached)
{
    std::vector<std::string> arguments;
    arguments.reserve(selectors.size() + 1);
    arguments.push_back(message.empty() ? std::string(QVManagement::kDefaultWarning) : message);
    arguments.insert(arguments.end(), selectors.begin(), selectors.end());
    return SendRecordedRequest(QVTag::WarnClientsRequest, arguments, &reached);
}

Error QuorvisManagerClient::SendAcknowledgedRequest(const char* tag, const std::vector<std::string>& arguments,
                                                    int seconds, std::vector<std::string>* extra)
{
    ScopedLock lock(m_ClientMutex);
    std::vector<std::string> reply;
    const Error answered = Exchange(tag, arguments, QVTag::Acknowledgement, seconds, PROTOCOL_NOT_SENT, CHANGES, reply);
    if (answered.IsError())
        return answered;
    if (reply.empty())
        return kNoError;
    const Error result = ResultOfReply(reply);
    if (extra)
    {
        const size_t skipped = std::min<size_t>(reply.size(), 3);
        extra->assign(reply.begin() + static_cast<std::ptrdiff_t>(skipped), reply.end());
    }
    return result;
}

Error QuorvisManagerClient::DownloadLog(const std::wstring& filePath, int firstLine)
{
    std::vector<unsigned char> payload;
    const Error result = ReceiveLog(firstLine, payload);
    if (result.IsError())
        return result;
    // The bytes as they came, into a file beside the path that takes its place
    // only once written whole: a failure leaves the file that was there.
    std::string reason;
    const std::string path = ToUTF8(Kel::String(filePath));
    if (!Platform::WriteFileReplacing(path, {{payload.data(), payload.size()}}, reason))
        return ProtocolFailure(PROTOCOL_FILE_NOT_WRITTEN, reason);
    return kNoError;
}

Error QuorvisManagerClient::ConnectStream(SimpleTCPSocket& stream, const KNIPAddr& server)
{
    // Without blocking, so that Abort ends the wait for a server that never takes
    // the connection.
    KNTCPSocket& socket = stream.GetSocket();
    if (!socket.SetNonBlocking())
        return ProtocolFailure(PROTOCOL_NOT_SENT,
                               "The stream link could not be opened: " + std::string(std::strerror(errno)));
    int failure = 0;
    if (::connect(socket.GetDescriptor(), server.GetSockAddr(), KNIPAddr::GetSockAddrSize()) != 0)
    {
        failure = errno;
        if (failure == EINPROGRESS)
        {
            const QVAbortSignal::Wait wait = WaitReady(
                socket.GetDescriptor(), POLLOUT,
                DeadlineIn(static_cast<uint64_t>(QVProtocol::kStreamConnectSeconds) * kMillisecondsPerSecond));
            if (wait == QVAbortSignal::WAIT_ABORTED)
                return Cancelled();
            socklen_t size = sizeof(failure);
            if (wait == QVAbortSignal::WAIT_TIMED_OUT)
                failure = ETIMEDOUT;
            else if (::getsockopt(socket.GetDescriptor(), SOL_SOCKET, SO_ERROR, &failure, &size) != 0)
                failure = errno;
        }
    }
    if (!socket.SetBlocking() && failure == 0)
        failure = errno;
    if (failure != 0)
        return ProtocolFailure(PROTOCOL_NOT_SENT, "The stream link to " + GetServerHost() + ":" +
                                                      std::to_string(GetServerPort()) +
                                                      " could not be opened: " + std::strerror(failure));
    return kNoError;
}

Error QuorvisManagerClient::ReceiveLog(int firstLine, std::vector<unsigned char>& payload)
{
    ScopedLock lock(m_ClientMutex);
    payload.clear();
    std::vector<std::string> reply;
    Error result = Exchange(QVTag::OpenStreamLinkRequest, {}, QVTag::Acknowledgement, QVManagement::kReplySeconds,
                            PROTOCOL_NOT_SENT, READS, reply);
    if (result.IsError())
        return result;
    // A server that will not open the link says why in the acknowledgement.
    result = ResultOfReply(reply);
    if (result.IsError())
        return result;
    result = ProtocolError(PROTOCOL_NOT_SENT);
    SimpleTCPSocket* stream = nullptr;
    bool asked = false;
    FrameFailure frame;
    try
    {
        KNIPAddr server(GetServerHost().c_str(), GetServerPort());
        EnsureStreamSocket();
        QuorvisClientSocket* socket = GetClientSocket();
        stream = socket ? socket->GetStreamSocket() : nullptr;
        if (!stream)
            return result;
        if (!stream->IsOpen())
            stream->Create();
        result = ConnectStream(*stream, server);
        if (!result.IsError())
        {
            result = ProtocolError(PROTOCOL_NOT_SENT);
            asked =
                SendMessage(QVTag::SendLogRequest, {QVProtocol::kProtocolVersionText, std::to_string(firstLine)}) > 0;
            // One limit for the whole frame: a server that trickles it cannot stretch it.
            if (stream->ReceiveFramedMessage(payload, QVManagement::kLogFrameLimit, &GetStreamWaiter(), &frame) >= 0)
                result = kNoError;
            else if (IsAborted())
                result = Cancelled();
            else
                result = ProtocolFailure(PROTOCOL_NOT_SENT, WhyNoLog(frame));
        }
    }
    catch (const KNException& e)
    {
        // A failed link is closed too, so the next download starts afresh.
        payload.clear();
        const bool closed = std::strcmp(e.GetOperation(), "recv") == 0 && e.GetErrorNumber() == 0;
        result = ProtocolFailure(PROTOCOL_NOT_SENT,
                                 closed ? "The server closed the log link" + SoFar(frame) : e.GetSystemText());
    }
    // A server that has no log to send says why before it closes the link (a link
    // that brought bytes brought no refusal).
    std::vector<std::string> refusal;
    if (asked && result.IsError() && !IsAborted() && frame.received == 0 &&
        !AwaitAnswer(QVTag::Acknowledgement,
                     DeadlineIn(static_cast<uint64_t>(QVManagement::kRefusalSeconds) * kMillisecondsPerSecond),
                     QVManagement::kRefusalSeconds, PROTOCOL_NOT_SENT, READS, refusal)
             .IsError() &&
        ResultOfReply(refusal).IsError())
        result = ResultOfReply(refusal);
    if (stream)
    {
        stream->Close();
        // The server keeps a link that sent nothing (no lines from firstLine on) or
        // failed, and refuses every later one until told to drop it.
        if (result.IsError())
            SendMessage(QVTag::CloseStreamLinkRequest, {});
    }
    return result;
}

Error QuorvisManagerClient::GetStatus(QVServerStatus& status, int timeoutSeconds)
{
    ScopedLock lock(m_ClientMutex);
    status.Clear();
    Error result = BeginRequest({QVTag::StatusHeader, QVTag::StatusClientRecord, QVTag::Acknowledgement});
    if (!result.IsError())
        result = ReadStatus(status, timeoutSeconds);
    return result;
}

void QuorvisManagerClient::EnlargeReceiveBuffer()
{
    // A reply of a record per client comes in bursts: room for them, so that none
    // is lost while this thread is slow to read. A process that may raises the
    // system's limit for itself; any other gets what the limit allows, and the
    // server is told what it got (it paces the reply to it).
    const int descriptor = GetClientSocket()->GetDatagramSocket().GetSocket().GetDescriptor();
    const int bytes = kStatusReceiveBufferBytes;
    if (::setsockopt(descriptor, SOL_SOCKET, SO_RCVBUFFORCE, &bytes, sizeof(bytes)) != 0)
        ::setsockopt(descriptor, SOL_SOCKET, SO_RCVBUF, &bytes, sizeof(bytes));
}

int QuorvisManagerClient::ReceiveBufferBytes()
{
    QuorvisClientSocket* socket = GetClientSocket();
    int bytes = 0;
    socklen_t size = sizeof(bytes);
    if (!socket || ::getsockopt(socket->GetDatagramSocket().GetSocket().GetDescriptor(), SOL_SOCKET, SO_RCVBUF, &bytes,
                                &size) != 0)
        return 0;
    return bytes;
}

Error QuorvisManagerClient::ReadStatus(QVServerStatus& status, int timeoutSeconds)
{
    QuorvisClientSocket* socket = GetClientSocket();
    EnlargeReceiveBuffer();
    // The server is asked to pace its records to this buffer; they are waited for at
    // half that pace (a busy server sends slower) before the request's deadline.
    const int buffer = ReceiveBufferBytes();
    QVStatusReplyReader reader(*this, socket->GetDatagramSocket().GetSocket().GetDescriptor(),
                               socket->GetServerAddress());
    const uint64_t quietMs = static_cast<uint64_t>(std::max(timeoutSeconds, 0)) * kMillisecondsPerSecond;
    // Until the reply starts: the quiet spell. From its first datagram on: every
    // attempt's share, the quiet spell and the time its records take.
    uint64_t deadline = DeadlineIn(quietMs);
    bool deadlineSet = false;
    QVStatusReplyReader::Timing timing;
    timing.quietMs = quietMs;
    timing.recordsPerSecond =
        static_cast<uint64_t>(QVProtocol::StatusRecordsPerBurst(buffer)) * kMillisecondsPerSecond / 2;
    timing.onStart = [&](long long count) {
        if (!deadlineSet)
            deadline = DeadlineIn(static_cast<uint64_t>(kStatusAttempts) * (quietMs + timing.AllowanceMs(count)));
        deadlineSet = true;
    };
    const std::vector<std::string> request{QVProtocol::kProtocolVersionText, std::to_string(buffer)};
    QVStatusReplyReader::Reply best;
    int attempts = 0;
    for (;;)
    {
        ++attempts;
        // What the last reply left on the socket is dropped; the server itself drops
        // the rest of a reply to this socket when it is asked again, and what still
        // comes of it before the new header is not read as the new reply's.
        if (attempts > 1)
            reader.DropWaiting();
        Error notSent;
        if (SendMessage(QVTag::StatusRequest, request, &notSent) <= 0)
            return attempts == 1 ? notSent : ProtocolError(PROTOCOL_NO_REPLY);
        const uint64_t began = GetMillisecondClock();
        QVStatusReplyReader::Reply reply = reader.Read(attempts == 1, timing, deadline);
        if (reply.ending == QVStatusReplyReader::CANCELLED)
            return Cancelled();
        if (reply.ending == QVStatusReplyReader::REFUSED)
            return ProtocolFailure(PROTOCOL_NO_REPLY, reply.problem);
        if (attempts == 1 || reply.IsBetterThan(best))
            best = std::move(reply);
        // Asked again only for a reply that came short of its own: not for one the
        // server ended with a reason (another manager's request took its place, and
        // asking again would push out another's), nor when nothing came at all.
        const bool serverEnded = best.endSeen && ResultOfReply(best.endArguments).IsError();
        const uint64_t now = GetMillisecondClock();
        const bool shortOfItself = best.hasHeader ? !best.IsComplete() : best.Count() > 0;
        if (!shortOfItself || serverEnded || attempts >= kStatusAttempts || now + (now - began) > deadline)
            break;
    }
    if (!best.anything)
        return NoAnswer(PROTOCOL_NOT_CONNECTED, timeoutSeconds);
    const std::string problem = QVStatusReplyReader::Decode(best, status);
    if (!problem.empty())
        return ProtocolFailure(PROTOCOL_NO_REPLY, problem);
    // A reply the server ended early (a newer request took its place) says why.
    Error result = best.endSeen ? ResultOfReply(best.endArguments) : kNoError;
    // A reply with fewer records than its header counts lost some on the way (or its
    // end never came), one with more says more than it counts: the header and the
    // records that came stand, and the result says what is wrong with them.
    if (!result.IsError() && best.beyondCount)
        result = ProtocolFailure(PROTOCOL_NO_REPLY, "The server sent more client records than the " +
                                                        std::to_string(status.m_ClientCount) +
                                                        " its header counts; the counted ones are listed");
    if (!result.IsError() && best.hasHeader && !best.IsComplete())
        result = ProtocolFailure(PROTOCOL_NO_REPLY, attempts == 1 ? std::string("Client records were lost on the way")
                                                                  : "Client records were lost on the way in each of " +
                                                                        std::to_string(attempts) + " replies");
    if (status.m_Protocol != QVProtocol::kProtocolVersion && status.m_Protocol != 0)
    {
        // A server that spoke this protocol at the last read changed in between.
        const std::string speaks = std::to_string(status.m_Protocol);
        result =
            ProtocolFailure(PROTOCOL_VERSION_MISMATCH,
                            m_LastProtocol == QVProtocol::kProtocolVersion
                                ? "The server changed its protocol since it was last read: it speaks " + speaks +
                                      " now, not " + QVProtocol::kProtocolVersionText
                                : "The server speaks protocol " + speaks + ", not " + QVProtocol::kProtocolVersionText);
    }
    if (best.hasHeader)
        m_LastProtocol = status.m_Protocol;
    // A stopped server reads as unreachable, like one that did not answer.
    if (status.m_State == SERVER_STOPPED)
        result = ProtocolFailure(PROTOCOL_NOT_CONNECTED,
                                 best.hasHeader ? "The server is stopped" : "The server's status reply has no header");
    // A header of this protocol and a running state: the snapshot stands, also when
    // some of its records are missing (the result says so).
    status.m_Valid = best.hasHeader && status.m_State != SERVER_STOPPED &&
                             (status.m_Protocol == QVProtocol::kProtocolVersion || status.m_Protocol == 0)
                         ? 1
                         : 0;
    return result;
}

Error QuorvisManagerClient::SetVariable(const std::string& name, const std::string& value)
{
    return SendSetVariable({name, value});
}

Error QuorvisManagerClient::SetVariableValues(const std::string& name, const std::vector<std::string>& values)
{
    std::vector<std::string> arguments{name};
    arguments.insert(arguments.end(), values.begin(), values.end());
    return SendSetVariable(arguments);
}

Error QuorvisManagerClient::GetVariable(const std::string& name, std::string& value)
{
    std::string read;
    const Error result = SendGetVariable({name}, read);
    if (result.IsError())
        return result;
    const std::string problem = VariableValueProblem(VariableIndexFromName(name), read);
    if (!problem.empty())
        return ProtocolFailure(PROTOCOL_NO_REPLY, problem);
    value = read;
    return kNoError;
}

Error QuorvisManagerClient::SetTeacherPassword(const std::string& currentDigest, const std::string& newDigest)
{
    return SetVariable(VariableName(VARIABLE_TEACHER_PASSWORD),
                       currentDigest + QVVariableLimits::kPasswordSeparator + newDigest);
}

bool QuorvisManagerClient::SetTeacherPassword(const std::string& currentDigest, const std::string& newDigest,
                                              bool& wrongPassword)
{
    const Error result = SetTeacherPassword(currentDigest, newDigest);
    wrongPassword = result.GetCode() == PROTOCOL_WRONG_PASSWORD;
    return !result.IsError();
}

bool QuorvisManagerClient::SetIdentifyReconnectingClients(bool on)
{
    return !WriteIdentifyReconnectingClients(on).IsError();
}

Error QuorvisManagerClient::WriteIdentifyReconnectingClients(bool on)
{
    return SetVariable(VariableName(VARIABLE_IDENTIFY_RECONNECTING_CLIENTS), QVProtocol::Flag(on));
}

Error QuorvisManagerClient::WriteListVariable(int variable, const std::vector<std::wstring>& patterns)
{
    const std::wstring joined = StringUtils::Join(patterns.begin(), patterns.end(), WideListSeparator());
    return SetVariable(VariableName(variable), StringFromWString(joined, StringUtils::kCodePageWindows1252));
}

bool QuorvisManagerClient::SetManagerAccessList(const std::vector<std::wstring>& patterns, bool blocked)
{
    return !WriteAccessList(true, blocked, patterns).IsError();
}

bool QuorvisManagerClient::SetClientAccessList(const std::vector<std::wstring>& patterns, bool blocked)
{
    return !WriteAccessList(false, blocked, patterns).IsError();
}

bool QuorvisManagerClient::SetPort(int port)
{
    return !WritePort(port).IsError();
}

bool QuorvisManagerClient::SetTimeout(int seconds)
{
    return !WriteTimeout(seconds).IsError();
}

bool QuorvisManagerClient::SetVerbosity(int verbosity)
{
    return !WriteVerbosity(verbosity).IsError();
}

Error QuorvisManagerClient::WritePort(int port)
{
    return SetVariable(VariableName(VARIABLE_PORT), std::to_string(std::max(port, QVVariableLimits::kMinPort)));
}

Error QuorvisManagerClient::WriteTimeout(int seconds)
{
    return SetVariable(VariableName(VARIABLE_TIMEOUT),
                       std::to_string(std::max(seconds, QVManagement::kMinTimeoutSent)));
}

Error QuorvisManagerClient::WriteVerbosity(int verbosity)
{
    const int clamped = std::clamp(verbosity, QVVariableLimits::kMinVerbosity, QVVariableLimits::kMaxVerbosity);
    return SetVariable(VariableName(VARIABLE_VERBOSITY), std::to_string(clamped));
}

bool QuorvisManagerClient::GetIdentifyReconnectingClients()
{
    bool on = false;
    ReadIdentifyReconnectingClients(on);
    return on;
}

Error QuorvisManagerClient::ReadIdentifyReconnectingClients(bool& on)
{
    int flag = 0;
    const Error result = ReadNumberVariable(VARIABLE_IDENTIFY_RECONNECTING_CLIENTS, flag);
    if (!result.IsError())
        on = flag != 0;
    return result;
}

Error QuorvisManagerClient::ReadListVariable(int variable, std::vector<std::wstring>& patterns)
{
    std::string value;
    const Error result = GetVariable(VariableName(variable), value);
    if (result.IsError())
        return result;
    std::vector<std::wstring> parts;
    Tokenize(WStringFromString(value, StringUtils::kCodePageWindows1252), WideListSeparator(), parts, true);
    for (const std::wstring& part : parts)
        if (std::find(patterns.begin(), patterns.end(), part) == patterns.end())
            patterns.push_back(part);
    return kNoError;
}

void QuorvisManagerClient::GetManagerAccessList(bool blocked, std::vector<std::wstring>& patterns)
{
    ReadAccessList(true, blocked, patterns);
}

void QuorvisManagerClient::GetClientAccessList(bool blocked, std::vector<std::wstring>& patterns)
{
    ReadAccessList(false, blocked, patterns);
}

namespace {

int AccessListVariable(bool manager, bool blocked)
{
    if (manager)
        return blocked ? VARIABLE_BLOCKED_MANAGERS : VARIABLE_ALLOWED_MANAGERS;
    return blocked ? VARIABLE_BLOCKED_CLIENTS : VARIABLE_ALLOWED_CLIENTS;
}

} // namespace

Error QuorvisManagerClient::ReadAccessList(bool manager, bool blocked, std::vector<std::wstring>& patterns)
{
    return ReadListVariable(AccessListVariable(manager, blocked), patterns);
}

Error QuorvisManagerClient::WriteAccessList(bool manager, bool blocked, const std::vector<std::wstring>& patterns)
{
    return WriteListVariable(AccessListVariable(manager, blocked), patterns);
}

Error QuorvisManagerClient::ReadNumberVariable(int variable, int& number)
{
    std::string value;
    const Error result = GetVariable(VariableName(variable), value);
    // Checked by GetVariable: digits within the variable's range, which fits an int.
    if (!result.IsError())
        number = ProtocolInt(value);
    return result;
}

Error QuorvisManagerClient::ReadPort(int& port)
{
    return ReadNumberVariable(VARIABLE_PORT, port);
}

Error QuorvisManagerClient::ReadTimeout(int& seconds)
{
    return ReadNumberVariable(VARIABLE_TIMEOUT, seconds);
}

Error QuorvisManagerClient::ReadVerbosity(int& verbosity)
{
    return ReadNumberVariable(VARIABLE_VERBOSITY, verbosity);
}

int QuorvisManagerClient::GetPort()
{
    int port = -1;
    ReadPort(port);
    return port;
}

int QuorvisManagerClient::GetTimeout()
{
    int seconds = -1;
    ReadTimeout(seconds);
    return seconds;
}

int QuorvisManagerClient::GetVerbosity()
{
    int verbosity = -1;
    ReadVerbosity(verbosity);
    return verbosity;
}

Error QuorvisManagerClient::LogStatus()
{
    return SendAcknowledgedRequest(QVTag::LogStatusRequest, {}, QVManagement::kReplySeconds);
}

Error QuorvisManagerClient::ClearLog()
{
    SendAcknowledgedRequest(QVTag::ReopenLogRequest, {}, QVManagement::kReplySeconds);
    return LogStatus();
}

Error QuorvisManagerClient::LogMark()
{
    return SendAcknowledgedRequest(QVTag::LogMarkRequest, {}, QVManagement::kReplySeconds);
}

Error QuorvisManagerClient::LogComment(const std::string& text)
{
    return SendAcknowledgedRequest(QVTag::LogCommentRequest, {text}, QVManagement::kReplySeconds);
}

Kel::String FormatTimeSpan(int seconds)
{
    // 64-bit, so the most negative input has an absolute value too.
    const long long s = std::llabs(static_cast<long long>(seconds));
    const wchar_t* prefix = seconds < 0 ? L"-" : L"";
    const long long days = s / kSecondsPerDay;
    const long long hours = s / kSecondsPerHour - days * kHoursPerDay;
    wchar_t buffer[kTimeSpanCapacity];
    if (days != 0)
    {
        std::swprintf(buffer, kTimeSpanCapacity, L"%ls%lld days %lld h", prefix, days, hours);
    }
    else
    {
        const long long minutes = s / kSecondsPerMinute - (s / kSecondsPerHour) * kMinutesPerHour;
        std::swprintf(buffer, kTimeSpanCapacity, L"%ls%lld:%02lld:%02lld", prefix, hours, minutes,
                      s % kSecondsPerMinute);
    }
    return Kel::String(buffer);
}
