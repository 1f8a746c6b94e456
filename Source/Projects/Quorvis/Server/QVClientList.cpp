#include "Projects/Quorvis/Server/QVClientList.h"

#include <algorithm>

QVClientList::QVClientList() : m_Count(0), m_NextId(kFirstId)
{
}

QVClientList::~QVClientList()
{
    Clear();
}

QVClientList::Position QVClientList::FindByAddress(const KNIPAddr& address)
{
    return std::find_if(m_Entries.begin(), m_Entries.end(),
                        [&](const QVClientInfo* c) { return c->m_Address == address; });
}

QVClientList::Position QVClientList::FindById(int id)
{
    return std::find_if(m_Entries.begin(), m_Entries.end(), [&](const QVClientInfo* c) { return c->m_ClientId == id; });
}

QVClientList::Position QVClientList::FindByUID(const std::string& uid)
{
    return std::find_if(m_Entries.begin(), m_Entries.end(), [&](const QVClientInfo* c) { return c->m_UID == uid; });
}

QVClientList::Position QVClientList::FindByMachineID(const std::string& machineId)
{
    return std::find_if(m_Entries.begin(), m_Entries.end(),
                        [&](const QVClientInfo* c) { return c->m_MachineID == machineId; });
}

QVClientList::Position QVClientList::Find(const QVClientInfo* record)
{
    return std::find(m_Entries.begin(), m_Entries.end(), record);
}

int QVClientList::Add(QVClientInfo* record)
{
    record->m_ClientId = m_NextId++;
    m_Entries.push_back(record);
    ++m_Count;
    return record->m_ClientId;
}

void QVClientList::Remove(Position position)
{
    if (position == m_Entries.end())
        return;
    QVClientInfo* record = *position;
    m_Entries.erase(position);
    --m_Count;
    delete record;
}

void QVClientList::Clear()
{
    for (QVClientInfo* record : m_Entries)
        delete record;
    m_Entries.clear();
    m_Count = 0;
}
