// The classroom requests of a program copy's session.
#include "Protocol/QuorvisClient.h"

#include "Protocol/ProtocolText.h"
#include "Protocol/QVMessageTags.h"
#include "Protocol/SerialiseMessage.h"
#include "Utils/ProtocolErrorCodes.h"

namespace {

using QVProtocol::Flag;

Error ProtocolError(int32_t code)
{
    return Error(kProtocolErrorCategory, code);
}

} // namespace

// Success means only that the digest went out. The server's verdict arrives later through
// OnTeacherModeChanged, so a caller must not take kNoError as the role being granted.
Error QuorvisClient::RequestTeacherPrivilege(const std::string& passwordDigest)
{
    if (!Connect())
        return ProtocolError(PROTOCOL_NOT_CONNECTED);
    if (SendMessage(QVTag::TakeTeacherRole, {passwordDigest}) <= 0)
        return ProtocolError(PROTOCOL_NOT_SENT);
    return kNoError;
}

Error QuorvisClient::ReleaseTeacherPrivilege()
{
    if (!Connect())
        return ProtocolError(PROTOCOL_NOT_CONNECTED);
    std::vector<std::string> reply;
    Error result =
        SendRequest(QVTag::ReleaseTeacherRole, {}, QVTag::ReleaseTeacherReply, reply, QVProtocol::kReplyWaitSeconds);
    // The flag is cleared only when the first reply field is nonzero. With an error, an empty
    // reply or a zero, the copy keeps its teacher flag, and the method still returns kNoError.
    if (!result.IsError() && !reply.empty() && ProtocolNumber(reply[0]) != 0)
        m_TeacherFlag = 0;
    return kNoError;
}

// Entries are appended to out, which is never cleared here, so a caller that reuses a vector keeps
// its old entries in front. On an error return nothing has been added.
Error QuorvisClient::GetClientList(bool students, bool teachers, std::vector<QVClassroomClient>& out)
{
    if (!Connect())
        return ProtocolError(PROTOCOL_NOT_SENT);
    std::vector<std::string> reply;
    Error sent = SendRequest(QVTag::ListClients, {Flag(students), Flag(teachers)}, QVTag::ClientList, reply,
                             QVProtocol::kReplyWaitSeconds);
    if (sent.IsError())
        return ProtocolError(PROTOCOL_NOT_SENT);
    const size_t fields = QVProtocol::kClientListRecordFields;
    // The reply is a flat run of fields, so its size must be a multiple of the record length. A
    // refusal is a single field and fails this test, which is why it is recognised inside. An
    // empty reply passes (0 % fields is 0) and yields no clients with kNoError.
    if (reply.size() % fields != 0)
    {
        if (reply.size() == 1 && reply[0] == QVProtocol::kClientListRefused)
            return ProtocolError(PROTOCOL_REQUEST_NOT_ACCEPTED);
        return ProtocolError(PROTOCOL_NOT_SENT);
    }
    // The body reads offsets 0 to 5, so kClientListRecordFields must be at least 6; the size check
    // above then keeps reply[i + 5] within bounds.
    for (size_t i = 0; i < reply.size(); i += fields)
    {
        QVClassroomClient entry;
        entry.clientId = ProtocolInt(reply[i]);
        entry.computerName = FromUTF8(reply[i + 1]);
        entry.teacher = ProtocolNumber(reply[i + 2]) != 0;
        entry.frozen = ProtocolNumber(reply[i + 3]) != 0;
        entry.userName = FromUTF8(reply[i + 4]);
        entry.scoreName = FromUTF8(reply[i + 5]);
        out.push_back(entry);
    }
    return kNoError;
}

// Freezing and unfreezing share one request, told apart by the flag. Unlike a plain send, this
// waits for the reply and succeeds only if its first field is nonzero; a refusal and a timeout
// look alike to the caller.
Error QuorvisClient::StudentRequest(int32_t clientId, bool freeze, const Kel::String& message)
{
    if (!Connect())
        return ProtocolError(PROTOCOL_NOT_SENT);
    std::vector<std::string> arguments{std::to_string(clientId), Flag(freeze)};
    // The text is an optional third argument: an unfreeze or an empty message sends just the id
    // and the flag.
    if (freeze && !message.IsEmpty())
        arguments.push_back(ToUTF8(message));
    std::vector<std::string> reply;
    Error sent =
        SendRequest(QVTag::StudentRequest, arguments, QVTag::StudentRequestReply, reply, QVProtocol::kReplyWaitSeconds);
    if (!sent.IsError() && !reply.empty() && ProtocolNumber(reply[0]) != 0)
        return kNoError;
    return ProtocolError(PROTOCOL_NOT_SENT);
}

Error QuorvisClient::FreezeClient(int32_t clientId, const Kel::String& message)
{
    return StudentRequest(clientId, true, message);
}

Error QuorvisClient::UnfreezeClient(int32_t clientId)
{
    return StudentRequest(clientId, false, Kel::String());
}

// One request is made per id, each waiting for its own reply, so the call can block longer as the
// list grows. A failure doesn't stop the loop and the last error wins: if ids 4 and 7 fail out of
// 4, 7, 9, the result is the error of 7.
Error QuorvisClient::FreezeClients(const std::vector<int32_t>& clientIds, const Kel::String& message)
{
    Error result = kNoError;
    for (int32_t id : clientIds)
    {
        Error e = FreezeClient(id, message);
        if (e.IsError())
            result = e;
    }
    return result;
}

Error QuorvisClient::UnfreezeClients(const std::vector<int32_t>& clientIds)
{
    Error result = kNoError;
    for (int32_t id : clientIds)
    {
        Error e = UnfreezeClient(id);
        if (e.IsError())
            result = e;
    }
    return result;
}

namespace {
std::vector<int32_t> IdsOf(const std::vector<QVClassroomClient>& clients)
{
    std::vector<int32_t> ids;
    for (const auto& c : clients)
        ids.push_back(c.clientId);
    return ids;
}
} // namespace

// The list is fetched anew on each call, so a student who connects after the fetch is not frozen.
Error QuorvisClient::FreezeAllStudents(const Kel::String& message)
{
    std::vector<QVClassroomClient> students;
    GetClientList(true, false, students);
    return FreezeClients(IdsOf(students), message);
}

Error QuorvisClient::UnfreezeAllStudents()
{
    std::vector<QVClassroomClient> students;
    GetClientList(true, false, students);
    return UnfreezeClients(IdsOf(students));
}

// An empty list is refused before any connection is attempted. No reply is awaited, so kNoError
// doesn't show that the clients were notified.
Error QuorvisClient::NotifyClients(const std::vector<int32_t>& clientIds)
{
    if (clientIds.empty() || !Connect())
        return ProtocolError(PROTOCOL_NOT_SENT);
    std::vector<std::string> arguments;
    for (int32_t id : clientIds)
        arguments.push_back(std::to_string(id));
    if (SendMessage(QVTag::NotifyClients, arguments) <= 0)
        return ProtocolError(PROTOCOL_NOT_SENT);
    return kNoError;
}

// An empty name is sent as the kNoScoreName marker instead of an empty field.
Error QuorvisClient::SendScoreName(const Kel::String& name)
{
    if (!Connect())
        return ProtocolError(PROTOCOL_NOT_CONNECTED);
    // A name too long for one datagram is not sent (never cut).
    if (SendMessage(QVTag::ScoreName, {name.IsEmpty() ? std::string(QVProtocol::kNoScoreName) : ToUTF8(name)}) <= 0)
        return ProtocolError(PROTOCOL_NOT_SENT);
    return kNoError;
}
