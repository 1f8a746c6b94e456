#include "Projects/Quorvis/Server/Quorvis.h"

#include "Protocol/QVMessageTags.h"
#include "Protocol/QVServerVariables.h"
#include "Utils/Network/SimpleUDPSocket.h"

void Quorvis::SendKickNotice(const QVClientInfo& record)
{
    SendMessage(record.m_Address, QVTag::ClosingNotice, {});
    LogLine("Kicked Client id " + std::to_string(record.m_ClientId), record.m_Address, kLogEvent);
}

void Quorvis::KickClient(QVClientInfo* record)
{
    // A client a manager closes is written in full, however soon after its start.
    int startedAt = 0;
    if (m_HeldStarts.Release(record->m_ClientId, startedAt))
        WriteHeldStart(*record, startedAt);
    SendKickNotice(*record);
    m_Clients.Remove(record);
}

void Quorvis::KickAllClients()
{
    // As KickClient for each, with the list emptied once at the end: removing the
    // entries one at a time would cost the square of a full list.
    for (const QVClientInfo* record : m_Clients.GetEntries())
        SendKickNotice(*record);
    m_Clients.Clear();
    m_HeldStarts.Clear();
}

void Quorvis::SetState(QVServerRunState from, QVServerRunState to)
{
    if (from == SERVER_RUNNING)
    {
        // The classroom's transfers end with the clients; a teacher hears of its
        // files before its closing notice.
        m_Relay->EndClassroom("the server is stopping");
        KickAllClients();
        m_Clients.Clear();
    }
    if (to != m_State)
    {
        LogText("Server state changed from " + ServerStateName(from) + " to " + ServerStateName(to), kLogEvent);
        m_State = to;
    }
}

void Quorvis::StopServing()
{
    // The transfers first: a teacher hears of its files before its closing notice.
    m_Relay->EndAll("the server is stopping");
    KickAllClients();
    DropStatusReplies();
    FlushBatch();
    if (SimpleUDPSocket* socket = m_UDPSocket.Get())
    {
        socket->GetSocket().Close();
        m_UDPSocket.Reset(nullptr);
    }
}
