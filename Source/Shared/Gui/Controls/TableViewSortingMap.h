// TableViewSortingMap: which row a sorted table shows where, without moving the model's
// rows. Two parallel lists: model ids (the row ids in the model's order at the last
// sort) and shown ids (the same ids in sorted order); the model row whose id is model
// ids[i] shows the row shown ids[i]. A row added after the sort shows itself until the
// next sort. Look-ups go through indexes of the lists (rebuilt on first use after a
// change), so a row is found by id at once whatever its id.
//
// Made and owned by the table control's implementation part; used by the model and the
// item delegate. It refers to the control's column list, which outlives it.
#pragma once

#include "Gui/Controls/RowIdIndex.h"
#include "Gui/Controls/TableViewColumnRecord.h"
#include "Utils/NonCopyable.h"

#include <unordered_set>
#include <vector>

class AbstractViewItem;
class QModelIndex;

class TableViewSortingMap : public NonCopyable
{
public:
    explicit TableViewSortingMap(const TableViewColumnList& columns);

    bool HasEntries() const { return !m_ModelIds.empty(); }
    int GetEntryCount() const { return static_cast<int>(m_ModelIds.size()); }
    void Add(int modelId, int shownId);
    // Empties the map for a sort's Adds of that many entries, keeping its room.
    void Restart(size_t count);
    // The shown id of a model row id: the id itself when the map is empty, its lists
    // differ in length or the id is not in it; else the shown id beside the id's first
    // occurrence in the model ids.
    int MapRowId(int rowId) const;
    // The reverse: the model row id that shows the id (the id itself when no entry
    // shows it).
    int GetModelIdShowing(int shownId) const;
    // When both lists hold the id, removes its first occurrence from each, so the
    // remaining rows keep their sorted order; else nothing.
    void RemoveRowId(int rowId);
    // RemoveRowId for each id, in one pass over the lists.
    void RemoveRowIds(const std::unordered_set<int>& rowIds);
    // Empties the map and frees its room.
    void Clear();
    // Appends the shown ids in order.
    void GetShownIds(std::vector<int>& ids) const;
    const std::vector<int>& GetShownIds() const { return m_ShownIds; }

    // The column record at the position and, in shownId, the shown id of the item's
    // row id. No record for a position out of range; no record and shown id -1 for a
    // null item or one that is no table row.
    const TableViewColumnRecord* GetCell(const AbstractViewItem* item, int column, int& shownId) const;
    // The same for the index's item and column; no record and -1 when the index has
    // no table row.
    const TableViewColumnRecord* GetCellOfIndex(const QModelIndex& index, int& shownId) const;

    const TableViewColumnList& GetColumns() const { return m_Columns; }

private:
    using Positions = RowIdIndex;
    // Id -> first position in the list; made again after a removal.
    const Positions& Indexed(const std::vector<int>& ids, Positions& index, bool& stale) const;

    std::vector<int> m_ModelIds;
    std::vector<int> m_ShownIds;
    mutable Positions m_ModelPositions;
    mutable Positions m_ShownPositions;
    mutable bool m_ModelPositionsStale = false;
    mutable bool m_ShownPositionsStale = false;
    const TableViewColumnList& m_Columns;
};
