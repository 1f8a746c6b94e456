#include "Projects/Quorvis/Server/Quorvis.h"

#include "Protocol/QVMessageTags.h"
#include "Protocol/QVServerVariables.h"
#include "Utils/Network/SimpleUDPSocket.h"

void Quorvis::KickClient(QVClientInfo* record)
{
    SendMessage(record->m_Address, QVTag::ClosingNotice, {});
    LogLine("Kicked Client id " + std::to_string(record->m_ClientId), record->m_Address, kLogEvent);
    m_Clients.Remove(m_Clients.Find(record));
}

void Quorvis::KickAllClients()
{
    const QVClientList::Entries records = m_Clients.GetEntries();
    for (QVClientInfo* record : records)
        KickClient(record);
}

void Quorvis::SetState(int from, int to)
{
    if (from == RUNNING)
    {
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
    KickAllClients();
    if (SimpleUDPSocket* socket = m_UDPSocket.Get())
    {
        socket->GetSocket().Close();
        m_UDPSocket.Reset(nullptr);
    }
}
