/*
 * Answers a Qt view's questions by turning each index into the item it points to, and tells the
 * view about changes in the item tree. ItemOf unpacks an index, while index and IndexOf make new
 * ones from items, so the three must agree on what the internal pointer holds. Questions from the
 * view flow through data, which prepares new columns and rows before it asks for text. Changes
 * come in begin and end pairs, and the shared reset depth decides whether such a pair reaches Qt.
 */
#include "Gui/Controls/AbstractViewItemDataModelQObject.h"

#include "Gui/Controls/AbstractViewItem.h"
#include "Gui/Drawing/QtStringBridge.h"

#include <algorithm>

AbstractViewItemDataModelQObject::AbstractViewItemDataModelQObject() : m_Items(new AbstractDataItemMap())
{
}

AbstractViewItemDataModelQObject::~AbstractViewItemDataModelQObject() = default;

AbstractViewItem* AbstractViewItemDataModelQObject::ItemOf(const QModelIndex& index)
{
    return index.isValid() ? static_cast<AbstractViewItem*>(index.internalPointer()) : nullptr;
}

QModelIndex AbstractViewItemDataModelQObject::index(int row, int column, const QModelIndex& parent) const
{
    // hasIndex checks row and column against rowCount and columnCount for this parent, so GetChild
    // is asked only for a row within the child count.
    if (!hasIndex(row, column, parent))
        return QModelIndex();
    AbstractViewItem* parentItem = parent.isValid() ? ItemOf(parent) : GetIndexRootItem();
    AbstractViewItem* child = parentItem != nullptr ? parentItem->GetChild(row) : nullptr;
    return child != nullptr ? createIndex(row, column, child) : QModelIndex();
}

QModelIndex AbstractViewItemDataModelQObject::parent(const QModelIndex& index) const
{
    AbstractViewItem* item = ItemOf(index);
    AbstractViewItem* parentItem = item != nullptr ? item->GetParent() : nullptr;
    // The parent index is made in column 0, since rowCount reports children only there. A
    // top-level item's parent is the index root, which IndexOf turns into the invalid index.
    return IndexOf(parentItem, 0);
}

int AbstractViewItemDataModelQObject::rowCount(const QModelIndex& parent) const
{
    if (parent.column() >= 1)
        return 0;
    const AbstractViewItem* item = parent.isValid() ? ItemOf(parent) : GetIndexRootItem();
    return item != nullptr ? item->GetChildCount() : 0;
}

int AbstractViewItemDataModelQObject::columnCount(const QModelIndex&) const
{
    return GetColumnCount();
}

QVariant AbstractViewItemDataModelQObject::data(const QModelIndex& index, int role) const
{
    const AbstractViewItem* item = ItemOf(index);
    if (item == nullptr)
        return QVariant();
    // Runs before the role test, so a question for any role about a valid index can trigger the
    // preparation.
    PrepareNewCells();
    if (role != Qt::DisplayRole)
        return QVariant();
    const Kel::String text = GetCellText(item, index.column());
    return text.IsEmpty() ? QVariant() : QVariant(ToQString(text));
}

QVariant AbstractViewItemDataModelQObject::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (!HasColumnHeaders() || orientation != Qt::Horizontal)
        return QVariant();
    if (role == Qt::DisplayRole)
        return ToQString(GetColumnTitle(section));
    if (role == Qt::TextAlignmentRole)
        return GetColumnAlignment(section);
    return QVariant();
}

Qt::ItemFlags AbstractViewItemDataModelQObject::flags(const QModelIndex& index) const
{
    const AbstractViewItem* item = ItemOf(index);
    if (item == nullptr)
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    switch (GetCellEditKind(item, index.column()))
    {
        case 1: return flags | Qt::ItemIsEditable;
        case 2: return flags | Qt::ItemIsUserCheckable;
        default: return flags;
    }
}

void AbstractViewItemDataModelQObject::sort(int column, Qt::SortOrder order)
{
    // Whether rows were sorted is not passed on, because Qt's sort returns nothing.
    Sort(column, order == Qt::DescendingOrder ? 1 : 0);
}

