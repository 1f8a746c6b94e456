// WindowQAction: the QAction of a window action, pointing back at it. A window
// action's QAction also carries the property "ConnectedToWindowActionManager", which
// tells pop-up menus to leave it undeleted.
#pragma once

#include <QAction>

class WindowAction;

class WindowQAction : public QAction
{
    Q_OBJECT

public:
    // No Qt parent: the window action holds it.
    WindowQAction(const QString& text, WindowAction* windowAction);

    WindowAction* GetWindowAction() const { return m_WindowAction; }

private:
    WindowAction* m_WindowAction;
};

// The window action of a WindowQAction; null for any other object (and null).
WindowAction* GetWindowActionOfQAction(QObject* object);
// Whether the object carries the window-action mark.
bool IsConnectedToWindowActionManager(const QObject* object);
// The name of that mark.
extern const char* const kConnectedToWindowActionManager;
