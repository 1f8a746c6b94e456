// TreeViewItem: one node of a tree view's model, carrying the owner's item id. Items
// with an id below 0 (the root is -1) never enter the id-to-item map; of two items
// with one id, the later takes the id over. TemporaryTreeViewItem is a lookup key,
// never entered in a model.
#pragma once

#include "Gui/Controls/AbstractViewItem.h"

class TreeViewItem : public AbstractViewItem
{
public:
    // Enters the model's map (null model: a lookup key). parent: null for the root.
    TreeViewItem(int id, IAbstractViewItemDataModel* model, AbstractViewItem* parent);
    explicit TreeViewItem(int id);

    int GetId() const override { return m_Id; }
    bool IsSameItem(const AbstractViewItem* other) const override;

private:
    int m_Id;
};

class TemporaryTreeViewItem : public TreeViewItem
{
public:
    explicit TemporaryTreeViewItem(int id) : TreeViewItem(id) {}
};
