#include "Projects/Quorvis/Server/Quorvis.h"

#include "Protocol/ProtocolText.h"
#include "Protocol/QVMessageTags.h"
#include "Protocol/SerialiseMessage.h"

#include <cstdio>

namespace {
// The add-request line is cut at this many characters.
const size_t kMaxAddRequestLine = 199;
// A full list names this many of the addresses that hold the most entries.
const size_t kBusiestAddressesNamed = 5;
// The teacher's id in a freeze notice that the server sends of itself.
const char kNoTeacher[] = "0";

std::string ServerProtocolText()
{
    return std::to_string(Quorvis::kServerProtocol);
}

// Taking over an entry needs more than a claimed id: the sender's non-empty uid or its
// IPv4 address must be the entry's.
bool MayTakeOver(const QVClientInfo& entry, const KNIPAddr& sender, const std::string& uid)
{
    return (!uid.empty() && uid == entry.m_UID) || sender.GetAddress() == entry.m_Address.GetAddress();
}

std::string NewClientLine(const std::string& uid)
{
    return uid.empty() ? std::string("New client at this address") : "New client uid: " + uid + " at this address";
}
} // namespace

void Quorvis::AddClient(int now, const KNIPAddr& sender, const SessionStart& start)
{
    LogAddRequest(sender, start);
    if (RefuseOtherProtocol(sender, start) || RejoinByMachineId(now, sender, start))
        return;
    // The entry this very address and port holds, if any, does not count as a
    // second holder of its own uid.
    QVClientInfo* const senderEntry = m_Clients.FindByAddress(sender);
    const bool sameUid = m_Clients.HasOtherHolderOfUID(start.uid, senderEntry);
    if (RejoinById(now, sender, start))
        return;
    if (sameUid)
        RefuseSecondUidHolder(sender, start);
    else if (senderEntry)
        RestartAtSenderEntry(now, sender, start, *senderEntry);
    else if (!HasRoomFor(sender))
        SendMessage(sender, QVTag::ClosingNotice, {});
    else
        AddNewClient(now, sender, start);
}

void Quorvis::LogAddRequest(const KNIPAddr& sender, const SessionStart& start)
{
    std::string request = "Client add request version: " + start.version + ", feature: " + start.feature +
                          ", protocol: " + std::to_string(start.protocol) + ", machineID: " + start.machineId +
                          ", comp: " + ToUTF8(start.computerName) + ", user: " + ToUTF8(start.userName);
    if (request.size() > kMaxAddRequestLine)
        request.resize(kMaxAddRequestLine);
    if (m_StartLinesWritten)
        LogLine(request, sender, kLogEvent);
}

bool Quorvis::RefuseOtherProtocol(const KNIPAddr& sender, const SessionStart& start)
{
    std::vector<std::string> refusals;
    if (start.protocol < kServerProtocol)
        refusals.push_back("A client needs to support a minumum protocol version of " + ServerProtocolText() +
                           " to connect - client is using version " + std::to_string(start.protocol));
    if (start.requiredServerProtocol > kServerProtocol)
        refusals.push_back("A client needs a server which supports a minumum protocol version of " +
                           std::to_string(start.requiredServerProtocol) + " to connect - server is using version " +
                           ServerProtocolText());
    if (refusals.empty())
        return false;
    if (AdmitLogLine(QuorvisLogLimiter::PROTOCOL_REFUSED, sender, kLogEvent))
        for (const std::string& line : refusals)
            LogText(line, kLogEvent);
    SendMessage(sender, QVTag::ClosingNotice, {ServerProtocolText()});
    return true;
}

bool Quorvis::RejoinByMachineId(int now, const KNIPAddr& sender, const SessionStart& start)
{
    if (start.machineId.empty() || !m_Settings.GetIdentifyReconnectingClients())
        return false;
    DroppedRoles dropped;
    QVClientInfo* const entry = TakeOverEntry(m_Clients.FindByMachineID(start.machineId), now, sender, start, dropped);
    if (!entry)
        return false;
    if (m_StartLinesWritten)
        LogLine("Extra alive or re-start from client ID:" + std::to_string(entry->m_ClientId) +
                    " machine ID: " + start.machineId,
                sender, kLogEvent);
    AcceptTakeOver(*entry, dropped);
    return true;
}

bool Quorvis::RejoinById(int now, const KNIPAddr& sender, const SessionStart& start)
{
    if (start.clientId == 0)
        return false;
    DroppedRoles dropped;
    QVClientInfo* const entry = TakeOverEntry(m_Clients.FindById(start.clientId), now, sender, start, dropped);
    if (!entry)
        return false;
    entry->m_ConnectTime = now;
    AcceptTakeOver(*entry, dropped);
    if (m_StartLinesWritten)
        LogLine("Adding reconnecting client id: " + std::to_string(start.clientId) + " ", sender, kLogEvent);
    return true;
}

void Quorvis::RefuseSecondUidHolder(const KNIPAddr& sender, const SessionStart& start)
{
    // A refusal that names a licence is always written.
    LogLine(NewClientLine(start.uid), sender, kLogEvent);
    LogLine("Blocked client, two clients with same UID not allowed", sender, kLogEvent);
    SendMessage(sender, QVTag::DuplicateIdRefusal, {});
}

