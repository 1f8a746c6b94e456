// PrivateDockableWindowWrapper: the window that stands for a DockableWindow's dock
// widget (a MyQDockWidget in the parent window's widget, which it owns). It docks the
// widget in its area of a main window, places it and owns the signal bridge; its close
// and key events go on to the owning DockableWindow. GUI thread only.
#pragma once

#include "Gui/Windows/ManagedWindow.h"
#include "Utils/TOwnedPtr.h"

class DockableWindow;
class DockableWindowCallback;
class DockableWindowCallbackQObject;
class QDockWidget;

class PrivateDockableWindowWrapper : public ManagedWindow
{
public:
    // dockArea and allowedAreas: Qt's area codes (0 none, 1 left, 2 right, 4 top,
    // 8 bottom, 3, 12 and 15 their combinations); an unknown code means left. Allowed
    // areas 0 make the dock widget float. Only a QMainWindow parent docks it.
    PrivateDockableWindowWrapper(const Kel::String& title, DockableWindow* owner, GuiWindow* parent, int x, int y,
                                 int width, int height, int dockArea, int allowedAreas,
                                 DockableWindowCallback* listener, bool nativeWindow);
    // The bridge first, then the dock widget, which does not outlive its window.
    ~PrivateDockableWindowWrapper() override;

    // Null once the dock widget is gone.
    QDockWidget* GetDockWidget() const;

    bool OnClose() override;
    bool OnKeyDown(HotKeyCode key, int repeatCount, IKeyboardEventReceiver* receiver, bool autoRepeat) override;
    bool OnKeyUp(HotKeyCode key, IKeyboardEventReceiver* receiver, bool autoRepeat) override;

    // Whether the code is one of Qt's area codes that the dock widget takes.
    static bool IsKnownAreaCode(int code);

private:
    DockableWindow* m_Owner;
    TOwnedPtr<DockableWindowCallbackQObject> m_Bridge;
};
