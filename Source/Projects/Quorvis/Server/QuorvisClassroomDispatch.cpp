/*
 * Answers the datagrams by which clients take or give up the teacher role, list the clients,
 * freeze one of them, pass on notices and set a score name. Each handler looks the sender up in
 * m_Clients by its address, so an id inside a datagram never decides who is asking.
 * HandleTeacherRequest sets m_IsTeacher, which the list and freeze handlers then require, while
 * notices and score names need only a known sender.
 */
#include "Projects/Quorvis/Server/Quorvis.h"

#include "Projects/Quorvis/Server/QuorvisPeerText.h"
#include "Protocol/ProtocolText.h"
#include "Protocol/QVMessageTags.h"
#include "Protocol/SerialiseMessage.h"
#include "Utils/TextEncodings.h"

#include <unordered_set>

namespace {
using QVProtocol::Flag;

// The fallback applies only when the argument is left out; one that is present decides by itself,
// so a 0 turns off a flag whose fallback is true.
bool FlagArgument(const std::vector<std::string>& arguments, size_t index, bool fallback)
{
    return index < arguments.size() ? ProtocolNumber(arguments[index]) != 0 : fallback;
}

// Bytes one string takes in a datagram (an empty one travels as one byte).
long PackedSize(const std::string& text)
{
    // "abc" counts as 4 bytes and an empty string as 2.
    return static_cast<long>(text.empty() ? 1 : text.size()) + 1;
}
} // namespace

void Quorvis::HandleTeacherRequest(const KNIPAddr& sender, const std::vector<std::string>& arguments)
{
    QVClientInfo* const entry = m_Clients.FindByAddress(sender);
    // The digest is never logged. With no digest stored nobody is granted the role.
    if (entry && m_Settings.IsTeacherPassword(arguments.empty() ? std::string() : arguments[0]))
    {
        entry->m_IsTeacher = true;
        SendMessage(sender, QVTag::TeacherGranted, {});
    }
    else
    {
        // A mistyped password ends no role the copy holds: only the request is refused.
        SendMessage(sender, QVTag::TeacherRefused, {});
    }
}

void Quorvis::HandleTeacherRelease(const KNIPAddr& sender)
{
    QVClientInfo* const entry = m_Clients.FindByAddress(sender);
    // Taken before the flag is cleared, because the reply tells whether there was a role to give
    // up: a second release in a row is answered with false.
    const bool released = entry && entry->m_IsTeacher;
    if (released)
        entry->m_IsTeacher = false;
    SendMessage(sender, QVTag::ReleaseTeacherReply, {Flag(released)});
}

// A known client that is no teacher still gets a reply, with an empty list; a stranger gets none.
void Quorvis::HandleStudentListRequest(const KNIPAddr& sender, const std::vector<std::string>& arguments)
{
    QVClientInfo* const entry = m_Clients.FindByAddress(sender);
    if (!entry)
        return;
    std::vector<std::string> records;
    if (entry->m_IsTeacher)
    {
        const bool students = FlagArgument(arguments, 0, true);
        const bool teachers = FlagArgument(arguments, 1, false);
        // The tag shares the datagram with the records, so its size is counted first.
        long packed = PackedSize(QVTag::ClientList);
        for (const QVClientInfo* client : m_Clients.GetEntries())
        {
            // With no arguments this keeps students and skips teachers, the requester included.
            if (!(client->m_IsTeacher ? teachers : students))
                continue;
            // Records are joined into one flat list with nothing between clients, so every record
            // must keep these seven fields in this order.
            const std::vector<std::string> record = {std::to_string(client->m_ClientId),
                                                     client->m_ComputerName,
                                                     Flag(client->m_IsTeacher),
                                                     Flag(client->m_IsFrozen),
                                                     client->m_UserName,
                                                     client->m_ScoreName,
                                                     QVProtocol::kClientListReservedField};
            long recordSize = 0;
            for (const std::string& field : record)
                recordSize += PackedSize(field);
            // A list that does not fit one datagram ends with the last whole record.
            if (!FitsInDatagram(packed + recordSize))
                break;
            packed += recordSize;
            records.insert(records.end(), record.begin(), record.end());
        }
    }
    SendMessage(sender, QVTag::ClientList, records);
}

void Quorvis::HandleStudentInstruction(const KNIPAddr& sender, const std::vector<std::string>& arguments)
{
    QVClientInfo* const entry = m_Clients.FindByAddress(sender);
    if (!entry)
        return;
    bool delivered = false;
    if (entry->m_IsTeacher && arguments.size() >= 2)
    {
        QVClientInfo* const target = m_Clients.FindById(ProtocolInt(arguments[0]));
        if (target)
        {
            const bool freeze = ProtocolNumber(arguments[1]) != 0;
            // Passed on as valid UTF-8.
            const std::string text = arguments.size() > 2 ? ReplaceBadUTF8(arguments[2]) : std::string();
            // The frozen state changes only after a send that returned more than zero, so a failed
            // send leaves it as it was and the teacher is told false.
            if (SendMessage(target->m_Address, QVTag::FreezeNotice,
                            {Flag(freeze), std::to_string(entry->m_ClientId), text}) > 0)
            {
                target->m_IsFrozen = freeze;
                delivered = true;
            }
        }
    }
    SendMessage(sender, QVTag::StudentRequestReply, {Flag(delivered)});
}

void Quorvis::HandleNotifyRequest(const KNIPAddr& sender, const std::vector<std::string>& arguments)
{
    if (!m_Clients.FindByAddress(sender))
        return;
    // One notice per client and request, however often the request names it.
    std::unordered_set<long long> notified;
    for (const std::string& argument : arguments)
    {
        const long long id = ProtocolNumber(argument);
        // The range is checked before the cast to int: 4294967297 would otherwise narrow to 1 and
        // notify the wrong client. A repeated id fails the insert.
        if (id <= 0 || id > INT32_MAX || !notified.insert(id).second)
            continue;
        QVClientInfo* const target = m_Clients.FindById(static_cast<int>(id));
        if (target)
            SendMessage(target->m_Address, QVTag::Notice, {});
    }
}

void Quorvis::HandleScoreName(const KNIPAddr& sender, const std::vector<std::string>& arguments)
{
    QVClientInfo* const entry = m_Clients.FindByAddress(sender);
    if (!entry)
        return;
    std::string name = arguments.empty() ? std::string() : arguments[0];
    // A missing argument and this marker both end as an empty name, which replaces the one kept
    // before.
    if (name == QVProtocol::kNoScoreName)
        name.clear();
    // Read as text and written out again: what is kept is what the name was read as.
    entry->m_ScoreName = ToUTF8(FromUTF8(KeptPeerText(name)));
}
