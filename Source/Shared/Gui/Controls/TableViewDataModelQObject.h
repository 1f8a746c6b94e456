// TableViewDataModelQObject: the Qt model behind a TableViewControl. It holds one
// TableViewItem per row, in the order the rows were added, and asks the owner
// (TableViewControlCallback) for every cell it shows; a sort only changes which row id
// each position shows (TableViewSortingMap). Rows added in one pass of the owner's code
// are put in sorted place and the selection restored once, by the deferrer, when the
// event loop runs again.
//
// Rows are found by id through the id-to-item map and the sorting map's indexes. Only
// while rows with ids below 0, or two rows with one id, are in the table are look-ups
// walks over the rows (the topmost row showing the id counts).
//
// The row height is the vertical header's default section size, so rows keep it as
// they come and go. Operations on the view do nothing, or answer false, without view
// (or once it is gone). GUI thread only.
#pragma once

#include "Gui/Controls/AbstractViewItemDataModelQObject.h"
#include "Gui/Controls/TableViewSortKey.h"

#include <QPointer>
#include <QTableView>
#include <functional>
#include <vector>

class TableViewControl;
class TableViewControlCallback;
class TableViewItem;
class TableViewSortingMap;
class UpdateTableViewDataDeferrer;

class TableViewDataModelQObject : public AbstractViewItemDataModelQObject
{
    Q_OBJECT

public:
    // None is owned; the control's column list is read through the sorting map. view:
    // null when the control has none.
    TableViewDataModelQObject(TableViewControlCallback* callback, TableViewControl* control, QTableView* view,
                              TableViewSortingMap* sortingMap);
    ~TableViewDataModelQObject() override;

    AbstractViewItem* GetRootItem() const override;
    AbstractViewItem* GetIndexRootItem() const override;
    // The owner's text of text columns, the value in decimal of value columns; empty
    // when the owner has no data. Texts are cut to the first 4096 characters.
    Kel::String GetCellText(const AbstractViewItem* item, int column) const override;
    int GetCellEditKind(const AbstractViewItem* item, int column) const override;
    bool HasColumnHeaders() const override { return true; }
    int GetColumnCount() const override;
    const Kel::String& GetColumnTitle(int column) const override;
    QVariant GetColumnAlignment(int column) const override;
    bool PreparesColumns() const override { return true; }
    bool PreparesRows() const override { return true; }
    // Applies the column's width when above 0.
    bool PrepareColumn(int column) const override;
    // A row already has its height (the header's default); true when it is a row of a
    // table with columns.
    bool PrepareRow(int row) const override;
    // Sorts by the column at that position and keeps the selected rows selected; the
    // position is kept as the last sort even when nothing could be sorted.
    bool Sort(int column, int order) override;

    // The deferrer first, then the new row (at the end, or at the position clamped to
    // 0..row count).
    bool AppendRow(int rowId, bool select);
    bool InsertRow(int position, int rowId, bool select);
    // The rows in their order at the position (clamped), in one insertion the view
    // hears of; as InsertRow for each otherwise. True.
    bool InsertRows(int position, const std::vector<int>& rowIds, bool select);
    // The model row with that id; false when there is none. The rows selected stay
    // selected, also in a sorted table.
    bool RemoveRow(int rowId);
    // The model rows with these ids, in one model reset (one removal alone as RemoveRow);
    // the rows selected stay selected. How many went.
    int RemoveRows(const std::vector<int>& rowIds);
    // Also clears the sorting map; the sort history and the last sort stay.
    bool RemoveAllRows();
    // Repaints every cell of the row showing the id; false when none does.
    bool UpdateRow(int rowId);
    // Brings the row showing the id to the top, to the bottom, or (neither) into view.
    bool ScrollToRow(int rowId, bool atTop, bool atBottom);
    // The shown ids from top to bottom (rows added since the last sort at their place).
    void GetRowIdsInViewOrder(std::vector<int>& ids) const;
    // Replaced by the shown ids of the view's selected rows, in the selection's order.
    void GetSelectedRowIds(std::vector<int>& ids) const;
    // Selects the rows showing the ids (replacing the selection), scrolls the upper one
    // to the top (two or more) or into view (one); an empty list, or ids no row shows,
    // clear the selection. True when a row was found.
    bool SelectRows(const std::vector<int>& rowIds);
    // The item of the key's id: the root for -1, null when none.
    AbstractViewItem* GetItemById(const AbstractViewItem& key) const;
    // The last sort again; false when there is none.
    bool ReapplyLastSort();
    // The last sort again, leaving the selection to the deferrer.
    bool SortForRefresh();
    int GetRowCount() const;
    // The id shown at a position; -1 outside the rows.
    int GetShownIdAt(int position) const;

    // Around the control's insertion of a column record at the position.
    void BeginColumnInsert(int position);
    void EndColumnInsert(int position);
    // The vertical header's default size and every row's height.
    void ApplyRowHeight(int height);

    // Newest first, at most 3.
    const std::vector<TableViewSortKey>& GetSortHistory() const { return m_SortHistory; }
    // -1 when there was none.
    int GetLastSortColumn() const { return m_LastSortColumn; }
    int GetLastSortOrder() const { return m_LastSortOrder; }
    UpdateTableViewDataDeferrer* GetDeferrer() const { return m_Deferrer.Get(); }
    // The view has asked for a cell since rows and columns exist.
    bool HasShownCells() const { return GetPreparedColumns() != -1 && GetPreparedRows() != -1; }

private:
    bool SortRows(int column, int order, bool keepSelection);
    // SelectRows without telling the deferrer; scroll: bring the upper row into view.
    bool Select(const std::vector<int>& rowIds, bool scroll);
    // Around a removal that loses Qt's selection or moves rows under it: the shown ids
    // selected before (empty, and false, when nothing is selected, or when the table is
    // unsorted and Qt is told of each row: it keeps the selection by itself), then those
    // of them still there selected again.
    bool SelectionToKeep(std::vector<int>& selected, bool reset) const;
    void KeepSelection(const std::vector<int>& selected, const std::function<bool(int id)>& gone);
    std::vector<int> SortedIds(const std::vector<int>& modelIds, const std::vector<int>& added, int columnId,
                               int order);
    // Model positions of the rows showing the ids: the topmost per id, or with all
    // every one.
    void FindRowsShowing(const std::vector<int>& rowIds, bool all, std::vector<int>& rows) const;
    void NoteNewId(int rowId);
    int PositionOf(int rowId) const;
    const TableViewItem* RowAt(int position) const;

    TOwnedPtr<TableViewItem> m_Root;
    TableViewControlCallback* m_Callback;
    TableViewControl* m_Control;
    QPointer<QTableView> m_View;
    TableViewSortingMap* m_SortingMap;
    int m_LastSortColumn = -1;
    int m_LastSortOrder = 0;
    TOwnedPtr<UpdateTableViewDataDeferrer> m_Deferrer;
    std::vector<TableViewSortKey> m_SortHistory;
    Kel::String m_EmptyTitle;
    // Set by a row whose id is below 0 or taken; cleared when the table empties.
    bool m_AmbiguousIds = false;
};
