/*
 * Turns a dock widget's Qt signals into calls on the owning window and its listener. Area and
 * floating changes go straight through, whereas a visibility change is only counted in its slot
 * and judged later in event(), when the posted event arrives. m_VisibilityCount holds the running
 * balance and m_ReportedCount the balance last told; a difference between them is what causes a
 * report.
 */
#include "Gui/Windows/DockableWindowCallbackQObject.h"

#include "Gui/Windows/DockableWindow.h"
#include "Gui/Windows/DockableWindowCallback.h"
#include "Gui/Windows/VisibilityChangedQEvent.h"

#include <QCoreApplication>
#include <QDockWidget>

DockableWindowCallbackQObject::DockableWindowCallbackQObject(QDockWidget* dock, DockableWindowCallback* listener,
                                                             DockableWindow* owner) :
    m_Dock(dock),
    m_Listener(listener),
    m_Owner(owner),
    m_VisibilityCount(0),
    m_ReportedCount(0)
{
    if (dock == nullptr)
        return;
    connect(dock, &QDockWidget::dockLocationChanged, this, &DockableWindowCallbackQObject::dockLocationChanged);
    connect(dock, &QDockWidget::topLevelChanged, this, &DockableWindowCallbackQObject::topLevelChanged);
    connect(dock, &QDockWidget::visibilityChanged, this, &DockableWindowCallbackQObject::visibilityChanged);
}

void DockableWindowCallbackQObject::dockLocationChanged(Qt::DockWidgetArea area)
{
    static const Qt::DockWidgetArea kReported[] = {Qt::LeftDockWidgetArea, Qt::RightDockWidgetArea,
                                                   Qt::TopDockWidgetArea, Qt::BottomDockWidgetArea};
    if (m_Listener == nullptr)
        return;
    for (Qt::DockWidgetArea reported : kReported)
    {
        if (area == reported)
        {
            m_Listener->OnDockLocationChanged(m_Owner, int(area));
            return;
        }
    }
}

// The owner applies its kept attributes before the listener hears of the float, and does so
// without a listener too. Docking again is ignored here.
void DockableWindowCallbackQObject::topLevelChanged(bool topLevel)
{
    if (!topLevel)
        return;
    m_Owner->ApplyPendingFloaterAttributes();
    if (m_Listener != nullptr)
        m_Listener->OnFloated(m_Owner);
}

void DockableWindowCallbackQObject::visibilityChanged(bool visible)
{
    if (m_Listener == nullptr)
        return;
    m_VisibilityCount += visible ? 1 : -1;
    QCoreApplication::postEvent(this, new VisibilityChangedQEvent(visible));
}

bool DockableWindowCallbackQObject::event(QEvent* event)
{
    if (event->type() != VisibilityChangedQEvent::GetType())
        return QObject::event(event);
    // From a told count of 1, a hide and a show go 1, 0, 1: both posted events find 1 again and
    // stay silent. A single hide leaves 0, so OnHidden is called once.
    if (m_Listener != nullptr && m_VisibilityCount != m_ReportedCount)
    {
        m_ReportedCount = m_VisibilityCount;
        if (static_cast<VisibilityChangedQEvent*>(event)->IsVisible())
            m_Listener->OnShown(m_Owner);
        else
            m_Listener->OnHidden(m_Owner);
    }
    return true;
}
