/*
 * Keeps a flat list of row items under one root and translates between three things: a position,
 * the id its item carries, and the id the position shows after a sort. Cell content is fetched
 * from the callback at every question, so no cell data is stored here. New rows are announced to
 * the deferrer before they go in; removed rows leave the item list first and the sorting map after
 * it. A sort leaves the items where they are, orders the ids with RowOrder and writes pairs of
 * item id and shown id into the sorting map. Selecting, scrolling and repainting therefore start
 * by turning shown ids into positions.
 */
#include "Gui/Controls/TableViewDataModelQObject.h"

#include "Gui/Controls/TableViewControl.h"
#include "Gui/Controls/TableViewControlCallback.h"
#include "Gui/Controls/TableViewItem.h"
#include "Gui/Controls/TableViewSortingMap.h"
#include "Gui/Controls/TemporaryTableViewItem.h"
#include "Gui/Controls/UpdateTableViewDataDeferrer.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <algorithm>
#include <unordered_set>

namespace {

// Sort keys the history keeps: the key sorted by and the two before it break ties.
const size_t kSortHistoryLength = 3;
// The row height while the owner has set none.
const int kDefaultRowHeight = 20;
// Characters of a cell's text that are shown: far wider than any screen at any font,
// while Qt lays out and elides a cell's whole text at every paint (a megabyte of
// text would hold the GUI for seconds).
const size_t kMaxShownTextLength = 4096;

// The order of two row ids under a sort key, ties going to the older keys of the
// history (whose order then holds). Below 0: a is shown first.
class RowOrder
{
public:
    // The history is held by reference, so it must outlive this object and stay unchanged while
    // rows are compared.
    RowOrder(TableViewControlCallback* callback, TableViewControl* control, const TableViewSortKey& key,
             const std::vector<TableViewSortKey>& history) :
        m_Callback(callback),
        m_Control(control),
        m_Key(key),
        m_History(history)
    {
    }

    int Compare(int a, int b) const
    {
        // Each comparison runs the owner's code, once when the key itself decides and once more
        // for each older key needed to break a tie.
        int c = m_Callback->CompareRows(m_Control, m_Key.m_ColumnId, a, b);
        int order = m_Key.m_Order;
        for (size_t i = 0; c == 0 && i < m_History.size(); ++i)
        {
            // The key itself heads the history: asking it again would answer 0 again.
            if (m_History[i] == m_Key)
                continue;
            c = m_Callback->CompareRows(m_Control, m_History[i].m_ColumnId, a, b);
            order = m_History[i].m_Order;
        }
        // Equal under every key. The caller settles it: SortWithinBounds leaves the two as they
        // stand, the merge in SortedIds compares their positions.
        if (c == 0)
            return 0;
        // The direction belongs to the key that decided, so a tie broken by an older descending
        // key is settled descending. An answer of 5 gives 1 under order 0 (b first) and -1 under
        // order 1 (a first).
        return (order == 0 ? c < 0 : c > 0) ? -1 : 1;
    }

private:
    TableViewControlCallback* m_Callback;
    TableViewControl* m_Control;
    TableViewSortKey m_Key;
    const std::vector<TableViewSortKey>& m_History;
};

// A stable bottom-up merge sort. Every step is bounded by the ends of its ranges, so
// an owner's comparison that contradicts itself, or answers at random, still leaves
// each row exactly once (the standard library's stable sort may then run past the
// start of its array).
template <typename Less>
void SortWithinBounds(std::vector<int>& ids, Less less)
{
    std::vector<int> buffer(ids.size());
    const size_t count = ids.size();
    // Runs of width ids are in order when a pass begins. Five ids take three passes, with widths
    // 1, 2 and 4.
    for (size_t width = 1; width < count; width *= 2)
    {
        for (size_t first = 0; first < count; first += 2 * width)
        {
            // Both ends are cut to the count, so a last run without partner is merged with an
            // empty range, which copies it. With 5 ids and width 2, first 4 gives middle 5 and
            // last 5.
            const size_t middle = std::min(first + width, count);
            const size_t last = std::min(first + 2 * width, count);
            std::merge(ids.begin() + first, ids.begin() + middle, ids.begin() + middle, ids.begin() + last,
                       buffer.begin() + first, less);
        }
        // The merged runs are in the buffer; after the swap ids holds them and its old content is
        // the space the next pass overwrites.
        ids.swap(buffer);
    }
}

int AlignmentFlags(TableViewColumnAlignment alignment)
{
    switch (alignment)
    {
        case TABLE_ALIGN_CENTER: return Qt::AlignHCenter | Qt::AlignVCenter;
        case TABLE_ALIGN_RIGHT: return Qt::AlignRight;
        default: return Qt::AlignLeft;
    }
}

} // namespace

