/*
 * Runs the client side of a session with the server: it sends the session start, poll answers,
 * exit and ping, and turns incoming messages into calls on the registered callbacks.
 * ProcessNextMessage takes one message at a time and dispatches on its tag, while
 * CheckSessionReply is a separate, non-waiting way to read the answer to SendAlive. Both store the
 * client id through ReadSessionReply, and later session starts and poll answers send that id back.
 * The callback list is shared state under m_CallbackMutex; some handlers call out while holding
 * it, others work from a copy. Send failures and exceptions come back as Error values.
 */
#include "Protocol/QuorvisClient.h"

#include "Protocol/ProtocolText.h"
#include "Protocol/QVMessageTags.h"
#include "Protocol/SerialiseMessage.h"
#include "Utils/ProtocolErrorCodes.h"
#include "Utils/ScopedLock.h"
#include "Utils/TimeServices.h"

#include <algorithm>
#include <exception>

namespace {

Error ProtocolError(int32_t code)
{
    return Error(kProtocolErrorCategory, code);
}

// The notice a ClosingNotice's reason code raises.
int NoticeForReason(const std::vector<std::string>& arguments)
{
    // A closing notice without a reason and one with an unlisted reason both end as
    // NOTICE_SESSION_CLOSED, so the caller always has a code to raise.
    if (arguments.empty())
        return NOTICE_SESSION_CLOSED;
    switch (ProtocolInt(arguments[0]))
    {
        case QVProtocol::kReasonOtherProtocol:
        case QVProtocol::kReasonNoClientId: return NOTICE_PROTOCOL_MISMATCH;
        case QVProtocol::kReasonNotRunning: return NOTICE_SERVER_NOT_RUNNING;
        default: return NOTICE_SESSION_CLOSED;
    }
}

} // namespace

QuorvisClient::QuorvisClient(QuorvisClientCallback* callback, const QVServerAddress& server, const std::string& feature,
                             const std::string& version, const std::string& uniqueId, int protocolVersion) :
    QuorvisClientBase(server),
    m_Feature(feature),
    m_Version(version),
    m_ClientId(0),
    m_ClientNumber(static_cast<uint32_t>(GetMillisecondClock() % QVProtocol::kClientNumberModulus)),
    m_UniqueId(uniqueId),
    m_ProtocolVersion(protocolVersion),
    m_TeacherFlag(0),
    m_Frozen(false)
{
    // AddCallback ignores null, so a client may be built without a callback and given one later.
    AddCallback(callback);
}

QuorvisClient::QuorvisClient(QuorvisClientCallback* callback, const QVServerAddress& server, const std::string& version,
                             const std::string& uniqueId, int protocolVersion) :
    QuorvisClient(callback, server, QVProtocol::kDefaultFeature, version, uniqueId, protocolVersion)
{
}

QuorvisClient::~QuorvisClient() = default;

// Null and already registered pointers are ignored, so each callback is in the list at most once
// and one RemoveCallback is enough to take it out. The list holds plain pointers; the client does
// not delete them.
void QuorvisClient::AddCallback(QuorvisClientCallback* callback)
{
    if (!callback)
        return;
    ScopedLock lock(m_CallbackMutex);
    if (std::find(m_Callbacks.begin(), m_Callbacks.end(), callback) == m_Callbacks.end())
        m_Callbacks.push_back(callback);
}

void QuorvisClient::AddCallbacks(const std::vector<QuorvisClientCallback*>& callbacks)
{
    for (QuorvisClientCallback* callback : callbacks)
        AddCallback(callback);
}

void QuorvisClient::RemoveCallback(QuorvisClientCallback* callback)
{
    if (!callback)
        return;
    ScopedLock lock(m_CallbackMutex);
    auto it = std::find(m_Callbacks.begin(), m_Callbacks.end(), callback);
    if (it != m_Callbacks.end())
        m_Callbacks.erase(it);
}

