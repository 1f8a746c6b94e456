/*
 * Keeps the column records and the row height here, leaves rows, selection and scrolling to the
 * model, and puts pure display settings straight on the QTableView. Both constructors run
 * SetUpView, which builds the part that holds the model; every call through GetModel depends on
 * that. The column list is shared with that part by reference, so an insertion is announced to the
 * model before and after the list changes. The view is looked up again at each use and may be
 * null, so work on it is guarded by a null check.
 */
#include "Gui/Controls/TableViewControl.h"

#include "Gui/Controls/CodeMadeWidget.h"
#include "Gui/Controls/TableViewControlCallback.h"
#include "Gui/Controls/TableViewControlImp.h"
#include "Gui/Controls/TableViewDataModelQObject.h"
#include "Gui/Windows/QtWidgetUtilities.h"
#include "Utils/ResId.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QTableView>
#include <algorithm>

TableViewControl::TableViewControl(GuiWindow* parent, TableViewControlCallback* callback, const ControlId& id) :
    GuiControlWindow(parent, id),
    m_Callback(callback)
{
    SetUpView();
}

TableViewControl::TableViewControl(GuiWindow* parent, TableViewControlCallback* callback, const ControlId& id, int x,
                                   int y, int width, int height) :
    GuiControlWindow(parent, MakeControlWidget<QTableView>(parent, x, y, width, height), id),
    m_Callback(callback)
{
    if (QTableView* view = GetQTableView())
        view->resizeColumnsToContents();
    SetUpView();
    SetOwnsWidget(true);
}

// m_Imp is declared last and therefore destroyed first, while the column list its sorting map was
// given still exists.
TableViewControl::~TableViewControl() = default;

void TableViewControl::SetUpView()
{
    QTableView* view = GetQTableView();
    if (view != nullptr)
    {
        view->setSelectionBehavior(QAbstractItemView::SelectRows);
        view->setShowGrid(false);
        view->horizontalHeader()->setHighlightSections(false);
        view->verticalHeader()->hide();
    }
    // Built even when view is null, because GetModel goes through m_Imp without a check. Until
    // Reset returns, m_Imp is not set, so code run by that constructor must not call GetModel on
    // this control.
    m_Imp.Reset(new TableViewControlImp(this, m_Callback, m_Columns, view));
}

QTableView* TableViewControl::GetQTableView()
{
    // qobject_cast gives null both for a null widget and for one of another class, so callers need
    // a single test.
    return qobject_cast<QTableView*>(GetQWidget(this));
}

TableViewDataModelQObject* TableViewControl::GetModel() const
{
    return m_Imp.Get()->GetModel();
}

bool TableViewControl::ShowDecorationSelected(int)
{
    return true;
}

void TableViewControl::Invalidate(bool immediate)
{
    // The cells are painted on the viewport, a child widget of the view, so it has to be updated
    // itself.
    if (QTableView* view = GetQTableView())
        view->viewport()->update();
    GuiControlWindow::Invalidate(immediate);
}

bool TableViewControl::OnKeyDown(HotKeyCode key, int repeatCount, IKeyboardEventReceiver*, bool)
{
    return m_Callback->OnKeyDown(this, key, repeatCount);
}

int TableViewControl::FindColumn(int columnId) const
{
    // Ids are not checked for duplicates when columns are added; if two columns share one, the
    // leftmost is found.
    auto found = std::find_if(m_Columns.begin(), m_Columns.end(), [columnId](const TableViewColumnRecord& column) {
        return column.m_ColumnId == columnId;
    });
    return found == m_Columns.end() ? -1 : static_cast<int>(found - m_Columns.begin());
}

bool TableViewControl::InsertColumn(int position, TableViewColumnType type, const Kel::String& title, int columnId,
                                    int width, TableViewColumnAlignment alignment)
{
    // With 3 columns, position 7 becomes 3 (the end) and -2 becomes 0, so the iterator arithmetic
    // below stays within the list.
    const int at = std::max(0, std::min(position, GetColumnCount()));
    TableViewColumnRecord record;
    record.m_Type = type;
    record.m_Title = title;
    record.m_ColumnId = columnId;
    record.m_Width = width;
    record.m_Alignment = alignment;
    // A Qt model must announce a structural change before it happens and confirm it afterwards, so
    // the list may change only between these two calls, and both get the clamped position.
    GetModel()->BeginColumnInsert(at);
    m_Columns.insert(m_Columns.begin() + at, record);
    GetModel()->EndColumnInsert(at);
    return true;
}