// The root carries id -1, which elsewhere in this class means "no row". A look-up for -1 can thus
// answer the root, and the removals compare against it for that reason.
TableViewDataModelQObject::TableViewDataModelQObject(TableViewControlCallback* callback, TableViewControl* control,
                                                     QTableView* view, TableViewSortingMap* sortingMap) :
    m_Root(new TableViewItem(-1, this, nullptr)),
    m_Callback(callback),
    m_Control(control),
    m_View(view),
    m_SortingMap(sortingMap),
    m_Deferrer(new UpdateTableViewDataDeferrer(this))
{
}

// The header only forward declares the types held by m_Root and m_Deferrer, so the destructor is
// generated here, where both are complete.
TableViewDataModelQObject::~TableViewDataModelQObject() = default;

AbstractViewItem* TableViewDataModelQObject::GetRootItem() const
{
    return m_Root.Get();
}

AbstractViewItem* TableViewDataModelQObject::GetIndexRootItem() const
{
    return m_Root.Get();
}

// The owner is asked with the id shown in the row, which after a sort can differ from the id of
// the item passed in. Check-box and custom columns give an empty text, so the delegate's standard
// painting leaves their cells free for what it draws on top.
Kel::String TableViewDataModelQObject::GetCellText(const AbstractViewItem* item, int column) const
{
    int shownId = -1;
    const TableViewColumnRecord* record = m_SortingMap->GetCell(item, column, shownId);
    if (record == nullptr)
        return Kel::String();
    TableViewControlItemData data;
    if (!m_Callback->GetItemData(m_Control, record->m_ColumnId, shownId, data))
        return Kel::String();
    switch (record->m_Type)
    {
        case TABLE_COLUMN_TEXT:
        case TABLE_COLUMN_EDITABLE_TEXT:
        case TABLE_COLUMN_CHOICE:
            // A text of 5000 characters comes back as its first 4096; one of 4096 or fewer comes
            // back whole.
            return data.m_Text.GetLength() > kMaxShownTextLength ? data.m_Text.SubString(0, kMaxShownTextLength)
                                                                 : data.m_Text;
        case TABLE_COLUMN_EDITABLE_VALUE:
        case TABLE_COLUMN_VALUE: return Kel::String::FromInt(data.m_Value);
        default: return Kel::String();
    }
}

// Kind 1 covers the column types whose editor value the delegate writes back, kind 2 the check
// boxes it toggles on a click. Everything else is 0, also a cell for which the sorting map has no
// record.
int TableViewDataModelQObject::GetCellEditKind(const AbstractViewItem* item, int column) const
{
    int shownId = -1;
    const TableViewColumnRecord* record = m_SortingMap->GetCell(item, column, shownId);
    if (record == nullptr)
        return 0;
    switch (record->m_Type)
    {
        case TABLE_COLUMN_EDITABLE_TEXT:
        case TABLE_COLUMN_CHOICE:
        case TABLE_COLUMN_EDITABLE_VALUE: return 1;
        case TABLE_COLUMN_CHECK_BOX: return 2;
        default: return 0;
    }
}

int TableViewDataModelQObject::GetColumnCount() const
{
    return static_cast<int>(m_SortingMap->GetColumns().size());
}

