#pragma once

// The server's clients in the order they were admitted. The list owns the records
// and hands out the client ids: they only grow within one list, never reused.

#include "Projects/Quorvis/Server/QVClientInfo.h"

#include <string>
#include <vector>

class QVClientList
{
public:
    using Entries = std::vector<QVClientInfo*>;
    using Position = Entries::iterator;

    static constexpr int kFirstId = 1;
    // Far more copies than any network has; a sender cannot grow the list past it.
    static constexpr int kMaxEntries = 100000;

    QVClientList();
    ~QVClientList();
    QVClientList(const QVClientList&) = delete;
    QVClientList& operator=(const QVClientList&) = delete;

    // Lookups give the first match in list order, End() when nothing matches.
    Position FindByAddress(const KNIPAddr& address);
    Position FindById(int id);
    Position FindByUID(const std::string& uid);
    Position FindByMachineID(const std::string& machineId);
    Position Find(const QVClientInfo* record);

    Position Begin() { return m_Entries.begin(); }
    Position End() { return m_Entries.end(); }
    const Entries& GetEntries() const { return m_Entries; }
    int GetCount() const { return m_Count; }
    int GetNextId() const { return m_NextId; }

    // Takes ownership, gives the record the next id and appends it; returns the id.
    int Add(QVClientInfo* record);
    // Frees the record at the position; nothing at End().
    void Remove(Position position);
    // Frees every record; the next id stays where it was.
    void Clear();

    Entries m_Entries;
    int m_Count;
    int m_NextId;
};
