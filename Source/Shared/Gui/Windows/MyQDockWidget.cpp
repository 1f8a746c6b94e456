/*
 * Tells the listener about a close event, naming the owner, and then lets Qt's dock widget handle
 * the event.
 */
#include "Gui/Windows/MyQDockWidget.h"

#include "Gui/Windows/DockableWindowCallback.h"

MyQDockWidget::MyQDockWidget(DockableWindow* owner, DockableWindowCallback* listener, QWidget* parent) :
    QDockWidget(parent),
    m_Owner(owner),
    m_Listener(listener)
{
}

void MyQDockWidget::closeEvent(QCloseEvent* event)
{
    if (m_Listener != nullptr)
        m_Listener->OnClose(m_Owner);
    QDockWidget::closeEvent(event);
}
