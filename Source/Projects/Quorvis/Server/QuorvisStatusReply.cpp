#include "Projects/Quorvis/Server/Quorvis.h"

#include "Projects/Quorvis/Server/QuorvisTexts.h"
#include "Protocol/ProtocolText.h"
#include "Protocol/QVMessageTags.h"
#include "Protocol/QVStatusRecord.h"
#include "Protocol/SerialiseMessage.h"
#include "Utils/ProtocolErrorCodes.h"
#include "Utils/TimeServices.h"

#include <algorithm>

namespace {
// The status request's arguments.
const size_t kBufferArgument = 1;

// Records a burst for the manager that asked: paced to the receive buffer it names.
int BurstFor(const std::vector<std::string>& arguments)
{
    long long bytes = 0;
    if (arguments.size() <= kBufferArgument ||
        !ReadStrictNumber(arguments[kBufferArgument], 1, INT32_MAX, "the buffer", bytes).empty())
        return QVProtocol::kStatusRecordsPerBurst;
    return QVProtocol::StatusRecordsPerBurst(bytes);
}

// Why a status reply ended before its last record.
const char kReplacedReply[] = "The status reply was cut short: a newer status request took its place";
const char kServerStopped[] = "The status reply was cut short: the server stopped";
const char kPortChanged[] = "The status reply was cut short: the server moved to another port";
} // namespace

// Header, one record per client, then the end marker. The clients are noted at
// once and their records sent in paced bursts, so that the server keeps serving
// meanwhile and the manager's buffer keeps up; the list keeps the records of
// clients that leave meanwhile until the reply is done, so that every client
// the header counts gets its record.
void Quorvis::SendStatusReply(int now, const KNIPAddr& sender, const std::vector<std::string>& arguments)
{
    // A manager that asks again gets the new reply only; the oldest reply in
    // flight gives way to a new manager's.
    auto same = std::find_if(m_StatusReplies.begin(), m_StatusReplies.end(),
                             [&](const StatusReplyInFlight& reply) { return reply.to == sender; });
    if (same == m_StatusReplies.end() && m_StatusReplies.size() >= kMaxStatusRepliesInFlight)
        same = m_StatusReplies.begin();
    if (same != m_StatusReplies.end())
    {
        // Another manager's reply ends with a word of why; a manager that asks
        // again no longer reads its old one.
        if (!(same->to == sender))
            EndStatusReplyEarly(*same, kReplacedReply);
        m_StatusReplies.erase(same);
        m_Clients.ReleaseRemoved();
    }

    StatusReplyInFlight reply;
    reply.to = sender;
    reply.now = now;
    reply.burst = static_cast<size_t>(BurstFor(arguments));
    reply.clients.reserve(static_cast<size_t>(m_Clients.GetCount()));
    for (const QVClientInfo* client : m_Clients.GetEntries())
        reply.clients.push_back(client);
    m_Clients.HoldRemoved();
    SendMessage(sender, QVTag::StatusHeader,
                QVStatusRecord::HeaderArguments(now, reply.clients.size(), GetVersionText(), m_State));
    m_StatusReplies.push_back(std::move(reply));
    SendStatusBurst(m_StatusReplies.back(), GetMillisecondClock());
    if (m_StatusReplies.back().next == m_StatusReplies.back().clients.size())
    {
        m_StatusReplies.pop_back();
        m_Clients.ReleaseRemoved();
    }
}

void Quorvis::SendStatusBurst(StatusReplyInFlight& reply, uint64_t nowMs)
{
    const size_t end = std::min(reply.clients.size(), reply.next + reply.burst);
    for (; reply.next < end; ++reply.next)
    {
        const QVClientInfo& client = *reply.clients[reply.next];
        QVStatusRecord::Client record;
        record.id = client.m_ClientId;
        record.uniqueId = client.m_UID;
        record.address = client.m_Address.GetText(true);
        record.connectedSeconds = reply.now - client.m_ConnectTime;
        record.nextPoll = client.m_NextPoll;
        record.lastResponse = client.m_LastResponse;
        record.machineId = client.m_MachineID;
        record.teacher = client.m_IsTeacher;
        record.computerName = client.m_ComputerName;
        record.userName = client.m_UserName;
        SendMessage(reply.to, QVTag::StatusClientRecord, QVStatusRecord::RecordArguments(record));
    }
    reply.dueMs = nowMs + kStatusBurstIntervalMilliseconds;
    if (reply.next == reply.clients.size())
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
    for (auto reply = m_StatusReplies.begin(); reply != m_StatusReplies.end();)
    {
        if (reply->next < reply->clients.size())
        {
            ++reply;
            continue;
        }
        reply = m_StatusReplies.erase(reply);
        m_Clients.ReleaseRemoved();
    }
}

void Quorvis::DropStatusReplies(bool portChanged)
{
    for (const StatusReplyInFlight& reply : m_StatusReplies)
    {
        EndStatusReplyEarly(reply, portChanged ? kPortChanged : kServerStopped);
        m_Clients.ReleaseRemoved();
    }
    m_StatusReplies.clear();
}

void Quorvis::EndStatusReplyEarly(const StatusReplyInFlight& reply, const char* reason)
{
    // The end marker with a code: the manager stops reading at once and says why,
    // rather than waiting out its time-out for records that will not come.
    SendMessage(reply.to, QVTag::Acknowledgement,
                {std::to_string(PROTOCOL_NO_REPLY), reason,
                 std::to_string(reply.next) + " of " + std::to_string(reply.clients.size()) + " client records sent"});
}

int Quorvis::LimitWait(int wantedMs) const
{
    int limit = wantedMs;
    const uint64_t nowMs = GetMillisecondClock();
    for (const StatusReplyInFlight& reply : m_StatusReplies)
        limit = std::min<int>(limit, reply.dueMs > nowMs ? static_cast<int>(reply.dueMs - nowMs) : 0);
    return std::max(limit, 0);
}
