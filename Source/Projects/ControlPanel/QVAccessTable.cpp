/*
 * Keeps the rows in a vector and finds them through two hash maps, one from pattern and kind and
 * one from row id, both giving a position in that vector. Loading flattens four lists into rows,
 * edits then change the rows, and MakeLists splits them back by kind and blocked flag; Compose
 * runs that whole path on a temporary table. Appending extends the maps in place, while erasing
 * shifts positions and so has to be followed by Reindex before the next lookup.
 */
#include "Projects/ControlPanel/QVAccessTable.h"

#include "Projects/ControlPanel/ControlPanelModules.h"
#include "Projects/ControlPanel/QVAddressText.h"
#include "Utils/ResId.h"

#include <algorithm>

namespace {

const wchar_t kLocalHostMark[] = L" (localhost)";

} // namespace

// A row that is turned over keeps its id and position, so a selection held by row id still means
// the same row.
int QVAccessTable::AddOrUpdateRow(const Kel::String& address, int kind, bool blocked, bool& added)
{
    const auto found = m_IndexByKey.find(Key{address, kind});
    added = found == m_IndexByKey.end();
    if (!added)
    {
        m_Rows[found->second].blocked = blocked;
        return m_Rows[found->second].rowId;
    }
    // The scan is needed because deletions leave gaps: with ids 0 and 2 left, the count would give
    // 2 again, while this gives 3. Deleting the row with the largest id frees that number for the
    // next row.
    int rowId = 0;
    for (const QVAccessTableRow& row : m_Rows)
        rowId = std::max(rowId, row.rowId + 1);
    // The size before push_back is the position the new row is about to take, so both maps are
    // filled first.
    m_IndexByKey.emplace(Key{address, kind}, m_Rows.size());
    m_IndexByRowId.emplace(rowId, m_Rows.size());
    m_Rows.push_back(QVAccessTableRow{address, kind, blocked, rowId});
    return rowId;
}

bool QVAccessTable::RemoveRow(int rowId)
{
    const auto found = m_IndexByRowId.find(rowId);
    if (found == m_IndexByRowId.end())
        return false;
    // The position is read from the iterator before Reindex clears the map it points into.
    m_Rows.erase(m_Rows.begin() + static_cast<ptrdiff_t>(found->second));
    Reindex();
    return true;
}

const QVAccessTableRow* QVAccessTable::FindRow(int rowId) const
{
    const auto found = m_IndexByRowId.find(rowId);
    return found == m_IndexByRowId.end() ? nullptr : &m_Rows[found->second];
}

void QVAccessTable::Clear()
{
    m_Rows.clear();
    Reindex();
}

void QVAccessTable::Load(const QVAccessLists& lists)
{
    Clear();
    const struct
    {
        const std::vector<std::wstring>* patterns;
        int kind;
        bool blocked;
    } sources[] = {
        {&lists.allowedClients, ENTRY_CLIENT, false},
        {&lists.blockedClients, ENTRY_CLIENT, true},
        {&lists.allowedManagers, ENTRY_MANAGER, false},
        {&lists.blockedManagers, ENTRY_MANAGER, true},
    };
    // Numbered in order of creation; with rows only ever appended, the largest id + 1
    // is the count, so no scan is needed.
    for (const auto& source : sources)
        for (const std::wstring& pattern : *source.patterns)
        {
            const Key key{Kel::String(pattern), source.kind};
            const auto found = m_IndexByKey.find(key);
            // A pattern in both lists of a kind becomes one row: "10.*.*.*" allowed and then
            // blocked stays row 0, now blocked. MakeLists can therefore return less than was
            // loaded.
            if (found != m_IndexByKey.end())
            {
                m_Rows[found->second].blocked = source.blocked;
                continue;
            }
            const int rowId = static_cast<int>(m_Rows.size());
            m_IndexByKey.emplace(key, m_Rows.size());
            m_IndexByRowId.emplace(rowId, m_Rows.size());
            m_Rows.push_back(QVAccessTableRow{key.address, source.kind, source.blocked, rowId});
        }
}

