#include "Protocol/QuorvisManagerClient.h"

#include "Protocol/QVServerVariables.h"

#include "Gui/GuiServices/DiskFile.h"
#include "Protocol/ProtocolText.h"
#include "Protocol/QVMessageTags.h"
#include "Protocol/QVServerStatus.h"
#include "Protocol/QuorvisClientSocket.h"
#include "Protocol/SerialiseMessage.h"
#include "Utils/AnsiString.h"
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
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <memory>
#include <poll.h>
#include <sys/socket.h>

namespace {

Error ProtocolError(int32_t code)
{
    return Error(kProtocolErrorCategory, code);
}

Error ProtocolFailure(int32_t code, const std::string& detail)
{
    return Error(kProtocolErrorCategory, code, Kel::String(), FromUTF8(detail));
}

// The result an acknowledgement stands for: its code (0 is success), then the
// server's message and detail, which a success may carry too.
Error ResultOfReply(const std::vector<std::string>& reply)
{
    const int32_t code = reply.empty() ? 0 : ProtocolInt(reply[0]);
    Error result = code == 0 ? kNoError : ProtocolError(code);
    if (reply.size() > 1)
        result.SetMessage(FromUTF8(reply[1]));
    if (reply.size() > 2)
        result.SetDetail(FromUTF8(reply[2]));
    return result;
}

// A variable value made only of decimal digits (the empty value reads 0); -1
// for anything else.
int DigitsValue(const std::string& value)
{
    if (!std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return -1;
    return ProtocolInt(value);
}

constexpr int kMillisecondsPerSecond = 1000;

// Whether a datagram is an end marker: only one that starts with its tag is
// decoded to tell.
bool IsEndMarker(const unsigned char* bytes, size_t length)
{
    const size_t tagLength = sizeof(QVTag::Acknowledgement) - 1;
    if (length < tagLength || std::memcmp(bytes, QVTag::Acknowledgement, tagLength) != 0)
        return false;
    QVMessage message;
    return message.ReadDatagram(bytes, length) > 0 && message.GetTag() == QVTag::Acknowledgement;
}

// Bounds the datagrams read while draining, so a flood cannot hold a request.
constexpr unsigned kMaxDrainReads = QVProtocol::kMaxQueuedMessages;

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

void QuorvisManagerClient::DrainStaleReplies(const std::vector<std::string>& tags)
{
    for (const std::string& tag : tags)
        GetMessageQueue().RemoveTag(tag);
    QuorvisClientSocket* socket = GetClientSocket();
    if (!socket)
        return;
    try
    {
        for (unsigned read = 0; read < kMaxDrainReads && socket->GetDatagramSocket().WaitForData(0); ++read)
        {
            QVMessage message;
            if (ReceiveMessage(message) <= 0)
                continue;
            if (std::find(tags.begin(), tags.end(), message.GetTag()) == tags.end())
                GetMessageQueue().PushBack(message);
        }
    }
    catch (const KNException&)
    {
        // Nothing more to drain.
    }
}

// Where a socket fails, its exception's text becomes the error's detail, for the
// control panel to show.
Error QuorvisManagerClient::SendSetVariable(const std::vector<std::string>& arguments)
{
    ScopedLock lock(m_ClientMutex);
    if (IsAborted())
        return Cancelled();
    Error result = ProtocolError(PROTOCOL_NOT_SENT);
    try
    {
        DrainStaleReplies({QVTag::Acknowledgement});
        Error notSent;
        if (SendMessage(QVTag::SetVariableRequest, arguments, &notSent) <= 0)
            return notSent;
        result = NoAnswer(PROTOCOL_NO_REPLY, QVManagement::kReplySeconds);
        std::vector<std::string> reply;
        if (WaitForReply(QVTag::Acknowledgement, QVManagement::kReplySeconds, &reply) && !reply.empty())
            result = ResultOfReply(reply);
        else if (IsAborted())
            result = Cancelled();
    }
    catch (const KNException& e)
    {
        result.SetDetail(FromUTF8(e.GetSystemText()));
    }
    return result;
}

Error QuorvisManagerClient::SendGetVariable(const std::vector<std::string>& arguments, std::string& value)
{
    ScopedLock lock(m_ClientMutex);
    if (IsAborted())
        return Cancelled();
    Error result = ProtocolError(PROTOCOL_NOT_SENT);
    try
    {
        DrainStaleReplies({QVTag::VariableValue});
        Error notSent;
        if (SendMessage(QVTag::GetVariableRequest, arguments, &notSent) <= 0)
            return notSent;
        std::vector<std::string> reply;
        if (!WaitForReply(QVTag::VariableValue, QVManagement::kReplySeconds, &reply))
            return IsAborted() ? Cancelled() : NoAnswer(PROTOCOL_NO_REPLY, QVManagement::kReplySeconds);
        result = ProtocolError(PROTOCOL_NO_REPLY);
        if (reply.size() >= 2 && ProtocolInt(reply[0]) == 1)
        {
            value = reply[1];
            result = kNoError;
        }
    }
    catch (const KNException& e)
    {
        result.SetDetail(FromUTF8(e.GetSystemText()));
    }
    return result;
}

Error QuorvisManagerClient::SendCommand(const char* tag)
{
    ScopedLock lock(m_ClientMutex);
    if (IsAborted())
        return Cancelled();
    Error result = ProtocolError(PROTOCOL_NOT_SENT);
    try
    {
        Error notSent;
        if (SendMessage(tag, {}, &notSent) > 0)
            return kNoError;
        result = notSent;
    }
    catch (const KNException& e)
    {
        result.SetDetail(FromUTF8(e.GetSystemText()));
    }
    return result;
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

Error QuorvisManagerClient::SendRecordedRequest(const char* tag, const std::vector<std::string>& arguments)
{
    ScopedLock lock(m_ClientMutex);
    if (IsAborted())
        return Cancelled();
    Error result = TryConnect();
    if (result.IsError())
        return result;
    DrainStaleReplies({QVTag::Acknowledgement, QVTag::StatusClientRecord});
    // A refused request (too long for a datagram, or the socket failed) has no reply to wait for.
    Error notSent;
    if (SendMessage(tag, arguments, &notSent) <= 0)
        return notSent;
    result = NoAnswer(PROTOCOL_NOT_SENT, QVManagement::kReplySeconds);
    if (!HasPendingMessage(QVManagement::kReplySeconds))
        return IsAborted() ? Cancelled() : result;
    QVMessage message;
    while (GetNextMessage(message))
    {
        if (!result.IsError())
            break; // one look past the acknowledgement; what it found is dropped
        if (message.GetTag() == QVTag::Acknowledgement)
            result = kNoError;
        // Records of the clients named and anything else are dropped.
        HasPendingMessage(QVManagement::kAfterAcknowledgementSeconds);
    }
    return result.IsError() && IsAborted() ? Cancelled() : result;
}

Error QuorvisManagerClient::CloseClients(const std::vector<std::string>& selectors)
{
    return SendRecordedRequest(QVTag::CloseClientsRequest, selectors);
}

Error QuorvisManagerClient::WarnClients(const std::string& message, const std::vector<std::string>& selectors)
{
    std::vector<std::string> arguments;
    arguments.reserve(selectors.size() + 1);
    arguments.push_back(message.empty() ? std::string(QVManagement::kDefaultWarning) : message);
    arguments.insert(arguments.end(), selectors.begin(), selectors.end());
    return SendRecordedRequest(QVTag::WarnClientsRequest, arguments);
}

Error QuorvisManagerClient::SendAcknowledgedRequest(const char* tag, const std::vector<std::string>& arguments,
                                                    int seconds, std::vector<std::string>* extra)
{
    ScopedLock lock(m_ClientMutex);
    if (IsAborted())
        return Cancelled();
    Error result = ProtocolError(PROTOCOL_NOT_SENT);
    try
    {
        DrainStaleReplies({QVTag::Acknowledgement});
        std::vector<std::string> reply;
        Error notSent;
        if (SendMessage(tag, arguments, &notSent) <= 0)
            return notSent;
        if (!WaitForReply(QVTag::Acknowledgement, seconds > 0 ? static_cast<unsigned>(seconds) : 0, &reply))
            return IsAborted() ? Cancelled() : NoAnswer(PROTOCOL_NOT_SENT, seconds);
        if (reply.empty())
            return kNoError;
        result = ResultOfReply(reply);
        if (extra)
        {
            const size_t skipped = std::min<size_t>(reply.size(), 3);
            extra->assign(reply.begin() + static_cast<std::ptrdiff_t>(skipped), reply.end());
        }
    }
    catch (const KNException& e)
    {
        result.SetDetail(FromUTF8(e.GetSystemText()));
    }
    return result;
}

Error QuorvisManagerClient::DownloadLog(const std::wstring& filePath, int firstLine)
{
    std::vector<unsigned char> payload;
    const Error result = ReceiveLog(firstLine, payload);
    if (result.IsError() || payload.empty())
        return result;
    const AnsiString text(reinterpret_cast<const char*>(payload.data()), static_cast<ptrdiff_t>(payload.size()));
    // A log that could not be written is not downloaded.
    return DiskFile::ResolvePath(Kel::String(filePath)).WriteLines(text) ? kNoError
                                                                         : ProtocolError(PROTOCOL_FILE_NOT_WRITTEN);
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
            const uint64_t deadline = GetMillisecondClock() +
                                      static_cast<uint64_t>(QVProtocol::kStreamConnectSeconds) * kMillisecondsPerSecond;
            const QVAbortSignal::Wait wait = WaitReady(socket.GetDescriptor(), POLLOUT, deadline);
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
    if (IsAborted())
        return Cancelled();
    payload.clear();
    Error result = TryConnect();
    if (result.IsError())
        return result;
    result = ProtocolError(PROTOCOL_NOT_SENT);
    SimpleTCPSocket* stream = nullptr;
    bool asked = false;
    try
    {
        DrainStaleReplies({QVTag::Acknowledgement});
        Error notSent;
        if (SendMessage(QVTag::OpenStreamLinkRequest, {}, &notSent) <= 0)
            return notSent;
        std::vector<std::string> opened;
        if (!WaitForReply(QVTag::Acknowledgement, QVManagement::kReplySeconds, &opened))
            return IsAborted() ? Cancelled() : NoAnswer(PROTOCOL_NOT_SENT, QVManagement::kReplySeconds);
        // A server that cannot send its log says why here, and opens no link.
        if (ResultOfReply(opened).IsError())
            return ResultOfReply(opened);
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
            if (stream->ReceiveFramedMessage(payload, QVManagement::kLogFrameLimit, &GetStreamWaiter()) >= 0)
                result = kNoError;
            else if (IsAborted())
                result = Cancelled();
        }
    }
    catch (const KNException& e)
    {
        // A failed link is closed too, so the next download starts afresh.
        payload.clear();
        result.SetDetail(FromUTF8(e.GetSystemText()));
    }
    // A server that has no log to send says why before it closes the link.
    std::vector<std::string> refusal;
    if (asked && result.IsError() && !IsAborted() &&
        WaitForReply(QVTag::Acknowledgement, QVManagement::kRefusalSeconds, &refusal) &&
        ResultOfReply(refusal).IsError())
        result = ResultOfReply(refusal);
    if (stream)
    {
        stream->Close();
        // The server keeps a link that sent nothing (no lines from firstLine on) or
        // failed, and refuses every later one until told to drop it.
        if (result.IsError())
        {
            try
            {
                SendMessage(QVTag::CloseStreamLinkRequest, {});
            }
            catch (const KNException&)
            {
                // Not sent: the download's own failure is what the caller hears.
            }
        }
    }
    return result;
}

Error QuorvisManagerClient::GetStatus(QVServerStatus& status, int timeoutSeconds)
{
    ScopedLock lock(m_ClientMutex);
    if (IsAborted())
        return Cancelled();
    Error result = kNoError;
    status.Clear();
    if (Connect())
    {
        EnlargeReceiveBuffer();
        DrainStaleReplies({QVTag::StatusHeader, QVTag::StatusClientRecord, QVTag::Acknowledgement});
        if (SendMessage(QVTag::StatusRequest, {QVProtocol::kProtocolVersionText}) > 0)
            result = ReadStatusReply(status, timeoutSeconds);
    }
    // A reply with fewer records than its header counts lost some on the way (or
    // its end never came): an error, never a list that is silently short.
    if (status.m_Valid && !result.IsError() && static_cast<long long>(status.m_Clients.size()) != status.m_ClientCount)
    {
        result =
            Error(kProtocolErrorCategory, PROTOCOL_NO_REPLY, Kel::String(),
                  PreferenceText::FromUtf8(
                      std::to_string(status.m_Clients.size()) + " of " + std::to_string(status.m_ClientCount) +
                      " client records received (receive buffer " + std::to_string(ReceiveBufferBytes()) + " bytes)"));
    }
    if (IsAborted())
    {
        status.m_Valid = 0;
        return Cancelled();
    }
    if (result.IsError())
        status.m_Valid = 0;
    if (status.m_Protocol != QVProtocol::kProtocolVersion && status.m_Protocol != 0)
    {
        result = ProtocolError(PROTOCOL_VERSION_MISMATCH);
        status.m_Valid = 0;
    }
    if (status.m_State == SERVER_STOPPED)
    {
        // A stopped server reads as unreachable, like one that did not answer.
        result = ProtocolError(PROTOCOL_NOT_CONNECTED);
        status.m_Valid = 0;
    }
    return result;
}

void QuorvisManagerClient::EnlargeReceiveBuffer()
{
    // A reply of a record per client comes in bursts: room for them, so that none
    // is lost while this thread is slow to read. A process that may raises the
    // system's limit for itself; any other gets what the limit allows.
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

Error QuorvisManagerClient::ReadStatusReply(QVServerStatus& status, int timeoutSeconds)
{
    QuorvisClientSocket* socket = GetClientSocket();
    const int descriptor = socket->GetDatagramSocket().GetSocket().GetDescriptor();
    const KNIPAddr server = socket->GetServerAddress();
    // First the datagrams are only copied out, several of the server's bursts a
    // call, until the end marker: the socket's buffer is emptied as fast as the
    // reply comes, however long decoding takes. Then they are decoded.
    auto batch = std::make_unique<StatusBatch>();
    std::string bytes;
    std::vector<size_t> ends;
    size_t endMarker = std::string::npos;
    Error failure = kNoError;
    while (endMarker == std::string::npos)
    {
        const int count = batch->Read(descriptor);
        if (count < 0)
        {
            failure = Error(kProtocolErrorCategory, PROTOCOL_NO_REPLY, Kel::String(),
                            PreferenceText::FromUtf8(std::strerror(errno)));
            break;
        }
        if (count == 0)
        {
            // Each wait for the next datagram lasts up to the time-out; when it
            // runs out, the count check says what is missing.
            const uint64_t quietEnd =
                GetMillisecondClock() + static_cast<uint64_t>(std::max(timeoutSeconds, 0)) * kMillisecondsPerSecond;
            const QVAbortSignal::Wait wait = WaitReady(descriptor, POLLIN, quietEnd);
            if (wait == QVAbortSignal::WAIT_ABORTED)
                failure = Cancelled();
            if (wait != QVAbortSignal::WAIT_READY)
                break;
            continue;
        }
        for (int i = 0; i < count; ++i)
        {
            KNIPAddr sender;
            if (batch->IsTooLong(i) || !batch->GetSender(i, sender) || sender != server)
                continue;
            bytes.append(reinterpret_cast<const char*>(batch->GetBytes(i)), batch->GetLength(i));
            ends.push_back(bytes.size());
            if (endMarker == std::string::npos && IsEndMarker(batch->GetBytes(i), batch->GetLength(i)))
                endMarker = ends.size() - 1;
        }
    }

    Error result = failure;
    QVMessage message;
    for (size_t k = 0, start = 0; k < ends.size(); start = ends[k++])
    {
        if (message.ReadDatagram(reinterpret_cast<const unsigned char*>(bytes.data()) + start, ends[k] - start) <= 0)
            continue;
        message.SetSender(server);
        // What came after the end belongs to the next reader.
        if (endMarker != std::string::npos && k > endMarker)
        {
            GetMessageQueue().PushBack(message);
            continue;
        }
        const std::string& tag = message.GetTag();
        if (tag == QVTag::StatusHeader)
        {
            status.ReadHeader(message.GetArguments());
            status.m_Valid = 1;
        }
        else if (tag == QVTag::StatusClientRecord)
        {
            status.m_Clients.emplace_back();
            status.m_Clients.back().ReadRecord(message.GetArguments());
        }
        // A reply the server ended early (a newer request took its place) says why.
        else if (k == endMarker)
        {
            result = ResultOfReply(message.GetArguments());
        }
        // A ClosingNotice and anything else: ignored.
    }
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
    return SendGetVariable({name}, value);
}

bool QuorvisManagerClient::SetTeacherPassword(const std::string& currentDigest, const std::string& newDigest,
                                              bool& wrongPassword)
{
    Error result = SetVariable(VariableName(VARIABLE_TEACHER_PASSWORD),
                               currentDigest + QVVariableLimits::kPasswordSeparator + newDigest);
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
    std::string value;
    return !GetVariable(VariableName(VARIABLE_IDENTIFY_RECONNECTING_CLIENTS), value).IsError() &&
           ProtocolNumber(value) != 0;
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

int QuorvisManagerClient::GetNumberVariable(const std::string& name)
{
    std::string value;
    if (GetVariable(name, value).IsError())
        return -1;
    return DigitsValue(value);
}

int QuorvisManagerClient::GetPort()
{
    return GetNumberVariable(VariableName(VARIABLE_PORT));
}

int QuorvisManagerClient::GetTimeout()
{
    return GetNumberVariable(VariableName(VARIABLE_TIMEOUT));
}

int QuorvisManagerClient::GetVerbosity()
{
    return GetNumberVariable(VariableName(VARIABLE_VERBOSITY));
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
