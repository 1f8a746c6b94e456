// PerformQActionEvent: the posted event that performs a chosen menu item once Qt has
// finished with the menu. Its type is registered with Qt once per process.
#pragma once

#include <QAction>
#include <QEvent>
#include <QPointer>

QEvent::Type GetPerformQActionEventType();

class PerformQActionEvent : public QEvent
{
public:
    explicit PerformQActionEvent(QAction* action) : QEvent(GetPerformQActionEventType()), m_Action(action) {}

    // Null once the action was deleted.
    QAction* GetAction() const { return m_Action.data(); }

private:
    QPointer<QAction> m_Action;
};
