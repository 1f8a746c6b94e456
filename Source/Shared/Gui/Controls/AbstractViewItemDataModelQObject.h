// AbstractViewItemDataModelQObject: the Qt item model over a tree of AbstractViewItems,
// shared by the table model and the tree model. It holds no cell values: the derived
// model answers texts, edit kinds, columns and sizes through its hooks. Every index
// carries its item as internal pointer; the root item stands for the invalid index.
//
// Items reach the model through IAbstractViewItemDataModel: children arriving and
// leaving become Qt's row insert and remove notifications, and resets nest (only the
// outermost pair reaches Qt). The id-to-item map is a hash map, so an item is found by
// id at once whatever the id (below 0: never in it).
//
// Column widths and row heights are applied lazily and once: the first data question
// after new columns or rows have come prepares them (PrepareColumn, PrepareRow), and
// the prepared marks say how far that went (-1: nothing yet). GUI thread only.
#pragma once

#include "Gui/Controls/IAbstractViewItemDataModel.h"
#include "Utils/KelString.h"
#include "Utils/TOwnedPtr.h"

#include <QAbstractItemModel>
#include <unordered_map>

class AbstractViewItem;

class AbstractViewItemDataModelQObject : public QAbstractItemModel, public IAbstractViewItemDataModel
{
    Q_OBJECT

public:
    using AbstractDataItemMap = std::unordered_map<int, AbstractViewItem*>;

    AbstractViewItemDataModelQObject();
    ~AbstractViewItemDataModelQObject() override;

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& index) const override;
    // 0 under a parent in column 1 or more.
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    // Prepares new cells first; then only the display role: the cell's text, nothing
    // when it is empty.
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    // With column headers: the horizontal header's titles and their alignment.
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    // The root item; also the item of the invalid index.
    virtual AbstractViewItem* GetRootItem() const = 0;
    virtual AbstractViewItem* GetIndexRootItem() const = 0;
    virtual Kel::String GetCellText(const AbstractViewItem* item, int column) const = 0;
    // 0 none, 1 editable, 2 user-checkable.
    virtual int GetCellEditKind(const AbstractViewItem* item, int column) const = 0;
    virtual bool HasColumnHeaders() const = 0;
    virtual int GetColumnCount() const = 0;
    virtual const Kel::String& GetColumnTitle(int column) const = 0;
    // Qt alignment flags.
    virtual QVariant GetColumnAlignment(int column) const = 0;
    virtual bool PreparesColumns() const = 0;
    virtual bool PreparesRows() const = 0;
    // True when something was applied.
    virtual bool PrepareColumn(int column) const = 0;
    virtual bool PrepareRow(int row) const = 0;
    // order: 0 ascending, 1 descending. True when the rows were sorted.
    virtual bool Sort(int column, int order) = 0;

    void BeginModelReset() override;
    void EndModelReset() override;
    void RegisterItem(AbstractViewItem* item) override;
    void UnregisterItem(AbstractViewItem* item, int id) override;
    void BeginInsertChildren(AbstractViewItem* parent, int first, int last) override;
    void EndInsertChildren() override;
    void BeginRemoveChildren(AbstractViewItem* parent, int first, int last) override;
    void EndRemoveChildren() override;

    // The item of the id; the index root for -1; null when none.
    AbstractViewItem* FindItem(int id) const;
    // The item of the index; null for the invalid index.
    static AbstractViewItem* ItemOf(const QModelIndex& index);
    // The index of the item in that column; invalid for null or the index root.
    QModelIndex IndexOf(const AbstractViewItem* item, int column) const;
    int GetPreparedColumns() const { return m_PreparedColumns; }
    int GetPreparedRows() const { return m_PreparedRows; }

protected:
    // Columns first..last are about to arrive or have arrived (Qt's notifications).
    void BeginInsertColumnsAt(int first, int last);
    void EndInsertColumnsAt();
    // For a column that arrived before prepared ones: the mark moves past it.
    void ShiftPreparedColumns(int by) { m_PreparedColumns += by; }

private:
    void PrepareNewCells() const;

    TOwnedPtr<AbstractDataItemMap> m_Items;
    mutable int m_PreparedColumns = -1;
    mutable int m_PreparedRows = -1;
    int m_ResetDepth = 0;
};