void AbstractViewItemDataModelQObject::PrepareNewCells() const
{
    const int columns = GetColumnCount();
    const AbstractViewItem* root = GetRootItem();
    const int rows = root != nullptr ? root->GetChildCount() : 0;
    int applied = 0;
    if (PreparesColumns())
        for (int column = m_PreparedColumns + 1; column < columns; ++column)
            applied += PrepareColumn(column) ? 1 : 0;
    bool rowApplied = false;
    if (PreparesRows())
        for (int row = m_PreparedRows + 1; row < rows; ++row)
            rowApplied = PrepareRow(row) || rowApplied;
    // When nothing was applied the marks stay, and the next call tries the same columns and rows
    // again.
    if (applied == 0 && !rowApplied)
        return;
    m_PreparedColumns = std::max(m_PreparedColumns, columns - 1);
    if (rowApplied)
        m_PreparedRows = std::max(m_PreparedRows, rows - 1);
}

void AbstractViewItemDataModelQObject::BeginModelReset()
{
    // Begin, Begin, End, End takes the depth through 1, 2, 1, 0: Qt hears the first Begin and the
    // last End.
    if (m_ResetDepth++ == 0)
        beginResetModel();
}

void AbstractViewItemDataModelQObject::EndModelReset()
{
    // An End without a Begin returns here, so the depth does not go below 0.
    if (m_ResetDepth == 0 || --m_ResetDepth != 0)
        return;
    endResetModel();
    // Lets the hash table fit its bucket count to the items left after the reset; the entries
    // stay.
    m_Items.Get()->rehash(0);
}

void AbstractViewItemDataModelQObject::RegisterItem(AbstractViewItem* item)
{
    const int id = item->GetId();
    if (id >= 0)
        (*m_Items.Get())[id] = item;
}

void AbstractViewItemDataModelQObject::UnregisterItem(AbstractViewItem* item, int id)
{
    if (id < 0)
        return;
    AbstractDataItemMap& items = *m_Items.Get();
    auto found = items.find(id);
    // A later item of the same id took the entry over: it stays findable.
    if (found != items.end() && found->second == item)
        items.erase(found);
    // With the mark at 9 and id 5 the mark falls to 4, so the next row preparation starts at row 5
    // again. A mark that is already lower stays.
    m_PreparedRows = std::min(m_PreparedRows, id - 1);
}

void AbstractViewItemDataModelQObject::BeginInsertChildren(AbstractViewItem* parent, int first, int last)
{
    // During a reset the row notices are left out, since the view rereads the whole model at its
    // end. Begin and End of one insertion must therefore see the same reset state, or Qt gets half
    // a pair.
    if (m_ResetDepth == 0)
        beginInsertRows(IndexOf(parent, 0), first, last);
}

void AbstractViewItemDataModelQObject::EndInsertChildren()
{
    if (m_ResetDepth == 0)
        endInsertRows();
}

void AbstractViewItemDataModelQObject::BeginRemoveChildren(AbstractViewItem* parent, int first, int last)
{
    if (m_ResetDepth == 0)
        beginRemoveRows(IndexOf(parent, 0), first, last);
}

void AbstractViewItemDataModelQObject::EndRemoveChildren()
{
    if (m_ResetDepth == 0)
        endRemoveRows();
}

void AbstractViewItemDataModelQObject::BeginInsertColumnsAt(int first, int last)
{
    if (m_ResetDepth == 0)
        beginInsertColumns(QModelIndex(), first, last);
}

void AbstractViewItemDataModelQObject::EndInsertColumnsAt()
{
    if (m_ResetDepth == 0)
        endInsertColumns();
}

AbstractViewItem* AbstractViewItemDataModelQObject::FindItem(int id) const
{
    if (id == -1)
        return GetIndexRootItem();
    const AbstractDataItemMap& items = *m_Items.Get();
    auto found = items.find(id);
    return found != items.end() ? found->second : nullptr;
}

QModelIndex AbstractViewItemDataModelQObject::IndexOf(const AbstractViewItem* item, int column) const
{
    if (item == nullptr || item == GetIndexRootItem())
        return QModelIndex();
    const AbstractViewItem* parentItem = item->GetParent();
    if (parentItem == nullptr)
        parentItem = GetIndexRootItem();
    const int row = parentItem != nullptr ? parentItem->GetChildIndex(item) : -1;
    if (row < 0)
        return QModelIndex();
    // The const is dropped because ItemOf hands the pointer back as a changeable item.
    return createIndex(row, column, const_cast<AbstractViewItem*>(item));
}
