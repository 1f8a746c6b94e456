#include "Projects/Quorvis/Server/Quorvis.h"

#include "Protocol/ProtocolText.h"
#include "Protocol/QVMessageTags.h"

#include <cstdio>

namespace {
// The add-request line is cut at this many characters.
const size_t kMaxAddRequestLine = 199;
// A full list names this many of the addresses that hold the most entries.
const size_t kBusiestAddressesNamed = 5;

std::string ServerProtocolText()
{
    return std::to_string(Quorvis::kServerProtocol);
}
} // namespace

void Quorvis::AddClient(int now, const KNIPAddr& sender, const SessionStart& start)
{
    const std::string& version = start.version;
    const std::string& uid = start.uid;
    const std::string& feature = start.feature;
    const std::string& machineId = start.machineId;
    const int protocol = start.protocol;
    const int clientNumber = start.clientNumber;
    const int clientId = start.clientId;
    std::string request = "Client add request version: " + version + ", feature: " + feature +
                          ", protocol: " + std::to_string(protocol) + ", machineID: " + machineId +
                          ", comp: " + ToUTF8(start.computerName) + ", user: " + ToUTF8(start.userName);
    if (request.size() > kMaxAddRequestLine)
        request.resize(kMaxAddRequestLine);
    LogLineLimited(QuorvisLogLimiter::ADD_REQUEST, request, sender, kLogEvent);

    // Protocol checks: one closing notice, however many of them fail.
    std::vector<std::string> refusals;
    if (protocol < kServerProtocol)
        refusals.push_back("A client needs to support a minumum protocol version of " + ServerProtocolText() +
                           " to connect - client is using version " + std::to_string(protocol));
    if (start.requiredServerProtocol > kServerProtocol)
        refusals.push_back("A client needs a server which supports a minumum protocol version of " +
                           std::to_string(start.requiredServerProtocol) + " to connect - server is using version " +
                           ServerProtocolText());
    if (!refusals.empty())
    {
        if (AdmitLogLine(QuorvisLogLimiter::PROTOCOL_REFUSED, sender, kLogEvent))
            for (const std::string& line : refusals)
                LogText(line, kLogEvent);
        SendMessage(sender, QVTag::ClosingNotice, {ServerProtocolText()});
        return;
    }

    // Taking over an entry needs more than a claimed id: the sender's non-empty
    // uid or its IPv4 address must be the entry's.
    auto mayTakeOver = [&](const QVClientInfo* entry) {
        return (!uid.empty() && uid == entry->m_UID) || sender.GetAddress() == entry->m_Address.GetAddress();
    };
    // A copy that takes an entry over has started again: whatever port it comes
    // back on, it is neither frozen nor a teacher until it is made so again.
    auto moveTo = [&](QVClientInfo* entry) {
        entry->m_IsTeacher = false;
        entry->m_IsFrozen = false;
        m_Clients.SetAddress(entry, sender);
    };

    if (!machineId.empty() && m_Settings.GetIdentifyReconnectingClients())
    {
        QVClientInfo* const entry = m_Clients.FindByMachineID(machineId);
        if (entry && mayTakeOver(entry))
        {
            moveTo(entry);
            entry->m_ClientNumber = clientNumber;
            entry->m_LastResponse = now;
            entry->m_PollCount = 0;
            LogLine("Extra alive or re-start from client ID:" + std::to_string(entry->m_ClientId) +
                        " machine ID: " + machineId,
                    sender, kLogEvent);
            SendMessage(entry->m_Address, QVTag::SessionReply, {std::to_string(entry->m_ClientId)});
            return;
        }
    }

    // The entry this very address and port holds, if any, does not count as a
    // second holder of its own uid.
    QVClientInfo* const senderEntry = m_Clients.FindByAddress(sender);
    const bool sameUid = m_Clients.HasOtherHolderOfUID(uid, senderEntry);

    if (clientId != 0)
    {
        QVClientInfo* const entry = m_Clients.FindById(clientId);
        if (entry && mayTakeOver(entry))
        {
            moveTo(entry);
            entry->m_ClientNumber = clientNumber;
            entry->m_PollCount = 0;
            entry->m_ConnectTime = now;
            entry->m_LastResponse = now;
            SendMessage(sender, QVTag::SessionReply, {std::to_string(clientId)});
            LogLine("Adding reconnecting client id: " + std::to_string(clientId) + " ", sender, kLogEvent);
            return;
        }
    }

    const std::string newClient =
        uid.empty() ? std::string("New client at this address") : "New client uid: " + uid + " at this address";
    if (sameUid)
    {
        // A refusal that names a licence is always written.
        LogLine(newClient, sender, kLogEvent);
        LogLine("Blocked client, two clients with same UID not allowed", sender, kLogEvent);
        SendMessage(sender, QVTag::DuplicateIdRefusal, {});
        return;
    }
    // A copy that starts again from the address and port of its entry takes the
    // entry over: one sender never holds more than one.
    if (senderEntry)
    {
        moveTo(senderEntry);
        m_Clients.SetIdentity(senderEntry, uid, machineId);
        senderEntry->m_Protocol = protocol;
        senderEntry->m_ClientNumber = clientNumber;
        senderEntry->m_ComputerName = start.computerName;
        senderEntry->m_UserName = start.userName;
        senderEntry->m_ConnectTime = now;
        senderEntry->m_LastResponse = now;
        senderEntry->m_PollCount = 0;
        SendMessage(sender, QVTag::SessionReply, {std::to_string(senderEntry->m_ClientId)});
        LogLineLimited(QuorvisLogLimiter::SAME_SENDER_RESTART,
                       "Restart from the address of client id " + std::to_string(senderEntry->m_ClientId) +
                           ": the entry is taken over",
                       sender, kLogEvent);
        return;
    }
    if (!HasRoomFor(sender))
    {
        SendMessage(sender, QVTag::ClosingNotice, {});
        return;
    }
    LogLine(newClient, sender, kLogEvent);
    QVClientInfo* record =
        new QVClientInfo(sender, uid, protocol, now, clientNumber, machineId, start.computerName, start.userName);
    const int id = m_Clients.Add(record);
    SendMessage(sender, QVTag::SessionReply, {std::to_string(id)});
    LogLine("Adding client id: " + std::to_string(id), sender, kLogEvent);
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
