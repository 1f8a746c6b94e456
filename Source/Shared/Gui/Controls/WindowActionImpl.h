// WindowActionImpl: the Qt side of a window action: its QAction (shared, deleted with
// the last reference) and the bridge that reports the action's triggers.
#pragma once

#include "Utils/TOwnedPtr.h"

#include <QAction>
#include <QObject>
#include <QSharedPointer>

class WindowAction;
class WindowActionManager;

// Calls the manager's callback when the action is triggered.
class WindowActionManagerCallbackQObject : public QObject
{
    Q_OBJECT

public:
    WindowActionManagerCallbackQObject(WindowAction* windowAction, QAction* action, WindowActionManager* manager);

public slots:
    void triggered();

private:
    WindowAction* m_WindowAction;
    QAction* m_Action;
    WindowActionManager* m_Manager;
};

class WindowActionImpl
{
public:
    explicit WindowActionImpl(QAction* action) : m_Action(action), m_Bridge(nullptr) {}
    // Disconnects and deletes the bridge, then releases the action.
    ~WindowActionImpl();

    QAction* GetAction() const { return m_Action.data(); }
    // Takes the bridge and connects the action's triggered signal to it.
    void SetBridge(WindowActionManagerCallbackQObject* bridge);

private:
    QSharedPointer<QAction> m_Action;
    TOwnedPtr<WindowActionManagerCallbackQObject> m_Bridge;
};
