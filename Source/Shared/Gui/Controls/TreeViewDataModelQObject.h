// TreeViewDataModelQObject: the item model of a QTreeView: a tree of TreeViewItems
// identified by integer ids, shown in one column without header, whose texts come from
// a TreeViewCallback. Nothing is editable or sortable. Ids no item has make the
// operations answer false (or null) and change nothing. GUI thread only.
#pragma once

#include "Gui/Controls/AbstractViewItemDataModelQObject.h"
#include "Utils/TOwnedPtr.h"

#include <QModelIndexList>
#include <vector>

class QAbstractItemView;
class QItemSelectionModel;
class QTreeView;
class TreeViewCallback;
class TreeViewItem;

class TreeViewDataModelQObject : public AbstractViewItemDataModelQObject
{
    Q_OBJECT

public:
    // callback: not owned, null shows no texts; owner: handed back to the callback.
    TreeViewDataModelQObject(TreeViewCallback* callback, void* owner);
    ~TreeViewDataModelQObject() override;

    AbstractViewItem* GetRootItem() const override;
    AbstractViewItem* GetIndexRootItem() const override;
    Kel::String GetCellText(const AbstractViewItem* item, int column) const override;
    int GetCellEditKind(const AbstractViewItem*, int) const override { return 0; }
    bool HasColumnHeaders() const override { return false; }
    int GetColumnCount() const override { return 1; }
    const Kel::String& GetColumnTitle(int) const override { return m_EmptyTitle; }
    QVariant GetColumnAlignment(int) const override;
    bool PreparesColumns() const override { return false; }
    bool PreparesRows() const override { return false; }
    bool PrepareColumn(int) const override { return false; }
    bool PrepareRow(int) const override { return false; }
    bool Sort(int, int) override { return false; }

    bool AppendTopItem(int id);
    // False when no item has the parent id.
    bool AppendChildItem(int parentId, int id);
    // Null when none.
    TreeViewItem* GetItem(int id) const;
    // Removes the item with its subtree.
    bool RemoveItem(int id);
    bool RemoveAllItems();
    // Selects the cells of the items (the first replacing the selection) and scrolls
    // them into view, the first last; false when none was found.
    bool SelectItems(const std::vector<int>& ids, QItemSelectionModel* selection, QAbstractItemView* view);
    // Expands the item's node and scrolls it into view; false when not found.
    bool ExpandAndShowItem(int id, QTreeView* view);

private:
    // The indexes of the listed items, in walk order, at most one per id.
    QModelIndexList CollectIndexes(const std::vector<int>& ids) const;
    void Walk(const QModelIndex& parent, const std::vector<int>& ids, QModelIndexList& out) const;

    TOwnedPtr<TreeViewItem> m_Root;
    TreeViewCallback* m_Callback;
    void* m_Owner;
    Kel::String m_EmptyTitle;
};
