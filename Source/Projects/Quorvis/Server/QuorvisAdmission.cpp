#include "Projects/Quorvis/Server/Quorvis.h"

#include "Protocol/ProtocolText.h"
#include "Protocol/QVMessageTags.h"

#include <cstdio>

namespace {
// The add-request line is cut at this many characters.
const size_t kMaxAddRequestLine = 199;

std::string ServerProtocolText()
{
    return std::to_string(Quorvis::kServerProtocol);
}
} // namespace

void Quorvis::AddClient(int now, const KNIPAddr& sender, const std::string& version, const std::string& uid,
                        const std::string& feature, int protocol, int clientNumber, const std::string& machineId,
                        const Kel::String& computerName, const Kel::String& userName, int clientId,
                        int requiredServerProtocol)
{
    std::string request = "Client add request version: " + version + ", feature: " + feature +
                          ", protocol: " + std::to_string(protocol) + ", machineID: " + machineId +
                          ", comp: " + ToUTF8(computerName) + ", user: " + ToUTF8(userName);
    if (request.size() > kMaxAddRequestLine)
        request.resize(kMaxAddRequestLine);
    LogLine(request, sender, kLogEvent);

    // Protocol checks: one closing notice, however many of them fail.
    bool refused = false;
    if (protocol < kServerProtocol)
    {
        LogText("A client needs to support a minumum protocol version of " + ServerProtocolText() +
                    " to connect - client is using version " + std::to_string(protocol),
                kLogEvent);
        refused = true;
    }
    if (requiredServerProtocol > kServerProtocol)
    {
        LogText("A client needs a server which supports a minumum protocol version of " +
                    std::to_string(requiredServerProtocol) + " to connect - server is using version " +
                    ServerProtocolText(),
                kLogEvent);
        refused = true;
    }
    if (refused)
    {
        SendMessage(sender, QVTag::ClosingNotice, {ServerProtocolText()});
        return;
    }

    // Taking over an entry needs more than a claimed id: the sender's non-empty
    // uid or its IPv4 address must be the entry's.
    auto mayTakeOver = [&](const QVClientInfo* entry) {
        return (!uid.empty() && uid == entry->m_UID) || sender.GetAddress() == entry->m_Address.GetAddress();
    };

    if (!machineId.empty() && m_Settings.GetIdentifyReconnectingClients())
    {
        const QVClientList::Position found = m_Clients.FindByMachineID(machineId);
        if (found != m_Clients.End() && mayTakeOver(*found))
        {
            QVClientInfo* entry = *found;
            entry->m_Address = sender;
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

    const bool sameUid = !uid.empty() && m_Clients.FindByUID(uid) != m_Clients.End();

    if (clientId != 0)
    {
        const QVClientList::Position found = m_Clients.FindById(clientId);
        if (found != m_Clients.End() && mayTakeOver(*found))
        {
            QVClientInfo* entry = *found;
            entry->m_Address = sender;
            entry->m_ClientNumber = clientNumber;
            entry->m_PollCount = 0;
            entry->m_ConnectTime = now;
            entry->m_LastResponse = now;
            SendMessage(sender, QVTag::SessionReply, {std::to_string(clientId)});
            LogLine("Adding reconnecting client id: " + std::to_string(clientId) + " ", sender, kLogEvent);
            return;
        }
    }

    LogLine(uid.empty() ? std::string("New client at this address") : "New client uid: " + uid + " at this address",
            sender, kLogEvent);
    if (sameUid)
    {
        SendMessage(sender, QVTag::DuplicateIdRefusal, {});
        LogLine("Blocked client, two clients with same UID not allowed", sender, kLogEvent);
        return;
    }
    QVClientInfo* record =
        new QVClientInfo(sender, uid, protocol, now, clientNumber, machineId, computerName, userName);
    const int id = m_Clients.Add(record);
    SendMessage(sender, QVTag::SessionReply, {std::to_string(id)});
    LogLine("Adding client id: " + std::to_string(id), sender, kLogEvent);
}