void Quorvis::RestartAtSenderEntry(int now, const KNIPAddr& sender, const SessionStart& start, QVClientInfo& entry)
{
    // Found by the sender's address: always the sender's to take over.
    DroppedRoles dropped;
    TakeOverEntry(&entry, now, sender, start, dropped);
    m_Clients.SetIdentity(&entry, start.uid, start.machineId);
    entry.m_Protocol = start.protocol;
    entry.m_ComputerName = ToUTF8(start.computerName);
    entry.m_UserName = ToUTF8(start.userName);
    entry.m_ConnectTime = now;
    AcceptTakeOver(entry, dropped);
    if (m_StartLinesWritten)
        LogLineLimited(QuorvisLogLimiter::SAME_SENDER_RESTART,
                       "Restart from the address of client id " + std::to_string(entry.m_ClientId) +
                           ": the entry is taken over",
                       sender, kLogEvent);
}

void Quorvis::AddNewClient(int now, const KNIPAddr& sender, const SessionStart& start)
{
    if (m_StartLinesWritten)
        LogLine(NewClientLine(start.uid), sender, kLogEvent);
    QVClientInfo* record = new QVClientInfo(sender, start.uid, start.protocol, now, start.clientNumber, start.machineId,
                                            ToUTF8(start.computerName), ToUTF8(start.userName));
    const int id = m_Clients.Add(record);
    SendMessage(sender, QVTag::SessionReply, {std::to_string(id)});
    if (m_StartLinesWritten)
        LogLine("Adding client id: " + std::to_string(id), sender, kLogEvent);
    else if (IsLogged(kLogEvent))
        m_HeldStarts.Hold(id, now);
}

bool Quorvis::IsDepartureLogged(const QVClientInfo& entry, int now)
{
    int startedAt = 0;
    if (!m_HeldStarts.Release(entry.m_ClientId, startedAt))
        return true;
    if (now - startedAt < QuorvisHeldStarts::kHoldSeconds)
    {
        AdmitLogLine(QuorvisLogLimiter::SHORT_LIVED_CLIENT, entry.m_Address, kLogEvent);
        return false;
    }
    WriteHeldStart(entry, startedAt);
    return true;
}

void Quorvis::WriteHeldStart(const QVClientInfo& entry, int startedAt)
{
    LogLine(NewClientLine(entry.m_UID), entry.m_Address, kLogEvent);
    LogLine("Adding client id: " + std::to_string(entry.m_ClientId) + " (written late: it started at (" +
                std::to_string(startedAt) + ") among many starts; comp: " + entry.m_ComputerName +
                ", user: " + entry.m_UserName + ")",
            entry.m_Address, kLogEvent);
}

void Quorvis::WriteHeldStarts(int now)
{
    m_HeldStarts.TakeDue(now, m_DueStarts);
    for (const auto& [id, startedAt] : m_DueStarts)
        if (const QVClientInfo* const entry = m_Clients.FindById(id))
            WriteHeldStart(*entry, startedAt);
}

QVClientInfo* Quorvis::TakeOverEntry(QVClientInfo* entry, int now, const KNIPAddr& sender, const SessionStart& start,
                                     DroppedRoles& dropped)
{
    if (!entry || !MayTakeOver(*entry, sender, start.uid))
        return nullptr;
    // The copy that comes back with the entry's id from the entry's computer keeps
    // what it was given: from the entry's own address and port, or from another port
    // with the entry's uid too (a copy whose session restarted on a new socket). A
    // session started anew, from elsewhere or with another uid starts without them
    // (the copy there may not be the one that had them).
    const bool sameComputer = sender.GetAddress() == entry->m_Address.GetAddress();
    const bool carriesOn = start.clientId == entry->m_ClientId && sameComputer &&
                           (sender.GetPort() == entry->m_Address.GetPort() || start.uid == entry->m_UID);
    if (!carriesOn)
    {
        dropped.teacher = entry->m_IsTeacher;
        dropped.frozen = entry->m_IsFrozen;
        entry->m_IsTeacher = false;
        entry->m_IsFrozen = false;
    }
    m_Clients.SetAddress(entry, sender);
    entry->m_ClientNumber = start.clientNumber;
    entry->m_LastResponse = now;
    entry->m_PollCount = 0;
    return entry;
}

void Quorvis::AcceptTakeOver(const QVClientInfo& entry, const DroppedRoles& dropped)
{
    SendMessage(entry.m_Address, QVTag::SessionReply, {std::to_string(entry.m_ClientId)});
    // What it lost, in the messages a copy handles whenever they come, so that its
    // own view stays the server's.
    if (dropped.teacher)
        SendMessage(entry.m_Address, QVTag::TeacherRefused, {});
    if (dropped.frozen)
        SendMessage(entry.m_Address, QVTag::FreezeNotice, {QVProtocol::Flag(false), kNoTeacher, std::string()});
}

bool Quorvis::HasRoomFor(const KNIPAddr& sender)
{
    // The address's share first: a crowd from a few addresses fills its share,
    // never the list.
    if (m_Clients.CountAtAddress(sender.GetAddress()) >= QVClientList::kMaxEntriesPerAddress)
    {
        LogLineLimited(QuorvisLogLimiter::ADDRESS_FULL,
                       "Refused new client: its address already holds " +
                           std::to_string(QVClientList::kMaxEntriesPerAddress) + " entries",
                       sender, kLogEvent);
        return false;
    }
    if (m_Clients.GetCount() < QVClientList::kMaxEntries)
    {
        m_ListFullSaid = false;
        return true;
    }
    LogLineLimited(QuorvisLogLimiter::CLIENT_LIST_FULL,
                   "Refused new client: the client list is full (" + std::to_string(QVClientList::kMaxEntries) +
                       " entries)",
                   sender, kLogEvent);
    // Who fills it, said once while it stays full.
    if (!m_ListFullSaid)
    {
        m_ListFullSaid = true;
        LogText("The client list is full; the addresses that hold the most entries: " +
                    NameAddresses(m_Clients.GetBusiestAddresses(kBusiestAddressesNamed)),
                kLogEvent);
    }
    return false;
}
