/*
 * Keeps a tree of owned items in step with the data model that shows it. Insertions and single
 * removals are bracketed by the model's begin and end calls, while bulk removals use a model
 * reset. Each item caches its position in its parent's list; changes may leave that cache stale,
 * and GetChildIndex checks it and repairs it on demand.
 */
#include "Gui/Controls/AbstractViewItem.h"

#include "Gui/Controls/IAbstractViewItemDataModel.h"

#include <algorithm>
#include <utility>

AbstractViewItem::AbstractViewItem(IAbstractViewItemDataModel* model, AbstractViewItem* parent) :
    m_Parent(parent),
    m_DataModel(model)
{
}

AbstractViewItem::~AbstractViewItem()
{
    // Uses the stored id because GetId is pure virtual here and the derived part is already
    // destroyed.
    if (m_DataModel != nullptr && m_Registered)
        m_DataModel->UnregisterItem(this, m_RegisteredId);
    // The list is emptied first, so nothing reached from a child's destructor finds a half-deleted
    // sibling in it.
    std::vector<AbstractViewItem*> children;
    children.swap(m_Children);
    for (AbstractViewItem* child : children)
        delete child;
}

void AbstractViewItem::Register()
{
    m_RegisteredId = GetId();
    m_Registered = true;
    if (m_DataModel != nullptr)
        m_DataModel->RegisterItem(this);
}

void AbstractViewItem::AppendChild(AbstractViewItem* child)
{
    InsertChild(child, GetChildCount());
}

void AbstractViewItem::InsertChild(AbstractViewItem* child, int index)
{
    // With 3 children, index 7 becomes 3 and index -2 becomes 0.
    const int at = std::max(0, std::min(index, GetChildCount()));
    if (m_DataModel != nullptr)
        m_DataModel->BeginInsertChildren(this, at, at);
    m_Children.insert(m_Children.begin() + at, child);
    // Later siblings keep their old numbers, which GetChildIndex corrects when one is looked up.
    child->m_Position = at;
    if (m_DataModel != nullptr)
        m_DataModel->EndInsertChildren();
}

void AbstractViewItem::InsertChildren(const std::vector<AbstractViewItem*>& children, int index)
{
    if (children.empty())
        return;
    const int at = std::max(0, std::min(index, GetChildCount()));
    // The range is inclusive: 3 children inserted at 2 occupy rows 2 to 4.
    const int last = at + static_cast<int>(children.size()) - 1;
    if (m_DataModel != nullptr)
        m_DataModel->BeginInsertChildren(this, at, last);
    m_Children.insert(m_Children.begin() + at, children.begin(), children.end());
    for (int i = at; i <= last; ++i)
        m_Children[static_cast<size_t>(i)]->m_Position = i;
    if (m_DataModel != nullptr)
        m_DataModel->EndInsertChildren();
}

AbstractViewItem* AbstractViewItem::GetChild(int index) const
{
    if (index < 0 || index >= GetChildCount())
        return nullptr;
    return m_Children[static_cast<size_t>(index)];
}

int AbstractViewItem::GetChildCount() const
{
    return static_cast<int>(m_Children.size());
}

int AbstractViewItem::GetIndexInParent() const
{
    if (m_Parent == nullptr)
        return 0;
    return std::max(m_Parent->GetChildIndex(this), 0);
}

AbstractViewItem* AbstractViewItem::GetParent() const
{
    return m_Parent;
}

bool AbstractViewItem::RemoveChild(AbstractViewItem*& child)
{
    // A null or foreign pointer gives -1, so the model hears of no removal.
    const int at = GetChildIndex(child);
    if (at < 0)
        return false;
    if (m_DataModel != nullptr)
        m_DataModel->BeginRemoveChildren(this, at, at);
    m_Children.erase(m_Children.begin() + at);
    if (m_DataModel != nullptr)
        m_DataModel->EndRemoveChildren();
    // Only now: the view has let go of the row.
    delete child;
    child = nullptr;
    return true;
}

bool AbstractViewItem::RemoveAllChildren()
{
    if (m_DataModel != nullptr)
        m_DataModel->BeginModelReset();
    std::vector<AbstractViewItem*> children;
    children.swap(m_Children);
    for (AbstractViewItem* child : children)
        delete child;
    if (m_DataModel != nullptr)
        m_DataModel->EndModelReset();
    return true;
}

int AbstractViewItem::RemoveChildrenWhere(const std::function<bool(const AbstractViewItem* child)>& doomed)
{
    std::vector<AbstractViewItem*> gone;
    std::vector<AbstractViewItem*> kept;
    kept.reserve(m_Children.size());
    for (AbstractViewItem* child : m_Children)
        (doomed(child) ? gone : kept).push_back(child);
    // Returning before the reset spares the view a needless rebuild.
    if (gone.empty())
        return 0;
    if (m_DataModel != nullptr)
        m_DataModel->BeginModelReset();
    // The doomed children stay alive through gone until they are deleted below.
    m_Children.swap(kept);
    Renumber();
    // Only now: the children are out of the list the view reads.
    for (AbstractViewItem* child : gone)
        delete child;
    if (m_DataModel != nullptr)
        m_DataModel->EndModelReset();
    return static_cast<int>(gone.size());
}

int AbstractViewItem::GetChildIndex(const AbstractViewItem* child) const
{
    if (child == nullptr)
        return -1;
    // The cached position counts only if that slot holds this very child. After an insert at 0
    // into A, B, C, B still says 1 but slot 1 holds A, so the list is renumbered and B becomes 2.
    const int hint = child->m_Position;
    if (hint >= 0 && hint < GetChildCount() && m_Children[static_cast<size_t>(hint)] == child)
        return hint;
    Renumber();
    // Renumbering does not touch an item from elsewhere, so its slot must be compared again before
    // it is trusted.
    const int found = child->m_Position;
    if (found >= 0 && found < GetChildCount() && m_Children[static_cast<size_t>(found)] == child)
        return found;
    return -1;
}

// Const because it changes only the mutable cache, which lets const look-ups call it.
void AbstractViewItem::Renumber() const
{
    for (size_t i = 0; i < m_Children.size(); ++i)
        m_Children[i]->m_Position = static_cast<int>(i);
}
