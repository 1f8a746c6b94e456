// AbstractViewItem: one node of the item tree behind a table or tree view. An item
// carries an id; it owns its children, and tells its model (when it has one) before
// and after each change of its children, so the view never reads a child that is
// being added or is gone. A child leaves the list before it is deleted.
//
// An item enters its model's id-to-item map at the end of its constructor (Register), and leaves it in its destructor. Items without model (the
// lookup keys) never enter one. GUI thread only.
#pragma once

#include "Utils/NonCopyable.h"
#include "Utils/TOwnedPtr.h"

#include <functional>
#include <vector>

class IAbstractViewItemDataModel;

class AbstractViewItem : public NonCopyable
{
public:
    // Deletes every child (each leaves the map); the model hears nothing, since the
    // item is no longer shown (its remover told the model) or the model is going.
    virtual ~AbstractViewItem();

    // Takes ownership of the child.
    virtual void AppendChild(AbstractViewItem* child);
    // The index is clamped to 0..child count.
    virtual void InsertChild(AbstractViewItem* child, int index);
    // Takes ownership of the children and inserts them in their order at the index
    // (clamped), within one insertion the model hears of. Nothing for none.
    void InsertChildren(const std::vector<AbstractViewItem*>& children, int index);
    // Null when the index is outside the children.
    virtual AbstractViewItem* GetChild(int index) const;
    virtual int GetChildCount() const;
    // Position among the parent's children; 0 without parent or when not found.
    virtual int GetIndexInParent() const;
    // Null for top-level items (table rows have none).
    virtual AbstractViewItem* GetParent() const;
    // False when the child is not one of this item's; else removes it, deletes it and
    // nulls the caller's pointer.
    virtual bool RemoveChild(AbstractViewItem*& child);
    // Removes and deletes every child within one model reset. True.
    virtual bool RemoveAllChildren();
    // Removes and deletes, within one model reset, the children the predicate names (it
    // sees each child once, in order); the others keep their order. How many went.
    int RemoveChildrenWhere(const std::function<bool(const AbstractViewItem* child)>& doomed);
    virtual int GetId() const = 0;
    // The same kind of item with the same id.
    virtual bool IsSameItem(const AbstractViewItem* other) const = 0;

    // The child's position, -1 when it is none of this item's. Constant time while the
    // children stay where they are; after an insert or removal before the end, the
    // first look-up renumbers them.
    int GetChildIndex(const AbstractViewItem* child) const;
    IAbstractViewItemDataModel* GetDataModel() const { return m_DataModel; }

protected:
    // model: null for lookup keys. parent: not owned; table rows have none.
    AbstractViewItem(IAbstractViewItemDataModel* model, AbstractViewItem* parent);
    // Keeps GetId as the id it registers under and enters the model's map; called once, by the
    // constructor of the class that answers GetId.
    void Register();

private:
    void Renumber() const;

    std::vector<AbstractViewItem*> m_Children;
    AbstractViewItem* m_Parent;
    IAbstractViewItemDataModel* m_DataModel;
    // The id under which the item entered its model's map, once it has: kept in the
    // item itself, a table of 400,000 rows makes no allocation more per row.
    bool m_Registered = false;
    int m_RegisteredId = 0;
    // Where the item stood in its parent's list when last numbered.
    mutable int m_Position = -1;
};