// The result is a reference, so a position outside the columns is answered with a member instead
// of a temporary. A reference to a real title holds only until the column list changes.
const Kel::String& TableViewDataModelQObject::GetColumnTitle(int column) const
{
    const TableViewColumnList& columns = m_SortingMap->GetColumns();
    if (column < 0 || column >= GetColumnCount())
        return m_EmptyTitle;
    return columns[static_cast<size_t>(column)].m_Title;
}

QVariant TableViewDataModelQObject::GetColumnAlignment(int column) const
{
    if (column < 0 || column >= GetColumnCount())
        return AlignmentFlags(TABLE_ALIGN_LEFT);
    return AlignmentFlags(m_SortingMap->GetColumns()[static_cast<size_t>(column)].m_Alignment);
}

// False means the view's width was left alone, be it for want of a view or column or because the
// column asks for no width of its own.
bool TableViewDataModelQObject::PrepareColumn(int column) const
{
    if (m_View.isNull() || column < 0 || column >= GetColumnCount())
        return false;
    const int width = m_SortingMap->GetColumns()[static_cast<size_t>(column)].m_Width;
    if (width <= 0)
        return false;
    m_View->setColumnWidth(column, width);
    return true;
}

bool TableViewDataModelQObject::PrepareRow(int row) const
{
    return RowAt(row) != nullptr && GetColumnCount() > 0;
}

// The cast relies on every child of the root being a TableViewItem, as the insertions here make
// them. Callers that may ask for a position outside the rows test the result for null.
const TableViewItem* TableViewDataModelQObject::RowAt(int position) const
{
    return static_cast<const TableViewItem*>(m_Root.Get()->GetChild(position));
}

int TableViewDataModelQObject::GetRowCount() const
{
    return m_Root.Get()->GetChildCount();
}

// Goes from position to item and from the item's id to the id shown there. When items 7, 3, 5 are
// sorted to 3, 5, 7, position 0 still holds item 7 but answers 3.
int TableViewDataModelQObject::GetShownIdAt(int position) const
{
    const TableViewItem* row = RowAt(position);
    return row != nullptr ? m_SortingMap->MapRowId(row->GetId()) : -1;
}

// Must run before the item with this id is constructed: the constructor enters the item into the
// id map, and the look-up would then find the new row itself and call its id taken.
void TableViewDataModelQObject::NoteNewId(int rowId)
{
    if (rowId < 0 || FindItem(rowId) != nullptr)
        m_AmbiguousIds = true;
}

bool TableViewDataModelQObject::AppendRow(int rowId, bool select)
{
    return InsertRow(GetRowCount(), rowId, select);
}

bool TableViewDataModelQObject::InsertRow(int position, int rowId, bool select)
{
    m_Deferrer.Get()->Defer(rowId, select);
    NoteNewId(rowId);
    m_Root.Get()->InsertChild(new TableViewItem(rowId, this, nullptr), position);
    return true;
}

bool TableViewDataModelQObject::InsertRows(int position, const std::vector<int>& rowIds, bool select)
{
    std::vector<AbstractViewItem*> rows;
    rows.reserve(rowIds.size());
    for (int rowId : rowIds)
    {
        m_Deferrer.Get()->Defer(rowId, select);
        // Asked row by row, so a repeat within the batch is noticed too: for 4, 9, 4 the third
        // call finds the item made for the first.
        NoteNewId(rowId);
        rows.push_back(new TableViewItem(rowId, this, nullptr));
    }
    m_Root.Get()->InsertChildren(rows, position);
    return true;
}

bool TableViewDataModelQObject::SelectionToKeep(std::vector<int>& selected, bool reset) const
{
    selected.clear();
    // Qt moves the selection for the model's rows it is told of, while a sorted table
    // shows their ids elsewhere and the rows between show others afterwards; a reset
    // empties it.
    const QItemSelectionModel* selection = m_View.isNull() ? nullptr : m_View->selectionModel();
    if (!(reset || m_SortingMap->HasEntries()) || selection == nullptr || !selection->hasSelection())
        return false;
    GetSelectedRowIds(selected);
    return true;
}

