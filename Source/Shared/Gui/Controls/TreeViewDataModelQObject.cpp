/*
 * Keeps a tree of TreeViewItems under one root with id -1 and finds its nodes by integer id. Texts
 * are not stored here: GetCellText() asks the callback each time it runs. Selecting and expanding
 * first turn ids into QModelIndexes by walking the tree from the top, then act on the selection
 * model or view passed in, either of which may be null.
 */
#include "Gui/Controls/TreeViewDataModelQObject.h"

#include "Gui/Controls/TreeViewCallback.h"
#include "Gui/Controls/TreeViewItem.h"

#include <QItemSelectionModel>
#include <QTreeView>
#include <algorithm>

TreeViewDataModelQObject::TreeViewDataModelQObject(TreeViewCallback* callback, void* owner) :
    m_Root(nullptr),
    m_Callback(callback),
    m_Owner(owner)
{
    m_Root.Reset(new TreeViewItem(-1, this, nullptr));
}

TreeViewDataModelQObject::~TreeViewDataModelQObject()
{
    // The items were built with a pointer to this model, so the tree goes while the model still
    // exists.
    m_Root.Reset(nullptr);
}

AbstractViewItem* TreeViewDataModelQObject::GetRootItem() const
{
    return m_Root.Get();
}

AbstractViewItem* TreeViewDataModelQObject::GetIndexRootItem() const
{
    return m_Root.Get();
}

Kel::String TreeViewDataModelQObject::GetCellText(const AbstractViewItem* item, int) const
{
    auto* treeItem = dynamic_cast<const TreeViewItem*>(item);
    Kel::String text;
    // A false answer discards whatever the callback wrote to text.
    if (!treeItem || !m_Callback || !m_Callback->GetItemText(m_Owner, treeItem->GetId(), text))
        return Kel::String();
    return text;
}

QVariant TreeViewDataModelQObject::GetColumnAlignment(int) const
{
    return QVariant(static_cast<int>(Qt::AlignLeft));
}

bool TreeViewDataModelQObject::AppendTopItem(int id)
{
    m_Root.Get()->AppendChild(new TreeViewItem(id, this, m_Root.Get()));
    return true;
}

bool TreeViewDataModelQObject::AppendChildItem(int parentId, int id)
{
    // The root is not in the id map, so -1 finds no parent; AppendTopItem() is the way to add
    // below it.
    TreeViewItem* parent = GetItem(TemporaryTreeViewItem(parentId).GetId());
    if (!parent)
        return false;
    parent->AppendChild(new TreeViewItem(id, this, parent));
    return true;
}

TreeViewItem* TreeViewDataModelQObject::GetItem(int id) const
{
    return dynamic_cast<TreeViewItem*>(FindItem(id));
}

bool TreeViewDataModelQObject::RemoveItem(int id)
{
    AbstractViewItem* item = GetItem(id);
    // An unknown id leaves both pointers null, which makes the result false.
    AbstractViewItem* parent = item ? item->GetParent() : nullptr;
    return parent && parent->RemoveChild(item);
}

bool TreeViewDataModelQObject::RemoveAllItems()
{
    return m_Root.Get()->RemoveAllChildren();
}

void TreeViewDataModelQObject::Walk(const QModelIndex& parent, const std::vector<int>& ids, QModelIndexList& out) const
{
    const int columns = columnCount(parent);
    const int rows = rowCount(parent);
    for (int column = 0; column < columns; ++column)
    {
        // The size of ids caps the result and ends the walk early at every level: with {5, 9} it
        // stops once two indexes are found. An id that is absent or listed twice keeps the cap out
        // of reach, so the whole tree is visited. Matches come parent before child.
        for (int row = 0; row < rows && out.size() < static_cast<int>(ids.size()); ++row)
        {
            const QModelIndex index = this->index(row, column, parent);
            const AbstractViewItem* item = ItemOf(index);
            if (!index.isValid() || !item)
                continue;
            if (std::find(ids.begin(), ids.end(), item->GetId()) != ids.end())
                out.append(index);
            Walk(index, ids, out);
        }
    }
}

QModelIndexList TreeViewDataModelQObject::CollectIndexes(const std::vector<int>& ids) const
{
    QModelIndexList found;
    if (!ids.empty())
        Walk(QModelIndex(), ids, found);
    return found;
}

bool TreeViewDataModelQObject::SelectItems(const std::vector<int>& ids, QItemSelectionModel* selection,
                                           QAbstractItemView* view)
{
    const QModelIndexList found = CollectIndexes(ids);
    if (found.isEmpty())
        return false;
    if (selection)
    {
        // Clear goes with the first index only; on a later one it would drop those already
        // selected.
        selection->select(found.first(), QItemSelectionModel::Clear | QItemSelectionModel::Select);
        for (int i = 1; i < found.size(); ++i)
            selection->select(found[i], QItemSelectionModel::Select);
    }
    if (view)
        for (int i = found.size() - 1; i >= 0; --i)
            view->scrollTo(found[i], QAbstractItemView::EnsureVisible);
    return true;
}

bool TreeViewDataModelQObject::ExpandAndShowItem(int id, QTreeView* view)
{
    const QModelIndexList found = CollectIndexes({id});
    if (found.isEmpty())
        return false;
    if (view)
    {
        view->setExpanded(found.first(), true);
        view->scrollTo(found.first(), QAbstractItemView::EnsureVisible);
    }
    return true;
}
