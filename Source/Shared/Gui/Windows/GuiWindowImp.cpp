#include "Gui/Windows/GuiWindowImp.h"

#include "Gui/Windows/QtControlIds.h"

GuiWindowImp::~GuiWindowImp()
{
    m_ControlCache.Clear();
    if (m_Widget && m_OwnsWidget)
        m_Widget->hide();
    DeleteOwnedParentlessWidget();
}

void GuiWindowImp::SetWidget(QWidget* widget)
{
    if (widget == m_Widget.data())
        return;
    DeleteOwnedParentlessWidget();
    m_Widget = widget;
}

QWidget* GuiWindowImp::FindControlWidget(const ControlId& id)
{
    // Only numbers go through the cache; FindControl leaves names and negatives out.
    return qobject_cast<QWidget*>(FindControl(m_Widget.data(), id, &m_ControlCache));
}

void GuiWindowImp::DeleteOwnedParentlessWidget()
{
    // Hiding may run handlers that delete the widget: read the guard again.
    if (m_Widget && m_OwnsWidget && m_Widget->parent() == nullptr)
        delete m_Widget.data();
}