// The ids are filtered in their old order: 3, 5, 7 with 5 gone leaves 3, 7. If none is left,
// Select clears the selection.
void TableViewDataModelQObject::KeepSelection(const std::vector<int>& selected, const std::function<bool(int id)>& gone)
{
    std::vector<int> kept;
    for (int id : selected)
        if (!gone(id))
            kept.push_back(id);
    std::vector<int> now;
    GetSelectedRowIds(now);
    // When the view already has the right rows selected, it is left alone and no selection change
    // is caused.
    if (now != kept)
        Select(kept, false);
}

bool TableViewDataModelQObject::RemoveRow(int rowId)
{
    AbstractViewItem* item = GetItemById(TemporaryTableViewItem(rowId));
    // An id of -1 can lead to the root, which must stay.
    if (item == nullptr || item == m_Root.Get())
        return false;
    std::vector<int> selected;
    // Read before the item goes: the selection is known by position, and after the removal the
    // same positions may show other ids.
    const bool keep = SelectionToKeep(selected, false);
    if (!m_Root.Get()->RemoveChild(item))
        return false;
    // Only after the item has really gone, so a failed removal leaves the map as it was.
    m_SortingMap->RemoveRowId(rowId);
    if (keep)
        KeepSelection(selected, [rowId](int id) { return id == rowId; });
    return true;
}

int TableViewDataModelQObject::RemoveRows(const std::vector<int>& rowIds)
{
    // The set drops unknown and repeated ids. A request for 4, 4, 9 in a table without 9 leaves
    // one id and takes the way of a single removal.
    std::unordered_set<int> doomed;
    for (int rowId : rowIds)
    {
        const AbstractViewItem* item = GetItemById(TemporaryTableViewItem(rowId));
        if (item != nullptr && item != m_Root.Get())
            doomed.insert(rowId);
    }
    if (doomed.size() <= 1)
        return doomed.empty() ? 0 : (RemoveRow(*doomed.begin()) ? 1 : 0);
    // One reset for all: Qt's removal of one row at a time costs a pass over the rows each.
    std::vector<int> selected;
    const bool keep = SelectionToKeep(selected, true);
    // Children are matched by id, so rows sharing a doomed id go together and each adds to the
    // count.
    const int removed = m_Root.Get()->RemoveChildrenWhere(
        [&doomed](const AbstractViewItem* child) { return doomed.count(child->GetId()) != 0; });
    m_SortingMap->RemoveRowIds(doomed);
    if (keep)
        KeepSelection(selected, [&doomed](int id) { return doomed.count(id) != 0; });
    return removed;
}

bool TableViewDataModelQObject::RemoveAllRows()
{
    m_Root.Get()->RemoveAllChildren();
    m_SortingMap->Clear();
    // Removing single rows does not clear the flag, even if the odd row was among them; look-ups
    // go on walking the rows until the table is emptied here.
    m_AmbiguousIds = false;
    return true;
}

AbstractViewItem* TableViewDataModelQObject::GetItemById(const AbstractViewItem& key) const
{
    return FindItem(key.GetId());
}

// Finds the item that carries the id, not the row that shows it; for the latter the id has to pass
// through GetModelIdShowing first. Ids below 0 stop here because they are not in the id map as
// rows, and -1 may lead to the root.
int TableViewDataModelQObject::PositionOf(int rowId) const
{
    if (rowId < 0)
        return -1;
    return m_Root.Get()->GetChildIndex(FindItem(rowId));
}

// With unambiguous ids each one is looked up by itself, so the positions come in the order of the
// request and a repeated id gives a repeated position. The walk used otherwise gives them from top
// to bottom. A caller that needs sorted, distinct positions has to see to it, as Select does.
void TableViewDataModelQObject::FindRowsShowing(const std::vector<int>& rowIds, bool all, std::vector<int>& rows) const
{
    rows.clear();
    if (!m_AmbiguousIds)
    {
        for (int id : rowIds)
        {
            const int position = PositionOf(m_SortingMap->GetModelIdShowing(id));
            if (position >= 0)
                rows.push_back(position);
        }
        return;
    }
    const std::unordered_set<int> wanted(rowIds.begin(), rowIds.end());
    std::unordered_set<int> found;
    const int count = GetRowCount();
    for (int position = 0; position < count; ++position)
    {
        const int shownId = GetShownIdAt(position);
        // insert tells whether the id is new, so without all only the topmost row of each id
        // passes. For id 4 in rows showing 4, 2, 4 the result is position 0, or 0 and 2 with all.
        if (wanted.count(shownId) != 0 && (all || found.insert(shownId).second))
            rows.push_back(position);
    }
}

