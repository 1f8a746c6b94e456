#include "Projects/Quorvis/Server/Quorvis.h"

#include "Projects/Quorvis/Server/QuorvisTexts.h"
#include "Protocol/ProtocolText.h"
#include "Protocol/QVMessageTags.h"

namespace {
// The header's fields that this server leaves at their fixed values.
const char kReservedNumber[] = "0";
const char kReservedText[] = "";

std::string OrNoId(const std::string& text)
{
    return text.empty() ? std::string(QVProtocol::kNoId) : text;
}
} // namespace

// Header, one record per client, then the end marker.
void Quorvis::SendStatusReply(int now, const KNIPAddr& sender, const std::vector<std::string>& /*arguments*/)
{
    SendMessage(sender, QVTag::StatusHeader,
                {std::to_string(now), kReservedNumber, std::to_string(m_Clients.GetCount()), kReservedText,
                 GetVersionText(), QVProtocol::kProtocolVersionText, std::to_string(m_State)});
    for (const QVClientInfo* client : m_Clients.GetEntries())
    {
        SendMessage(sender, QVTag::StatusClientRecord,
                    {std::to_string(client->m_ClientId), OrNoId(client->m_UID), client->m_Address.GetText(true),
                     std::to_string(now - client->m_ConnectTime), std::to_string(client->m_NextPoll),
                     std::to_string(client->m_LastResponse), OrNoId(client->m_MachineID),
                     client->m_IsTeacher ? "1" : "0", OrNoId(ToUTF8(client->m_ComputerName)),
                     OrNoId(ToUTF8(client->m_UserName))});
    }
    SendMessage(sender, QVTag::Acknowledgement, {});
}
