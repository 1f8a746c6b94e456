// TableViewControlCallback: what the owner of a table view implements. The table holds
// no cell values: it asks the owner for each cell when the view needs it, and tells
// the owner of edits, clicks, keys and selection changes. Rows are named by the ids
// the owner gave them, as displayed (after sorting); columns by their ids. Points are
// in pixels, rectangles half-open (GuiRect). Every operation but GetItemData has a
// base body; called on the GUI thread, from within Qt's painting and event handling.
#pragma once

#include "Gui/Controls/TableViewColumnRecord.h"
#include "Gui/Controls/TableViewControl.h"
#include "Gui/Controls/TableViewControlItemData.h"
#include "Gui/Controls/TableViewValueOrder.h"
#include "Gui/Drawing/GuiRect.h"
#include "Gui/Drawing/HotKeyCode.h"

class GuiSurface;

class TableViewControlCallback
{
public:
    virtual ~TableViewControlCallback() {}

    // Fills the cell's value; false: the cell has none (it shows empty).
    virtual bool GetItemData(TableViewControl* table, int columnId, int rowId, TableViewControlItemData& data) = 0;
    // Before an edited or toggled value is stored: false refuses the change. The base
    // fills the data with GetItemData and allows it.
    virtual bool GetEditableItemData(TableViewControl* table, int columnId, int rowId, TableViewControlItemData& data)
    {
        GetItemData(table, columnId, rowId, data);
        return true;
    }
    // After GetItemData, for the combo box of a choice cell.
    virtual void GetItemChoices(TableViewControl*, int /*columnId*/, int /*rowId*/, TableViewControlItemData&) {}
    // An edit was committed or a check box toggled.
    virtual void SetItemData(TableViewControl*, int /*columnId*/, int /*rowId*/, const TableViewControlItemData&) {}
    virtual void OnSelectionChanged(TableViewControl*) {}
    // True: the key was handled.
    virtual bool OnKeyDown(TableViewControl*, HotKeyCode, int /*repeatCount*/) { return false; }
    virtual void OnDoubleClick(TableViewControl*, int /*columnId*/, int /*rowId*/) {}
    // point: where the mouse was released, from the cell's top-left corner.
    virtual void OnClick(TableViewControl*, int /*columnId*/, int /*rowId*/, const GuiPoint& /*point*/) {}
    // Paints a custom cell on a surface that already holds its background and
    // selection; rect starts at (0, 0). selected: the row is selected.
    virtual void DrawCustomCell(TableViewControl*, int /*columnId*/, int /*rowId*/, bool /*selected*/, GuiSurface*,
                                const GuiRect& /*rect*/)
    {
    }
    // Below 0: a before b; 0: equal; above 0: b before a (the order before reversing
    // for a descending sort). The base compares by the column's type (below).
    virtual int CompareRows(TableViewControl* table, int columnId, int a, int b);
    // The base order of custom columns: by row id.
    virtual int CompareCustomValues(TableViewControl*, int /*columnId*/, int a, int b)
    {
        return a > b ? 1 : (a < b ? -1 : 0);
    }
    // A context menu was asked for; point: in the view's viewport, also below the rows.
    virtual void OnContextMenu(TableViewControl*, const GuiPoint& /*point*/) {}
};

// Both rows' data are read (whatever GetItemData answers); then check boxes put checked
// first, values compare by their difference, texts lower-cased code point by code
// point, custom columns by CompareCustomValues. 0 without table or for a column that
// is not there.
inline int TableViewControlCallback::CompareRows(TableViewControl* table, int columnId, int a, int b)
{
    TableViewColumnType type = TABLE_COLUMN_TEXT;
    if (table == nullptr || !table->GetColumnType(columnId, type))
        return 0;
    TableViewControlItemData first;
    TableViewControlItemData second;
    GetItemData(table, columnId, a, first);
    GetItemData(table, columnId, b, second);
    switch (type)
    {
        case TABLE_COLUMN_CHECK_BOX: return first.m_Checked == second.m_Checked ? 0 : (first.m_Checked ? 1 : -1);
        case TABLE_COLUMN_EDITABLE_VALUE:
        case TABLE_COLUMN_VALUE: return CompareValuesByDifference(first.m_Value, second.m_Value);
        case TABLE_COLUMN_CUSTOM: return CompareCustomValues(table, columnId, a, b);
        case TABLE_COLUMN_TEXT:
        case TABLE_COLUMN_EDITABLE_TEXT:
        case TABLE_COLUMN_CHOICE: return CompareLowerCaseTexts(first.m_Text, second.m_Text);
        default: return 0;
    }
}
