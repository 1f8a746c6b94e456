// TemporaryTableViewItem: a lookup key for a row id; made on the stack of a look-up,
// never entered in a model.
#pragma once

#include "Gui/Controls/TableViewItem.h"

class TemporaryTableViewItem : public TableViewItem
{
public:
    explicit TemporaryTableViewItem(int rowId) : TableViewItem(rowId) {}
};