// Returns a copy taken under the lock, so callers can loop over it without holding the mutex while
// callbacks run. A callback removed after the copy was made can still be called from it, so the
// object has to outlive a dispatch in progress.
std::vector<QuorvisClientCallback*> QuorvisClient::GetCallbacks() const
{
    ScopedLock lock(m_CallbackMutex);
    return m_Callbacks;
}

// The arguments are positional, so new ones can only go at the end. The version and feature always
// go out; the protocol version then decides on four id fields, three name fields and the protocol
// version text, up to 2 + 4 + 3 + 1 = 10 arguments. Empty unique and machine ids are sent as
// kNoId, which keeps their positions filled.
std::vector<std::string> QuorvisClient::BuildSessionStart() const
{
    const int p = m_ProtocolVersion;
    std::vector<std::string> arguments{m_Version, m_Feature};
    if (p >= QVProtocol::kProtocolWithIds)
    {
        arguments.push_back(m_UniqueId.empty() ? std::string(QVProtocol::kNoId) : m_UniqueId);
        arguments.push_back(std::to_string(p));
        arguments.push_back(std::to_string(m_ClientNumber));
        arguments.push_back(m_MachineId.empty() ? std::string(QVProtocol::kNoId) : m_MachineId);
    }
    if (p >= QVProtocol::kProtocolWithNames)
    {
        arguments.push_back(m_ComputerName);
        arguments.push_back(CurrentUserNameUTF8());
        arguments.push_back(std::to_string(static_cast<uint32_t>(m_ClientId)));
    }
    if (p >= QVProtocol::kProtocolWithServerRange)
        arguments.push_back(QVProtocol::kProtocolVersionText);
    return arguments;
}

// Success means only that the session start was sent; whether the server accepts it comes later,
// in its session reply. A failed connect, a failed send and an exception all give
// PROTOCOL_NOT_CONNECTED.
Error QuorvisClient::SendAlive()
{
    try
    {
        if (Connect() && SendMessage(QVTag::SessionStart, BuildSessionStart()) > 0)
            return kNoError;
    }
    catch (const std::exception&)
    {
    }
    return ProtocolError(PROTOCOL_NOT_CONNECTED);
}

// Returns true when a message was handled. False covers several cases: nothing came within the
// timeout, the tag is not known here, or a freeze, streams or file request message had too few or
// mismatched arguments. A warning or a file request rejection without arguments still counts as
// handled, though no callback is called.
bool QuorvisClient::ProcessNextMessage(int timeoutSeconds)
{
    if (!HasPendingMessage(timeoutSeconds))
        return false;
    QVMessage message;
    if (!GetNextMessage(message))
        return false;
    const std::string& tag = message.GetTag();
    const std::vector<std::string>& args = message.GetArguments();

    if (tag == QVTag::Poll)
    {
        AnswerPoll(args);
        return true;
    }
    if (tag == QVTag::SessionReply)
    {
        HandleSessionReply(message);
        return true;
    }
    if (tag == QVTag::Warning)
    {
        if (!args.empty())
        {
            AnsiString text(args[0]);
            for (QuorvisClientCallback* callback : GetCallbacks())
                callback->OnWarning(text);
        }
        return true;
    }
    if (tag == QVTag::DuplicateIdRefusal)
    {
        HandleClosing(NOTICE_DUPLICATE_ID);
        return true;
    }
    if (tag == QVTag::ClosingNotice)
    {
        HandleClosing(NoticeForReason(args));
        return true;
    }
    if (tag == QVTag::TeacherGranted || tag == QVTag::TeacherRefused)
    {
        bool granted = tag == QVTag::TeacherGranted;
        // The flag changes under the same lock that covers the callbacks, so they run with the new
        // value already in place.
        ScopedLock lock(m_CallbackMutex);
        m_TeacherFlag = granted ? 1 : 0;
        for (QuorvisClientCallback* callback : m_Callbacks)
            callback->OnTeacherModeChanged(granted);
        return true;
    }
    if (tag == QVTag::FreezeNotice)
        return HandleFreezeNotice(message);
    if (tag == QVTag::StreamsComing)
        return HandleStreamsComing(message);
    if (tag == QVTag::FileRequest)
        return HandleFileRequestMessage(message);
    if (tag == QVTag::FileRequestRejected)
    {
        if (!args.empty())
        {
            int32_t holder = ProtocolInt(args[0]);
            for (QuorvisClientCallback* callback : GetCallbacks())
                callback->OnFileRequestRejected(holder);
        }
        return true;
    }
    if (tag == QVTag::Notice)
    {
        for (QuorvisClientCallback* callback : GetCallbacks())
            callback->OnNotified();
        return true;
    }
    return false;
}

