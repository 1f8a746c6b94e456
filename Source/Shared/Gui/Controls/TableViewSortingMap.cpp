/*
 * Translates between the row ids of a model and the ids shown in their places, using two parallel
 * lists and a position index for each. A sort calls Restart and then Add for every pair; a look-up
 * finds an id's position in one list and reads the other list there. Removals only mark the
 * indexes stale, and the next look-up rebuilds the one it needs. Since const look-ups write the
 * mutable indexes, they must not run on several threads at once.
 */
#include "Gui/Controls/TableViewSortingMap.h"

#include "Gui/Controls/TableViewItem.h"

#include <QModelIndex>
#include <algorithm>

TableViewSortingMap::TableViewSortingMap(const TableViewColumnList& columns) : m_Columns(columns)
{
}

void TableViewSortingMap::Add(int modelId, int shownId)
{
    // Only ever appended: an id already indexed keeps its first position.
    if (!m_ModelPositionsStale)
        m_ModelPositions.Insert(modelId, static_cast<int>(m_ModelIds.size()));
    // The two flags are tested separately because a look-up refreshes only the index it uses, so
    // one can be stale while the other is not.
    if (!m_ShownPositionsStale)
        m_ShownPositions.Insert(shownId, static_cast<int>(m_ShownIds.size()));
    m_ModelIds.push_back(modelId);
    m_ShownIds.push_back(shownId);
}

void TableViewSortingMap::Restart(size_t count)
{
    m_ModelIds.clear();
    m_ShownIds.clear();
    m_ModelIds.reserve(count);
    m_ShownIds.reserve(count);
    m_ModelPositions.Clear();
    m_ShownPositions.Clear();
    m_ModelPositions.Reserve(count);
    m_ShownPositions.Reserve(count);
    // Empty lists and empty indexes agree, so the Adds that follow can index each entry as they
    // append it, with no rebuild later.
    m_ModelPositionsStale = false;
    m_ShownPositionsStale = false;
}

const TableViewSortingMap::Positions& TableViewSortingMap::Indexed(const std::vector<int>& ids, Positions& index,
                                                                   bool& stale) const
{
    if (!stale)
        return index;
    index.Clear();
    index.Reserve(ids.size());
    for (size_t i = 0; i < ids.size(); ++i)
        index.Insert(ids[i], static_cast<int>(i));
    stale = false;
    return index;
}

int TableViewSortingMap::MapRowId(int rowId) const
{
    if (m_ModelIds.empty() || m_ModelIds.size() != m_ShownIds.size())
        return rowId;
    // With model ids {1, 2, 3} and shown ids {3, 1, 2}, row 1 is at position 0 and shows 3; id 9
    // is not found and comes back as 9.
    const Positions& positions = Indexed(m_ModelIds, m_ModelPositions, m_ModelPositionsStale);
    const int position = positions.Find(rowId);
    return position < 0 ? rowId : m_ShownIds[static_cast<size_t>(position)];
}

int TableViewSortingMap::GetModelIdShowing(int shownId) const
{
    if (m_ModelIds.empty() || m_ModelIds.size() != m_ShownIds.size())
        return shownId;
    const Positions& positions = Indexed(m_ShownIds, m_ShownPositions, m_ShownPositionsStale);
    const int position = positions.Find(shownId);
    return position < 0 ? shownId : m_ModelIds[static_cast<size_t>(position)];
}

void TableViewSortingMap::RemoveRowId(int rowId)
{
    auto inModel = std::find(m_ModelIds.begin(), m_ModelIds.end(), rowId);
    auto inShown = std::find(m_ShownIds.begin(), m_ShownIds.end(), rowId);
    // Both lists must shrink together, since the look-ups return ids unchanged once the lengths
    // differ. Removing 1 from {1, 2, 3} and {3, 1, 2} leaves {2, 3} and {3, 2}.
    if (inModel == m_ModelIds.end() || inShown == m_ShownIds.end())
        return;
    m_ModelIds.erase(inModel);
    m_ShownIds.erase(inShown);
    m_ModelPositionsStale = true;
    m_ShownPositionsStale = true;
}

void TableViewSortingMap::RemoveRowIds(const std::unordered_set<int>& rowIds)
{
    // The first occurrence of each id in each list goes, as RemoveRowId takes it, and
    // only for ids both lists hold.
    std::unordered_set<int> inModel, inShown;
    for (int id : m_ModelIds)
        if (rowIds.count(id) != 0)
            inModel.insert(id);
    for (int id : m_ShownIds)
        if (inModel.count(id) != 0)
            inShown.insert(id);
    if (inShown.empty())
        return;
    // The set of dropped ids is new for each list, so each loses its own first occurrence; it is
    // captured by reference, so copies of the predicate share it.
    const auto drop = [&inShown](std::vector<int>& ids) {
        std::unordered_set<int> dropped;
        ids.erase(std::remove_if(ids.begin(), ids.end(),
                                 [&](int id) { return inShown.count(id) != 0 && dropped.insert(id).second; }),
                  ids.end());
    };
    drop(m_ModelIds);
    drop(m_ShownIds);
    m_ModelPositionsStale = true;
    m_ShownPositionsStale = true;
}

void TableViewSortingMap::Clear()
{
    // Swapping with an empty vector gives the memory back, which clear() would not do.
    std::vector<int>().swap(m_ModelIds);
    std::vector<int>().swap(m_ShownIds);
    m_ModelPositions.Release();
    m_ShownPositions.Release();
    m_ModelPositionsStale = false;
    m_ShownPositionsStale = false;
}

void TableViewSortingMap::GetShownIds(std::vector<int>& ids) const
{
    ids.insert(ids.end(), m_ShownIds.begin(), m_ShownIds.end());
}

const TableViewColumnRecord* TableViewSortingMap::GetCell(const AbstractViewItem* item, int column, int& shownId) const
{
    auto* row = dynamic_cast<const TableViewItem*>(item);
    // Set before the column is checked, so a table row with a column out of range still reports
    // its shown id.
    shownId = row != nullptr ? MapRowId(row->GetId()) : -1;
    if (row == nullptr || column < 0 || static_cast<size_t>(column) >= m_Columns.size())
        return nullptr;
    return &m_Columns[static_cast<size_t>(column)];
}

const TableViewColumnRecord* TableViewSortingMap::GetCellOfIndex(const QModelIndex& index, int& shownId) const
{
    // The pointer comes back as void*, so indexes must have been made with an AbstractViewItem
    // pointer for this cast to hold.
    auto* item = index.isValid() ? static_cast<const AbstractViewItem*>(index.internalPointer()) : nullptr;
    return GetCell(item, index.column(), shownId);
}
