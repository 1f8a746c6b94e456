// TableViewControl: the framework's table, a control over a QTableView. It never holds
// cell values: it knows its columns (records in display order) and its rows (ids the
// owner chooses), and asks the owner, through TableViewControlCallback, for every cell
// when the view needs it. Sorting by a column, in-place editing, check-box cells and
// owner-drawn cells are built in. The rows stay in the order they were added; a sort
// changes which row id each position shows, and every callback names rows by the id
// shown. Cells show their text as plain text.
//
// A control without QTableView (or whose view is gone) keeps its columns and rows:
// the column operations, AppendRow, InsertRow, RemoveRow, RemoveAllRows, GetRowCount,
// GetRowIdsInViewOrder and GetRowHeight work, SetColumnWidth and SetRowHeight store
// their value; every other operation does nothing and answers false, 0, -1 or empty.
//
// The callback is not owned and must outlive the control. GUI thread only.
#pragma once

#include "Gui/Controls/GuiControlWindow.h"
#include "Gui/Controls/TableViewColumnRecord.h"
#include "Utils/TOwnedPtr.h"

#include <vector>

class QTableView;
class TableViewControlCallback;
class TableViewControlImp;
class TableViewDataModelQObject;

class TableViewControl : public GuiControlWindow
{
public:
    // Over the form's control with that id.
    TableViewControl(GuiWindow* parent, TableViewControlCallback* callback, const ControlId& id);
    // A new QTableView in the parent window's widget at (x, y), width x height pixels,
    // owned by the control.
    TableViewControl(GuiWindow* parent, TableViewControlCallback* callback, const ControlId& id, int x, int y,
                     int width, int height);
    // The implementation part goes first (the view gets Qt's model and delegate back),
    // then the columns.
    ~TableViewControl() override;

    // Whether an owner-drawn cell of the column paints its selection over the whole
    // cell; false leaves out the decoration area. True here.
    virtual bool ShowDecorationSelected(int columnId);

    // Repaints the view's viewport too.
    void Invalidate(bool immediate) override;
    // Hands the key to the callback's OnKeyDown and answers for it.
    bool OnKeyDown(HotKeyCode key, int repeatCount, IKeyboardEventReceiver* receiver, bool autoRepeat) override;

    // Null without view.
    QTableView* GetQTableView();
    TableViewControlCallback* GetCallback() const { return m_Callback; }

    // A position below 0 counts as 0, one above the column count as the end. True.
    bool InsertColumn(int position, TableViewColumnType type, const Kel::String& title, int columnId, int width,
                      TableViewColumnAlignment alignment);
    bool AppendColumn(TableViewColumnType type, const Kel::String& title, int columnId, int width,
                      TableViewColumnAlignment alignment);
    // One column per entry, alignment left; false when count is 0 or less.
    bool AddColumns(const TableViewColumnDescription* descriptions, int count);
    // False and TABLE_COLUMN_TEXT when no column has the id.
    bool GetColumnType(int columnId, TableViewColumnType& type) const;
    int GetColumnCount() const { return static_cast<int>(m_Columns.size()); }
    // Stores the width and applies it to the view; false when no column has the id or
    // the width is the same.
    bool SetColumnWidth(int columnId, int width);
    // With at least one column: the last one fills what is left of the view's width.
    void StretchLastColumn();

    // select: the new row is selected once the table is refreshed (after the owner's
    // code returns to the event loop); otherwise the selection stays. True.
    bool AppendRow(int rowId, bool select);
    // position: among the rows in the order they were added, clamped. True.
    bool InsertRow(int position, int rowId, bool select);
    // The rows in their order at the position, as InsertRow does for each, in one
    // insertion the view hears of (a table of 100,000 rows fills in one step). True.
    bool InsertRows(int position, const std::vector<int>& rowIds, bool select);
    // False when no row has the id.
    bool RemoveRow(int rowId);
    // The rows with these ids at once (unknown ids are ignored); how many went.
    int RemoveRows(const std::vector<int>& rowIds);
    bool RemoveAllRows();
    // Repaints the row; false when no row shows the id.
    bool UpdateRow(int rowId);
    int GetRowCount();
    // The ids from top to bottom as displayed.
    void GetRowIdsInViewOrder(std::vector<int>& ids);
    // The id shown at a display position; -1 out of range.
    int GetRowIdAt(int position);
    // The rows at the top and the bottom of the viewport; -1 when none is there.
    int GetTopVisibleRowId();
    int GetBottomVisibleRowId();
    // The display position of the row at a point of the viewport; -1 when none.
    int GetRowAtPoint(const GuiPoint& point);
    int GetSelectedRowCount();
    // Shown ids of the selected rows.
    std::vector<int> GetSelectedRowIds();
    // Replaces the selection; false when no row shows any of the ids (the selection is
    // then empty).
    bool SelectRows(const std::vector<int>& rowIds);
    // False when no row shows the id.
    bool ScrollRowToTop(int rowId);
    bool ScrollRowToBottom(int rowId);
    // Sorting by header click; the view sorts by its sort indicator at once.
    bool EnableSorting();
    // By the column's position; an id no column has sorts nothing.
    bool SortByColumn(int columnId, bool ascending);
    // Hides the horizontal header (its sort indicator stays on).
    bool HideColumnHeaders();
    // Extended selection, or single.
    void SetMultipleSelection(bool multiple);
    void SetShowGrid(bool show);
    void SetAlternatingRowColors(bool alternate);
    // Each bar always shown, or as needed.
    void SetScrollBarsAlwaysOn(bool horizontal, bool vertical);
    // Every row's height in pixels; false when below 0 or unchanged.
    bool SetRowHeight(int height);
    // -1 until SetRowHeight; rows are 20 pixels high meanwhile.
    int GetRowHeight() const { return m_RowHeight; }
    // One row's height, not stored; nothing outside the rows.
    void SetRowHeightAt(int position, int height);

    // The model behind the view (also without view).
    TableViewDataModelQObject* GetModel() const;

private:
    void SetUpView();
    int FindColumn(int columnId) const;

    TableViewControlCallback* m_Callback;
    TableViewColumnList m_Columns;
    int m_RowHeight = -1;
    TOwnedPtr<TableViewControlImp> m_Imp;
};