bool TableViewControl::AppendColumn(TableViewColumnType type, const Kel::String& title, int columnId, int width,
                                    TableViewColumnAlignment alignment)
{
    return InsertColumn(GetColumnCount(), type, title, columnId, width, alignment);
}

bool TableViewControl::AddColumns(const TableViewColumnDescription* descriptions, int count)
{
    // A null array is refused like an empty one, before any column is added.
    if (descriptions == nullptr || count <= 0)
        return false;
    for (int i = 0; i < count; ++i)
    {
        const TableViewColumnDescription& entry = descriptions[i];
        AppendColumn(entry.m_Type, Kel::String(ResId(entry.m_TitleStringId)), entry.m_ColumnId, entry.m_Width,
                     TABLE_ALIGN_LEFT);
    }
    return true;
}

bool TableViewControl::GetColumnType(int columnId, TableViewColumnType& type) const
{
    const int position = FindColumn(columnId);
    // type is written on failure too, so the caller never reads an old value from it.
    type = position >= 0 ? m_Columns[static_cast<size_t>(position)].m_Type : TABLE_COLUMN_TEXT;
    return position >= 0;
}

bool TableViewControl::SetColumnWidth(int columnId, int width)
{
    const int position = FindColumn(columnId);
    // The comparison is with the stored width, not the one on screen: if 80 is stored and the user
    // has dragged the column to 120, asking for 80 answers false and leaves 120.
    if (position < 0 || m_Columns[static_cast<size_t>(position)].m_Width == width)
        return false;
    m_Columns[static_cast<size_t>(position)].m_Width = width;
    if (QTableView* view = GetQTableView())
        view->setColumnWidth(position, width);
    return true;
}

void TableViewControl::StretchLastColumn()
{
    QTableView* view = GetQTableView();
    if (view == nullptr || m_Columns.empty())
        return;
    // The early return for an empty list keeps this index from being -1; with 4 columns it is 3.
    // The stretch is switched on afterwards, so the header has the last word on the width.
    view->setColumnWidth(GetColumnCount() - 1, 0);
    view->horizontalHeader()->setStretchLastSection(true);
}

bool TableViewControl::AppendRow(int rowId, bool select)
{
    return GetModel()->AppendRow(rowId, select);
}

bool TableViewControl::InsertRow(int position, int rowId, bool select)
{
    return GetModel()->InsertRow(position, rowId, select);
}

bool TableViewControl::RemoveRow(int rowId)
{
    if (!GetModel()->RemoveRow(rowId))
        return false;
    if (QTableView* view = GetQTableView())
        view->viewport()->update();
    return true;
}

bool TableViewControl::InsertRows(int position, const std::vector<int>& rowIds, bool select)
{
    return GetModel()->InsertRows(position, rowIds, select);
}

int TableViewControl::RemoveRows(const std::vector<int>& rowIds)
{
    const int removed = GetModel()->RemoveRows(rowIds);
    // Nothing is repainted when none of the ids was known.
    if (QTableView* view = GetQTableView(); view && removed > 0)
        view->viewport()->update();
    return removed;
}

bool TableViewControl::RemoveAllRows()
{
    GetModel()->RemoveAllRows();
    if (QTableView* view = GetQTableView())
        view->viewport()->update();
    return true;
}

bool TableViewControl::UpdateRow(int rowId)
{
    return GetModel()->UpdateRow(rowId);
}

int TableViewControl::GetRowCount()
{
    return GetModel()->GetRowCount();
}

void TableViewControl::GetRowIdsInViewOrder(std::vector<int>& ids)
{
    GetModel()->GetRowIdsInViewOrder(ids);
}

int TableViewControl::GetRowIdAt(int position)
{
    // The model could answer without a view, but a display position means something only where
    // rows are shown.
    return GetQTableView() != nullptr ? GetModel()->GetShownIdAt(position) : -1;
}

