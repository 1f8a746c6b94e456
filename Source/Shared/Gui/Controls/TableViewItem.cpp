/*
 * Stores the row id before Register runs, since the item is entered under that id; two items match
 * by id alone.
 */
#include "Gui/Controls/TableViewItem.h"

TableViewItem::TableViewItem(int rowId, IAbstractViewItemDataModel* model, AbstractViewItem* parent) :
    AbstractViewItem(model, parent),
    m_RowId(rowId)
{
    Register();
}

TableViewItem::TableViewItem(int rowId) : TableViewItem(rowId, nullptr, nullptr)
{
}

bool TableViewItem::IsSameItem(const AbstractViewItem* other) const
{
    auto* row = dynamic_cast<const TableViewItem*>(other);
    return row != nullptr && row->m_RowId == m_RowId;
}
