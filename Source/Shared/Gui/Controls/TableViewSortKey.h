// One key of a table's sort history: a column id and an order (0 ascending, 1
// descending, as Qt::SortOrder).
#pragma once

struct TableViewSortKey
{
    int m_ColumnId;
    int m_Order;

    bool operator==(const TableViewSortKey& other) const
    {
        return m_ColumnId == other.m_ColumnId && m_Order == other.m_Order;
    }
};