void QuorvisClient::HandleSessionReply(const QVMessage& message)
{
    bool accepted = false;
    ReadSessionReply(message.GetArguments(), accepted);
    if (!accepted)
    {
        HandleClosing(NOTICE_REPLY_REFUSED);
        return;
    }
    ScopedLock lock(m_CallbackMutex);
    for (QuorvisClientCallback* callback : m_Callbacks)
        callback->OnAuthorised(m_ClientId);
}

// Each callback gets OnUnfrozen before the notice, whether or not a freeze was on, so that a
// frozen client is released before it hears that the session is over. The 0 goes where a freeze
// notice would give the teacher's id.
void QuorvisClient::HandleClosing(int noticeCode)
{
    ScopedLock lock(m_CallbackMutex);
    for (QuorvisClientCallback* callback : m_Callbacks)
    {
        callback->OnUnfrozen(0);
        callback->OnServerNotice(noticeCode);
    }
}

// Callers must look at accepted as well as the Error: a protocol version that is neither the
// missing one nor at least kProtocolWithIds returns kNoError with accepted false. With
// kMissingProtocolVersion any session reply is an acceptance and m_ClientId stays as it was.
Error QuorvisClient::ReadSessionReply(const std::vector<std::string>& arguments, bool& accepted)
{
    accepted = false;
    const int p = m_ProtocolVersion;
    if (p == QVProtocol::kMissingProtocolVersion)
    {
        accepted = true;
        return kNoError;
    }
    if (p >= QVProtocol::kProtocolWithIds)
    {
        if (arguments.empty())
            return ProtocolError(PROTOCOL_NO_CLIENT_ID);
        m_ClientId = ProtocolInt(arguments[0]);
        accepted = true;
    }
    return kNoError;
}

// Does not wait. kNoError with accepted false means that no verdict was read yet, so the caller
// can ask again. clientId is written only for a session reply, and serverError only when a closing
// notice carries a reason.
Error QuorvisClient::CheckSessionReply(bool& accepted, int32_t& clientId, Error& serverError)
{
    accepted = false;
    if (!HasPendingMessage(0))
        return kNoError;
    QVMessage message;
    if (!GetNextMessage(message))
        return kNoError;
    const std::string& tag = message.GetTag();
    if (tag == QVTag::SessionReply)
    {
        Error result = ReadSessionReply(message.GetArguments(), accepted);
        clientId = m_ClientId;
        return result;
    }
    if (tag == QVTag::DuplicateIdRefusal)
        return ProtocolError(PROTOCOL_DUPLICATE_ID);
    if (tag == QVTag::ClosingNotice)
    {
        if (message.GetArgumentCount() > 0)
            serverError = ProtocolError(ProtocolInt(message.GetArgument(0)));
        return ProtocolError(PROTOCOL_SESSION_CLOSED);
    }
    return kNoError;
}

