/*
 * Compares nodes by id alone, whatever their model or parent; both constructors end in Register(),
 * which runs once the id is set.
 */
#include "Gui/Controls/TreeViewItem.h"

TreeViewItem::TreeViewItem(int id, IAbstractViewItemDataModel* model, AbstractViewItem* parent) :
    AbstractViewItem(model, parent),
    m_Id(id)
{
    Register();
}

TreeViewItem::TreeViewItem(int id) : TreeViewItem(id, nullptr, nullptr)
{
}

bool TreeViewItem::IsSameItem(const AbstractViewItem* other) const
{
    auto* item = dynamic_cast<const TreeViewItem*>(other);
    return item != nullptr && item->m_Id == m_Id;
}
