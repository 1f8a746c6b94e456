/*
 * Ties a QAction to its window action in two independent ways: a checked cast that leads back to
 * the window action, and a dynamic property that can be tested on a plain QObject.
 */
#include "Gui/Controls/WindowQAction.h"

const char* const kConnectedToWindowActionManager = "ConnectedToWindowActionManager";

WindowQAction::WindowQAction(const QString& text, WindowAction* windowAction) :
    QAction(text, nullptr),
    m_WindowAction(windowAction)
{
}

WindowAction* GetWindowActionOfQAction(QObject* object)
{
    WindowQAction* action = qobject_cast<WindowQAction*>(object);
    return action ? action->GetWindowAction() : nullptr;
}

bool IsConnectedToWindowActionManager(const QObject* object)
{
    return object && object->property(kConnectedToWindowActionManager).toBool();
}