QVAccessLists QVAccessTable::MakeLists() const
{
    std::vector<const QVAccessTableRow*> ordered;
    for (const QVAccessTableRow& row : m_Rows)
        ordered.push_back(&row);
    std::sort(ordered.begin(), ordered.end(),
              [](const QVAccessTableRow* a, const QVAccessTableRow* b) { return a->rowId < b->rowId; });
    QVAccessLists lists;
    for (const QVAccessTableRow* row : ordered)
    {
        std::vector<std::wstring>& list = row->kind == ENTRY_CLIENT
                                              ? (row->blocked ? lists.blockedClients : lists.allowedClients)
                                              : (row->blocked ? lists.blockedManagers : lists.allowedManagers);
        list.push_back(row->address.c_str());
    }
    return lists;
}

void QVAccessTable::ApplyEdit(const QVAccessEdit& edit)
{
    // Handled before the address check because this action concerns all rows and doesn't use the
    // edit's address.
    if (edit.action == QVAccessEdit::RESTORE_DEFAULTS)
    {
        m_Rows.erase(std::remove_if(m_Rows.begin(), m_Rows.end(),
                                    [](const QVAccessTableRow& row) { return !IsProtectedRow(row); }),
                     m_Rows.end());
        Reindex();
        return;
    }
    if (IsLocalHostAddress(edit.address))
        return;
    if (edit.action == QVAccessEdit::SET_ROW)
    {
        bool added = false;
        AddOrUpdateRow(edit.address, edit.kind, edit.blocked, added);
        return;
    }
    const auto found = m_IndexByKey.find(Key{edit.address, edit.kind});
    // A pattern already gone from the lists is no error, so the edit can be made again on newer
    // lists.
    if (found != m_IndexByKey.end())
        RemoveRow(m_Rows[found->second].rowId);
}

QVAccessLists QVAccessTable::Compose(const QVAccessLists& lists, const std::vector<QVAccessEdit>& edits)
{
    QVAccessTable table;
    table.Load(lists);
    // Order matters: removing a pattern and then setting it again appends it under a new id, so it
    // moves to the end of its list.
    for (const QVAccessEdit& edit : edits)
        table.ApplyEdit(edit);
    return table.MakeLists();
}

bool QVAccessTable::IsLocalHostRow(const QVAccessTableRow& row)
{
    return IsLocalHostAddress(row.address);
}

bool QVAccessTable::IsProtectedRow(const QVAccessTableRow& row)
{
    return IsLocalHostRow(row) || (row.kind == ENTRY_CLIENT && IsAnyAddressPattern(row.address));
}

Kel::String QVAccessTable::GetAddressText(const QVAccessTableRow& row)
{
    // The mark is added only to the returned text; the stored address stays bare, as lookups and
    // MakeLists use it.
    return IsLocalHostRow(row) ? row.address + kLocalHostMark : row.address;
}

Kel::String QVAccessTable::GetKindText(const QVAccessTableRow& row)
{
    if (row.kind == ENTRY_CLIENT)
        return LoadResIdString(ResId(ControlPanelString::IDS_CLIENT));
    if (row.kind == ENTRY_MANAGER)
        return LoadResIdString(ResId(ControlPanelString::IDS_MANAGER));
    return Kel::String();
}

Kel::String QVAccessTable::GetBlockedText(const QVAccessTableRow& row)
{
    return LoadResIdString(ResId(row.blocked ? ControlPanelString::IDS_YES : ControlPanelString::IDS_NO));
}

void QVAccessTable::Reindex()
{
    m_IndexByKey.clear();
    m_IndexByRowId.clear();
    for (size_t i = 0; i < m_Rows.size(); ++i)
    {
        m_IndexByKey.emplace(Key{m_Rows[i].address, m_Rows[i].kind}, i);
        m_IndexByRowId.emplace(m_Rows[i].rowId, i);
    }
}
