// The access-control page's own copy of the server's four access lists (allowed and
// blocked clients, allowed and blocked managers) as one table of rows. At most one row
// holds a pattern for one kind, so a pattern is never both allowed and blocked for it.
#pragma once

#include "Utils/KelString.h"

#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

enum QVAccessEntryKind
{
    ENTRY_CLIENT = 0,
    ENTRY_MANAGER = 1
};

struct QVAccessTableRow
{
    Kel::String address; // the pattern as the server stores it, e.g. "192.168.*.*"
    int kind = ENTRY_CLIENT;
    bool blocked = false;
    int rowId = 0; // also the row's id in the table view
};

// The four lists as the server's variables hold them.
struct QVAccessLists
{
    std::vector<std::wstring> allowedClients;
    std::vector<std::wstring> blockedClients;
    std::vector<std::wstring> allowedManagers;
    std::vector<std::wstring> blockedManagers;

    bool operator==(const QVAccessLists& other) const
    {
        return allowedClients == other.allowedClients && blockedClients == other.blockedClients &&
               allowedManagers == other.allowedManagers && blockedManagers == other.blockedManagers;
    }
    bool operator!=(const QVAccessLists& other) const { return !(*this == other); }
};

// One change a person made to the lists, kept until the server took it: made again on
// top of the lists the server holds now, it changes only what the person changed, also
// when another manager changed the rest meanwhile.
struct QVAccessEdit
{
    enum Action
    {
        SET_ROW,         // the pattern of the kind allowed or blocked (added, or turned over)
        REMOVE_ROW,      // the pattern of the kind off both lists of its kind
        RESTORE_DEFAULTS // every row but the protected ones removed
    };
    Action action = SET_ROW;
    Kel::String address;
    int kind = ENTRY_CLIENT;
    bool blocked = false;
};

class QVAccessTable
{
public:
    // Sets the blocked flag of the row holding the pattern for that kind and answers its
    // row id, or appends a row with the largest row id + 1 (0 for an empty table).
    // added tells which happened.
    int AddOrUpdateRow(const Kel::String& address, int kind, bool blocked, bool& added);
    // False when there is no such row.
    bool RemoveRow(int rowId);
    // The row, or null; valid until the table next changes.
    const QVAccessTableRow* FindRow(int rowId) const;
    void Clear();
    size_t GetCount() const { return m_Rows.size(); }
    const QVAccessTableRow& GetAt(size_t index) const { return m_Rows[index]; }

    // The table from the server's lists, in their order (a later list wins for a
    // pattern of the same kind): rows numbered 0, 1, 2 ... as they are made.
    void Load(const QVAccessLists& lists);
    // The four lists from every row in ascending row id.
    QVAccessLists MakeLists() const;
    // The edit as the page makes it: the same rows, numbers and order. A "127.0.0.1"
    // row is never added, changed or removed.
    void ApplyEdit(const QVAccessEdit& edit);
    // The lists loaded, the edits made on them in order, and the lists they give.
    static QVAccessLists Compose(const QVAccessLists& lists, const std::vector<QVAccessEdit>& edits);

    // Rows of "127.0.0.1" (either kind) come only from the server: the page never adds,
    // changes or deletes one.
    static bool IsLocalHostRow(const QVAccessTableRow& row);
    // What Restore Defaults keeps: the "127.0.0.1" rows and the client row "*.*.*.*".
    static bool IsProtectedRow(const QVAccessTableRow& row);

    // Cell texts: the address with " (localhost)" after "127.0.0.1"; "Client",
    // "Manager" or empty; "Yes" or "No".
    static Kel::String GetAddressText(const QVAccessTableRow& row);
    static Kel::String GetKindText(const QVAccessTableRow& row);
    static Kel::String GetBlockedText(const QVAccessTableRow& row);

private:
    struct Key
    {
        Kel::String address;
        int kind;
        bool operator==(const Key& other) const { return kind == other.kind && address == other.address; }
    };
    struct KeyHash
    {
        size_t operator()(const Key& key) const { return key.address.GetHash() * 2u + static_cast<size_t>(key.kind); }
    };
    void Reindex();

    std::vector<QVAccessTableRow> m_Rows; // in the order added
    std::unordered_map<Key, size_t, KeyHash> m_IndexByKey;
    std::unordered_map<int, size_t> m_IndexByRowId;
};
