// IAbstractViewItemDataModel: how view items reach the model that shows them. Items
// announce their own changes (children added or removed) and enter or leave the
// model's id-to-item map; the model turns the announcements into Qt's notifications.
// Every Begin is followed by its End before the item returns. GUI thread only.
#pragma once

class AbstractViewItem;

class IAbstractViewItemDataModel
{
public:
    virtual ~IAbstractViewItemDataModel() {}

    // A change of unknown extent; pairs nest, and only the outermost pair reaches Qt.
    virtual void BeginModelReset() = 0;
    virtual void EndModelReset() = 0;
    // The item enters the map under its id; ids below 0 never do. A later item with
    // the same id takes the entry over.
    virtual void RegisterItem(AbstractViewItem* item) = 0;
    // The entry of the id is emptied when it is the item's.
    virtual void UnregisterItem(AbstractViewItem* item, int id) = 0;
    // Children first..last of the parent are about to arrive, or have arrived; inside
    // a reset these say nothing to Qt.
    virtual void BeginInsertChildren(AbstractViewItem* parent, int first, int last) = 0;
    virtual void EndInsertChildren() = 0;
    // Children first..last of the parent are about to leave, or have left.
    virtual void BeginRemoveChildren(AbstractViewItem* parent, int first, int last) = 0;
    virtual void EndRemoveChildren() = 0;
};