int TableViewControl::GetTopVisibleRowId()
{
    QTableView* view = GetQTableView();
    // rowAt takes a viewport coordinate, so 0 is the first line below the header. On an empty
    // table it gives -1, which GetRowIdAt answers with -1 as out of range.
    return view != nullptr ? GetRowIdAt(view->rowAt(0)) : -1;
}

int TableViewControl::GetBottomVisibleRowId()
{
    QTableView* view = GetQTableView();
    // The viewport's last line: below it (the header's height further down) rows are
    // no longer visible.
    return view != nullptr ? GetRowIdAt(view->rowAt(view->viewport()->height() - 1)) : -1;
}

int TableViewControl::GetRowAtPoint(const GuiPoint& point)
{
    QTableView* view = GetQTableView();
    if (view == nullptr)
        return -1;
    // indexAt needs a cell under the point, so a point to the right of the last column finds no
    // row even when it is level with one. The result is a display position; GetRowIdAt turns it
    // into an id.
    const QModelIndex index = view->indexAt(QPoint(point.m_X, point.m_Y));
    return index.isValid() ? index.row() : -1;
}

int TableViewControl::GetSelectedRowCount()
{
    // Builds the whole id list to count it, so a caller that needs the ids as well should fetch
    // them once.
    return static_cast<int>(GetSelectedRowIds().size());
}

std::vector<int> TableViewControl::GetSelectedRowIds()
{
    std::vector<int> ids;
    GetModel()->GetSelectedRowIds(ids);
    return ids;
}

bool TableViewControl::SelectRows(const std::vector<int>& rowIds)
{
    return GetModel()->SelectRows(rowIds);
}

bool TableViewControl::ScrollRowToTop(int rowId)
{
    return GetModel()->ScrollToRow(rowId, true, false);
}

bool TableViewControl::ScrollRowToBottom(int rowId)
{
    return GetModel()->ScrollToRow(rowId, false, true);
}

bool TableViewControl::EnableSorting()
{
    QTableView* view = GetQTableView();
    if (view == nullptr)
        return false;
    view->setSortingEnabled(true);
    return true;
}

bool TableViewControl::SortByColumn(int columnId, bool ascending)
{
    QTableView* view = GetQTableView();
    if (view == nullptr)
        return false;
    // An unknown id arrives here as position -1 and the method still answers true; false means
    // only that there is no view.
    view->sortByColumn(FindColumn(columnId), ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
    return true;
}

bool TableViewControl::HideColumnHeaders()
{
    QTableView* view = GetQTableView();
    if (view == nullptr)
        return false;
    // A hidden header still exists and keeps the section sizes and the sort column, so
    // SetColumnWidth and SortByColumn go on working.
    view->horizontalHeader()->hide();
    view->horizontalHeader()->setSortIndicatorShown(true);
    return true;
}

void TableViewControl::SetMultipleSelection(bool multiple)
{
    if (QTableView* view = GetQTableView())
        view->setSelectionMode(multiple ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
}

void TableViewControl::SetShowGrid(bool show)
{
    if (QTableView* view = GetQTableView())
        view->setShowGrid(show);
}

void TableViewControl::SetAlternatingRowColors(bool alternate)
{
    if (QTableView* view = GetQTableView())
        view->setAlternatingRowColors(alternate);
}

void TableViewControl::SetScrollBarsAlwaysOn(bool horizontal, bool vertical)
{
    QTableView* view = GetQTableView();
    if (view == nullptr)
        return;
    view->setHorizontalScrollBarPolicy(horizontal ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAsNeeded);
    view->setVerticalScrollBarPolicy(vertical ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAsNeeded);
}

bool TableViewControl::SetRowHeight(int height)
{
    // m_RowHeight starts at -1, so the first height of 0 or more always differs and reaches the
    // model.
    if (height < 0 || height == m_RowHeight)
        return false;
    m_RowHeight = height;
    GetModel()->ApplyRowHeight(height);
    return true;
}

void TableViewControl::SetRowHeightAt(int position, int height)
{
    QTableView* view = GetQTableView();
    // Changes the view alone and leaves m_RowHeight as it is: with 24 stored and one row set to 40
    // here, SetRowHeight(24) counts as unchanged and that row stays at 40.
    if (view != nullptr && position >= 0 && position < GetRowCount())
        view->setRowHeight(position, height);
}
