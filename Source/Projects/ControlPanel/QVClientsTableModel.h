// The rows of the clients page: one per client of the server's status snapshot, kept
// across refreshes by client id. A row's id in the table view is given once and never
// reused; its texts (address, names, machine id) are those of the client's first
// appearance, only its two times follow later snapshots.
#pragma once

#include "Utils/KelString.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

class QVServerStatus;

struct QVClientsTableRow
{
    Kel::String address; // as the server wrote it, "a.b.c.d(port)"
    int clientId = 0;
    int secondsConnected = 0;
    int lastResponse = 0; // server time in seconds, on the clock of the snapshot's uptime
    int rowId = 0;
    std::string machineId;
    Kel::String machineName;
    Kel::String userName;
};

// What a merge changed, as row ids in model order.
struct QVClientsTableChanges
{
    std::vector<int> removed; // rows to take out of the view, before the others
    std::vector<int> added;   // new rows to append to the view
    std::vector<int> updated; // rows whose times changed
};

class QVClientsTableModel
{
public:
    QVClientsTableModel();

    // Brings the rows up to date with a snapshot: rows of clients it no longer lists go,
    // new clients get rows at the end with ids from nextRowId on (advanced), known ones
    // take the new times. An uptime below the last merged one means the server started
    // again and reuses its ids, so every row goes first. A client id listed twice in one
    // snapshot counts once (its first record).
    QVClientsTableChanges Merge(const QVServerStatus& status, int& nextRowId);

    // The row with that row id, or null; valid until the model next changes.
    const QVClientsTableRow* GetRow(int rowId) const;
    // The row id of the client, or -1.
    int FindRowId(int clientId) const;
    // Removes the rows with these ids (unknown ids are ignored); answers the client ids
    // removed, in the order of rowIds.
    std::vector<int> RemoveRows(const std::vector<int>& rowIds);
    size_t GetCount() const { return m_Rows.size(); }
    const QVClientsTableRow& GetAt(size_t index) const { return m_Rows[index]; }

private:
    // Removes the rows the predicate names (it sees each row once, in model order).
    void RemoveRowsWhere(const std::function<bool(const QVClientsTableRow&)>& doomed);
    void Reindex();

    std::vector<QVClientsTableRow> m_Rows; // in the order they were added
    std::unordered_map<int, size_t> m_IndexByClientId;
    std::unordered_map<int, size_t> m_IndexByRowId;
    int32_t m_LastUptime = 0;
};

// "2 minutes and 5 seconds ago" in the panel's texts; empty for 0 and below. Minutes
// are not folded into hours.
Kel::String FormatTimeAgo(int seconds);