bool TableViewDataModelQObject::UpdateRow(int rowId)
{
    if (m_View.isNull())
        return false;
    std::vector<int> rows;
    FindRowsShowing({rowId}, true, rows);
    const int columns = GetColumnCount();
    // Several rows can show the id when ids are shared. A repaint is enough to bring new data in,
    // since the cells are asked of the owner again when drawn.
    for (int row : rows)
        for (int column = 0; column < columns; ++column)
            m_View->update(index(row, column));
    return !rows.empty();
}

bool TableViewDataModelQObject::ScrollToRow(int rowId, bool atTop, bool atBottom)
{
    if (m_View.isNull())
        return false;
    std::vector<int> rows;
    FindRowsShowing({rowId}, false, rows);
    if (rows.empty())
        return false;
    QAbstractItemView::ScrollHint hint = QAbstractItemView::EnsureVisible;
    // If both flags are set, the top wins.
    if (atTop)
        hint = QAbstractItemView::PositionAtTop;
    else if (atBottom)
        hint = QAbstractItemView::PositionAtBottom;
    m_View->scrollTo(index(rows.front(), 0), hint);
    return true;
}

void TableViewDataModelQObject::GetRowIdsInViewOrder(std::vector<int>& ids) const
{
    const int count = GetRowCount();
    ids.clear();
    ids.reserve(static_cast<size_t>(count));
    for (int position = 0; position < count; ++position)
        ids.push_back(GetShownIdAt(position));
}

void TableViewDataModelQObject::GetSelectedRowIds(std::vector<int>& ids) const
{
    ids.clear();
    QItemSelectionModel* selection = m_View.isNull() ? nullptr : m_View->selectionModel();
    if (selection == nullptr)
        return;
    // Qt's selectedRows looks each row up in a list of the rows seen so far; a range
    // of whole rows is read directly instead.
    const int count = GetRowCount();
    const int lastColumn = GetColumnCount() - 1;
    // Ranges that cover different columns can meet in one row; the marks let each row's id in
    // once.
    std::vector<bool> seen(static_cast<size_t>(count), false);
    for (const QItemSelectionRange& range : selection->selection())
    {
        if (range.parent().isValid())
            continue;
        const bool wholeRows = range.left() == 0 && range.right() == lastColumn;
        for (int row = std::max(range.top(), 0); row <= range.bottom() && row < count; ++row)
        {
            // A range narrower than the table proves nothing about the rest of the row, so Qt is
            // asked whether the whole row is selected, perhaps by several ranges together.
            if (seen[static_cast<size_t>(row)] || (!wholeRows && !selection->isRowSelected(row, QModelIndex())))
                continue;
            seen[static_cast<size_t>(row)] = true;
            ids.push_back(GetShownIdAt(row));
        }
    }
}

bool TableViewDataModelQObject::SelectRows(const std::vector<int>& rowIds)
{
    if (m_View.isNull() || m_View->selectionModel() == nullptr)
        return false;
    // Select leaves the deferrer out, for the sake of KeepSelection. Here it is told afterwards,
    // also when no row was found and the selection was cleared.
    const bool found = Select(rowIds, true);
    m_Deferrer.Get()->RefreshPendingSelection();
    return found;
}