void QuorvisClient::AnswerPoll(const std::vector<std::string>& pollArguments)
{
    uint32_t seconds = pollArguments.empty() ? 0 : static_cast<uint32_t>(ProtocolNumber(pollArguments[0]));
    // The answer goes out before the callbacks run, so a slow callback does not delay it.
    SendMessage(QVTag::PollAnswer, {m_Version, std::to_string(static_cast<uint32_t>(m_ClientId))});
    ScopedLock lock(m_CallbackMutex);
    for (QuorvisClientCallback* callback : m_Callbacks)
        callback->OnPolled(seconds);
}

Error QuorvisClient::SendExit()
{
    try
    {
        if (Connect() && SendMessage(QVTag::Exit, {m_Version}) > 0)
            return kNoError;
    }
    catch (const std::exception&)
    {
    }
    return ProtocolError(PROTOCOL_NOT_CONNECTED);
}

// Tries up to kPingTries times, each waiting up to kPingWaitSeconds, and stops at the first reply.
// When none succeeds, the last attempt's error is returned.
Error QuorvisClient::Ping()
{
    try
    {
        if (!Connect())
            return ProtocolError(PROTOCOL_NOT_CONNECTED);
        Error result = ProtocolError(PROTOCOL_NO_EXPECTED_REPLY);
        for (int attempt = 0; attempt < QVProtocol::kPingTries; ++attempt)
        {
            std::vector<std::string> reply;
            result = SendRequest(QVTag::Ping, {}, QVTag::Ping, reply, QVProtocol::kPingWaitSeconds);
            if (!result.IsError())
                break;
        }
        return result;
    }
    catch (const std::exception&)
    {
        return ProtocolError(PROTOCOL_NOT_CONNECTED);
    }
}

bool QuorvisClient::HandleFreezeNotice(const QVMessage& message)
{
    const std::vector<std::string>& args = message.GetArguments();
    if (args.size() < 2)
        return false;
    std::vector<QuorvisClientCallback*> callbacks;
    bool freeze = ProtocolNumber(args[0]) != 0;
    uint32_t teacherId = static_cast<uint32_t>(ProtocolNumber(args[1]));
    Kel::String text = args.size() > 2 ? FromUTF8(args[2]) : Kel::String();
    {
        // State and list are taken together under the lock, and the callbacks run after it is
        // released, so they may add or remove callbacks themselves. With none registered the
        // notice still counts as handled, but the frozen state and message keep their values.
        ScopedLock lock(m_CallbackMutex);
        if (m_Callbacks.empty())
            return true;
        m_Frozen = freeze;
        m_FreezeMessage = text;
        callbacks = m_Callbacks;
    }
    for (QuorvisClientCallback* callback : callbacks)
    {
        if (freeze)
            callback->OnFrozen(teacherId, text);
        else
            callback->OnUnfrozen(teacherId);
    }
    return true;
}

bool QuorvisClient::HandleStreamsComing(const QVMessage& message)
{
    // sender id, value, count n, n names, requested flag.
    const std::vector<std::string>& args = message.GetArguments();
    if (args.size() < 4)
        return false;
    // Four arguments are fixed, so the names must number exactly size - 4; the size check above
    // keeps that subtraction from wrapping. With count 2 there are six arguments: names at indexes
    // 3 and 4, and the requested flag last, at 5.
    long long count = ProtocolNumber(args[2]);
    // The count must match what arrived; nothing is read past the end.
    if (count < 0 || static_cast<unsigned long long>(count) != args.size() - 4)
        return false;
    std::vector<Kel::String> names;
    for (long long i = 0; i < count; ++i)
        names.push_back(FromUTF8(args[3 + static_cast<size_t>(i)]));
    bool requested = ProtocolNumber(args.back()) != 0;
    ReceiveFileStreams(ProtocolInt(args[0]), names, ProtocolInt(args[1]), requested);
    return true;
}

bool QuorvisClient::HandleFileRequestMessage(const QVMessage& message)
{
    if (message.GetArgumentCount() < 2)
        return false;
    HandleFileRequest(ProtocolInt(message.GetArgument(0)), ProtocolInt(message.GetArgument(1)));
    return true;
}
