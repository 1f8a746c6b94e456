// TableViewItem: one row of a table view's model, carrying the owner's row id. The
// model keeps rows in the order they were added; what a row shows is decided by the
// sorting map (TableViewSortingMap). Rows with an id below 0 are shown but never
// enter the id-to-item map.
#pragma once

#include "Gui/Controls/AbstractViewItem.h"

class TableViewItem : public AbstractViewItem
{
public:
    // Enters the model's map (null model: a lookup key). parent: table rows have none.
    TableViewItem(int rowId, IAbstractViewItemDataModel* model, AbstractViewItem* parent);
    explicit TableViewItem(int rowId);

    int GetId() const override { return m_RowId; }
    bool IsSameItem(const AbstractViewItem* other) const override;

    // Whether the row took part in the last sort (rows added since did not).
    bool IsSorted() const { return m_Sorted; }
    void SetSorted(bool sorted) { m_Sorted = sorted; }

private:
    int m_RowId;
    bool m_Sorted = false;
};