bool TableViewDataModelQObject::Select(const std::vector<int>& rowIds, bool scroll)
{
    QItemSelectionModel* selection = m_View.isNull() ? nullptr : m_View->selectionModel();
    if (selection == nullptr)
        return false;
    std::vector<int> rows;
    FindRowsShowing(rowIds, false, rows);
    // The positions follow the order of the ids asked for and may repeat; finding runs of
    // neighbours below needs them ascending and distinct.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());

    // The former state is put back at the end, so a caller that had updates switched off finds
    // them still off.
    const bool updates = m_View->updatesEnabled();
    m_View->setUpdatesEnabled(false);
    if (rows.empty())
        selection->select(QModelIndex(), QItemSelectionModel::Clear);
    else
    {
        // One selection of runs of adjacent rows: the owner hears one change.
        QItemSelection wanted;
        for (size_t first = 0; first < rows.size();)
        {
            size_t last = first;
            // Rows 2, 3, 4, 7 become two ranges, 2 to 4 and 7 to 7.
            while (last + 1 < rows.size() && rows[last + 1] == rows[last] + 1)
                ++last;
            wanted.append(QItemSelectionRange(index(rows[first], 0), index(rows[last], 0)));
            first = last + 1;
        }
        // The ranges cover column 0 only; the Rows flag widens them to whole rows, and
        // ClearAndSelect drops the old selection in the same step.
        selection->select(wanted, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        if (scroll)
            m_View->scrollTo(index(rows.front(), 0),
                             rows.size() >= 2 ? QAbstractItemView::PositionAtTop : QAbstractItemView::EnsureVisible);
    }
    m_View->setUpdatesEnabled(updates);
    return !rows.empty();
}

bool TableViewDataModelQObject::Sort(int column, int order)
{
    return SortRows(column, order, true);
}

bool TableViewDataModelQObject::ReapplyLastSort()
{
    return m_LastSortColumn >= 0 && Sort(m_LastSortColumn, m_LastSortOrder);
}

bool TableViewDataModelQObject::SortForRefresh()
{
    return m_LastSortColumn >= 0 && SortRows(m_LastSortColumn, m_LastSortOrder, false);
}

// Collects the item ids by position, has SortedIds order them and rebuilds the sorting map from
// the result. The selection is read as shown ids beforehand and set again afterwards, because a
// selected position may then show another row.
bool TableViewDataModelQObject::SortRows(int column, int order, bool keepSelection)
{
    // Reduced to 0 or 1 so that equal directions make equal keys: orders 1 and 5 must not enter
    // the history as two different sorts.
    order = order != 0 ? 1 : 0;
    std::vector<int> selected;
    if (keepSelection)
        GetSelectedRowIds(selected);
    m_LastSortColumn = column;
    m_LastSortOrder = order;
    if (column < 0 || column >= GetColumnCount() || m_View.isNull())
        return false;

    const TableViewSortKey key{m_SortingMap->GetColumns()[static_cast<size_t>(column)].m_ColumnId, order};
    // Only the newest key is compared, so sorting by A, B, A keeps all three entries, and RowOrder
    // passes over repeats of its own key. A further sort by C pushes out the oldest, leaving C, A,
    // B.
    if (m_SortHistory.empty() || !(m_SortHistory.front() == key))
    {
        m_SortHistory.insert(m_SortHistory.begin(), key);
        if (m_SortHistory.size() > kSortHistoryLength)
            m_SortHistory.pop_back();
    }

    const int count = GetRowCount();
    std::vector<int> modelIds;
    std::vector<int> added;
    modelIds.reserve(static_cast<size_t>(count));
    for (int position = 0; position < count; ++position)
    {
        const TableViewItem* row = RowAt(position);
        modelIds.push_back(row->GetId());
        if (!row->IsSorted())
            added.push_back(row->GetId());
    }
    const std::vector<int> shownIds = SortedIds(modelIds, added, key.m_ColumnId, order);

    // Only now may the map be emptied, as SortedIds works on the order it still held from the last
    // sort. Position i then shows entry i of the sorted list.
    m_SortingMap->Restart(modelIds.size());
    for (size_t i = 0; i < modelIds.size(); ++i)
        m_SortingMap->Add(modelIds[i], shownIds[i]);
    // From here on an unmarked row is one inserted after this sort, which is how the next sort
    // finds its added rows.
    for (int position = 0; position < count; ++position)
        static_cast<TableViewItem*>(m_Root.Get()->GetChild(position))->SetSorted(true);

    if (keepSelection)
        SelectRows(selected);
    // Changing the selection can run the owner's code, so the view is tested once more. The new
    // layout and repaint are requested directly because the items have not moved.
    if (!m_View.isNull())
    {
        m_View->doItemsLayout();
        m_View->viewport()->update();
    }
    return true;
}

// Places the added rows into the last order if that still holds, and sorts all rows otherwise. The
// short way needs unambiguous ids, an earlier order, and earlier and added rows that together make
// up the table.
std::vector<int> TableViewDataModelQObject::SortedIds(const std::vector<int>& modelIds, const std::vector<int>& added,
                                                      int columnId, int order)
{
    const RowOrder rowOrder(m_Callback, m_Control, TableViewSortKey{columnId, order}, m_SortHistory);
    const std::vector<int>& previous = m_SortingMap->GetShownIds();
    // Rows equal under every key keep the model's order, as a stable sort of the
    // model's rows leaves them.
    auto before = [this, &rowOrder](int a, int b) {
        const int c = rowOrder.Compare(a, b);
        return c != 0 ? c < 0 : PositionOf(a) < PositionOf(b);
    };

    // Only the rows added since the last sort out of place (checked, n - 1 comparisons):
    // each is placed by binary search, with the answer a whole sort would give.
    bool merge = !m_AmbiguousIds && !previous.empty() && previous.size() + added.size() == modelIds.size();
    // The owner's data may have changed since the last sort. A single pair out of order would
    // mislead the binary search, so the first one found sends everything to the whole sort.
    for (size_t i = 1; merge && i < previous.size(); ++i)
        merge = before(previous[i - 1], previous[i]);
    if (merge)
    {
        std::vector<int> placed = added;
        SortWithinBounds(placed, before);
        std::vector<int> shown;
        shown.reserve(modelIds.size());
        auto from = previous.begin();
        for (int id : placed)
        {
            // The added rows are in order among themselves, so each search can start where the
            // last one ended. By number, 2 and 9 placed into 1, 4, 8 copy 1, add 2, copy 4 and 8,
            // and add 9.
            auto at = std::lower_bound(from, previous.end(), id, before);
            shown.insert(shown.end(), from, at);
            shown.push_back(id);
            from = at;
        }
        shown.insert(shown.end(), from, previous.end());
        return shown;
    }

    // Starting from the model's order lets the stable sort settle full ties as the position test
    // does. Positions are not asked here, since look-ups by id could not tell rows with a shared
    // id apart.
    std::vector<int> shown = modelIds;
    SortWithinBounds(shown, [&rowOrder](int a, int b) { return rowOrder.Compare(a, b) < 0; });
    return shown;
}

// First and last are the same, so Qt is told of one column. The record must enter the column list
// between this call and EndColumnInsert, as GetColumnCount reads that list directly.
void TableViewDataModelQObject::BeginColumnInsert(int position)
{
    BeginInsertColumnsAt(position, position);
}

void TableViewDataModelQObject::EndColumnInsert(int position)
{
    EndInsertColumnsAt();
    // Columns already shown keep the widths they have (the user's too); the new one
    // gets its own.
    if (GetPreparedColumns() >= position)
    {
        // The mark moves along with the columns pushed to the right, so they count as prepared
        // still and their widths are not applied anew.
        ShiftPreparedColumns(1);
        PrepareColumn(position);
    }
}

void TableViewDataModelQObject::ApplyRowHeight(int height)
{
    if (m_View.isNull())
        return;
    QHeaderView* header = m_View->verticalHeader();
    // Only a negative height stands for "none set"; 0 is taken as given.
    const int rowHeight = height >= 0 ? height : kDefaultRowHeight;
    // Qt does not let a section fall below the minimum, so with a minimum of 24 a height of 20
    // would have no effect unless the minimum is lowered first.
    if (header->minimumSectionSize() > rowHeight)
        header->setMinimumSectionSize(rowHeight);
    // Sections made later (new rows, and all of them after a reset) take this size.
    header->setDefaultSectionSize(rowHeight);
}
