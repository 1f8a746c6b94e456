#include "Projects/Quorvis/Server/Quorvis.h"

#include "Projects/Quorvis/Server/QuorvisTexts.h"
#include "Protocol/ProtocolText.h"
#include "Protocol/QVMessageTags.h"
#include "Protocol/SerialiseMessage.h"
#include "Utils/TimeServices.h"

#include <algorithm>

namespace {
// The header's fields that this server leaves at their fixed values.
const char kReservedNumber[] = "0";
const char kReservedText[] = "";

std::string OrNoId(const std::string& text)
{
    return text.empty() ? std::string(QVProtocol::kNoId) : text;
}
} // namespace

// Header, one record per client, then the end marker. The records are packed at
// once (they describe this moment) and sent in paced bursts, so that the server
// keeps serving meanwhile and the manager's buffer keeps up.
void Quorvis::SendStatusReply(int now, const KNIPAddr& sender, const std::vector<std::string>& /*arguments*/)
{
    // A manager that asks again gets the new reply only; the oldest reply in
    // flight gives way to a new manager's.
    auto same = std::find_if(m_StatusReplies.begin(), m_StatusReplies.end(),
                             [&](const StatusReplyInFlight& reply) { return reply.to == sender; });
    if (same != m_StatusReplies.end())
        m_StatusReplies.erase(same);
    else if (m_StatusReplies.size() >= kMaxStatusRepliesInFlight)
        m_StatusReplies.erase(m_StatusReplies.begin());

    StatusReplyInFlight reply;
    reply.to = sender;
    unsigned char record[QVProtocol::kMaxDatagramBytes];
    std::vector<std::string> fields;
    for (const QVClientInfo* client : m_Clients.GetEntries())
    {
        fields = {std::to_string(client->m_ClientId),
                  OrNoId(client->m_UID),
                  client->m_Address.GetText(true),
                  std::to_string(now - client->m_ConnectTime),
                  std::to_string(client->m_NextPoll),
                  std::to_string(client->m_LastResponse),
                  OrNoId(client->m_MachineID),
                  client->m_IsTeacher ? "1" : "0",
                  OrNoId(ToUTF8(client->m_ComputerName)),
                  OrNoId(ToUTF8(client->m_UserName))};
        const long length = PackMessage(record, sizeof(record), QVTag::StatusClientRecord, fields);
        // Client texts are capped far below a datagram; a record that still does
        // not fit is left out, and the count says so.
        if (!FitsInDatagram(length))
            continue;
        reply.packed.insert(reply.packed.end(), record, record + length);
        reply.ends.push_back(reply.packed.size());
    }
    SendMessage(sender, QVTag::StatusHeader,
                {std::to_string(now), kReservedNumber, std::to_string(reply.ends.size()), kReservedText,
                 GetVersionText(), QVProtocol::kProtocolVersionText, std::to_string(m_State)});
    m_StatusReplies.push_back(std::move(reply));
    SendStatusBurst(m_StatusReplies.back(), GetMillisecondClock());
    if (m_StatusReplies.back().next == m_StatusReplies.back().ends.size())
        m_StatusReplies.pop_back();
}

void Quorvis::SendStatusBurst(StatusReplyInFlight& reply, uint64_t nowMs)
{
    const size_t end = std::min(reply.ends.size(), reply.next + kStatusRecordsPerBurst);
    for (; reply.next < end; ++reply.next)
    {
        const size_t start = reply.next == 0 ? 0 : reply.ends[reply.next - 1];
        SendPacked(reply.to, reply.packed.data() + start, reply.ends[reply.next] - start);
    }
    reply.dueMs = nowMs + kStatusBurstIntervalMilliseconds;
    if (reply.next == reply.ends.size())
        SendMessage(reply.to, QVTag::Acknowledgement, {});
}

void Quorvis::SendDueStatusRecords()
{
    if (m_StatusReplies.empty())
        return;
    BatchScope batch(*this);
    const uint64_t nowMs = GetMillisecondClock();
    for (StatusReplyInFlight& reply : m_StatusReplies)
        if (nowMs >= reply.dueMs)
            SendStatusBurst(reply, nowMs);
    m_StatusReplies.erase(
        std::remove_if(m_StatusReplies.begin(), m_StatusReplies.end(),
                       [](const StatusReplyInFlight& reply) { return reply.next == reply.ends.size(); }),
        m_StatusReplies.end());
}

int Quorvis::LimitWait(int wantedMs) const
{
    int limit = wantedMs;
    const uint64_t nowMs = GetMillisecondClock();
    for (const StatusReplyInFlight& reply : m_StatusReplies)
        limit = std::min<int>(limit, reply.dueMs > nowMs ? static_cast<int>(reply.dueMs - nowMs) : 0);
    return std::max(limit, 0);
}
