// GuiPopupWindow: a tool or pop-up window, usually over a parent window: a managed
// window that makes its own widget (a window whatever its parent) from a title, a
// position, a size and the framework's window style bits (WindowStyle.h), and owns it.
// GUI thread only.
#pragma once

#include "Gui/Windows/ManagedWindow.h"

class GuiPopupWindow : public ManagedWindow
{
public:
    // A plain parentless top-level widget.
    GuiPopupWindow();
    // A parentless window that does not quit the application when it closes; moved
    // and sized only when width and height are both above 0.
    GuiPopupWindow(const Kel::String& title, int x, int y, int width, int height, unsigned style);
    // A window over the parent's widget (a QMainWindow with WINDOW_MAIN), always moved
    // to (x, y); sized when width and height are both 1 or more.
    GuiPopupWindow(const Kel::String& title, GuiWindow* parent, int x, int y, int width, int height, unsigned style);

    // Keeps the window above the others; a shown window stays shown.
    virtual void KeepOnTop();

private:
    void Attach(QWidget* widget, const Kel::String& title, unsigned style);
};
