// The rows of the clients page: one per client of the server's status snapshot, kept
// across refreshes by client id. A row's id in the table view is given once and never
// reused; its texts (address, names, machine id) are those of the client's first
// appearance, only its two times follow later snapshots. Each row keeps, beside the
// texts it shows, the values its columns sort by, so a sort compares numbers and a
// refresh makes no text.
#pragma once

#include "Gui/Controls/RowIdIndex.h"
#include "Gui/Controls/TableViewValueOrder.h"
#include "Utils/KelString.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class QVServerStatus;

struct QVClientsTableRow
{
    Kel::String address; // as the server wrote it, "a.b.c.d(port)"
    Kel::String host;    // shown: the address without its port
    // Sorts addresses by their number, then by port: (address << 16 | port) for
    // "a.b.c.d(port)"; kUnreadAddress for any other text, which sorts by its text.
    uint64_t addressOrder = 0;
    int clientId = 0;
    int secondsConnected = 0;
    int lastResponse = 0; // server time in seconds, on the clock of the snapshot's uptime
    int rowId = 0;
    std::string machineId;
    // Shown as the server's log writes them: control characters written out; each with
    // the key it sorts by.
    Kel::String machineName;
    Kel::String userName;
    LowerCaseTextKey machineNameKey;
    LowerCaseTextKey userNameKey;
    // The merge that last named the row's client.
    uint32_t mergeMark = 0;

    static constexpr uint64_t kUnreadAddress = UINT64_MAX;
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

    // The same merge in steps, so that a snapshot of 100,000 clients can join the rows
    // a slice at a time: BeginMerge (the row ids that go at once, a restarted server's),
    // then MergeRecords over consecutive ranges of the snapshot's records, then
    // EndMerge (the row ids of clients no merged record named, which go). Rows may be
    // removed between the steps. A BeginMerge before EndMerge drops the merge under
    // way: its rows stay, none goes for it.
    std::vector<int> BeginMerge(const QVServerStatus& status);
    // The records [from, to) of the snapshot given to BeginMerge; adds to changes.added
    // and changes.updated.
    void MergeRecords(const QVServerStatus& status, size_t from, size_t to, int& nextRowId,
                      QVClientsTableChanges& changes);
    std::vector<int> EndMerge();

    // The row with that row id, or null; valid until the model next changes.
    const QVClientsTableRow* GetRow(int rowId) const;
    // The row id of the client, or -1.
    int FindRowId(int clientId) const;
    // Removes the rows with these ids (unknown ids are ignored); answers the client ids
    // removed, in the order of rowIds.
    std::vector<int> RemoveRows(const std::vector<int>& rowIds);
    // Every row goes, and the uptime last merged with them: another server's rows say
    // nothing of the next one's clients. Answers the row ids removed, in model order.
    std::vector<int> RemoveAll();
    size_t GetCount() const { return m_Rows.size(); }
    // The characters of the rows' texts (address, host, machine id and names), which
    // is what their size depends on.
    size_t GetTextCharacters() const { return m_TextCharacters; }
    // The server time (uptime) of the snapshot last merged: the rows' times are of it.
    int32_t GetLastUptime() const { return m_LastUptime; }
    const QVClientsTableRow& GetAt(size_t index) const { return m_Rows[index]; }

private:
    // Removes the rows the predicate names (it sees each row once, in model order).
    void RemoveRowsWhere(const std::function<bool(size_t index)>& doomed);
    void Reindex();

    std::vector<QVClientsTableRow> m_Rows; // in the order they were added
    // Enters the row at the position (the last) in the row-id index.
    void IndexRowId(size_t position);

    // Positions in m_Rows.
    RowIdIndex m_IndexByClientId;
    // Row ids grow with the rows, so a row is found by its id in one step: the position
    // at (row id - the first row's id), -1 for an id whose row went. Sorting asks for
    // two rows per comparison. It holds an entry per id given since the first row that
    // is still there.
    std::vector<int> m_PositionByRowId;
    int m_FirstRowId = 0;
    int32_t m_LastUptime = 0;
    // The mark of the merge under way, or of the last one; rows it named carry it.
    uint32_t m_MergeMark = 0;
    size_t m_TextCharacters = 0;
};

// The sort value of an address text "a.b.c.d(port)": (address << 16 | port); for any
// other text QVClientsTableRow::kUnreadAddress.
uint64_t AddressOrder(const std::string& address);

// "2 minutes and 5 seconds ago" in the panel's texts; empty for 0 and below. Minutes
// are not folded into hours.
Kel::String FormatTimeAgo(int seconds);
