// GuiOverlappedWindow: an application's main window: a managed window that makes its
// own top-level widget from a title, a position, a size and the framework's window
// style bits (WindowStyle.h), or loads a form, and owns that widget. Style
// WINDOW_MAIN makes a top-level QMainWindow (with WINDOW_CUSTOM_TITLE_BAR a
// MainWindowWithCustomTitleBar), WINDOW_MAIN_CHILD a QMainWindow inside the parent
// widget, anything else a QWidget with the converted window flags. Its widget never
// gets the rounded mask. GUI thread only.
#pragma once

#include "Gui/Windows/ManagedWindow.h"
#include "Utils/ResId.h"
#include "Utils/TOwnedPtr.h"

#include <cstdint>

class DiskObject;
class GuiStatusbar;
class QMenuBar;

class GuiOverlappedWindow : public ManagedWindow
{
public:
    // Without widget.
    GuiOverlappedWindow();
    // The form named by the resource id (its decimal id when it has no name), with the
    // parent window's widget as Qt parent; no widget when it cannot be loaded.
    GuiOverlappedWindow(const ResId& form, GuiWindow* parent);
    // A new widget, moved to (x, y) and, when both are 1 or more, sized so that its
    // frame is width by height.
    GuiOverlappedWindow(const Kel::String& title, const GuiWidgetHandle& parent, int x, int y, int width, int height,
                        unsigned style);
    GuiOverlappedWindow(const Kel::String& title, GuiWindow* parent, int x, int y, int width, int height,
                        unsigned style);
    ~GuiOverlappedWindow() override;

    void OnSize(int, int) override {}
    void Reserved89() override {}
    void Reserved91() override {}

    virtual void Reserved122() {}
    virtual void Reserved123() {}
    virtual int Reserved124() { return 0; }
    // Minimum, maximum and preferred sizes: none here (all 0).
    virtual void GetSizeHints(int& minWidth, int& minHeight, int& maxWidth, int& maxHeight, int& preferredWidth,
                              int& preferredHeight);
    virtual void Reserved126() {}
    virtual void Reserved127() {}
    virtual bool Reserved128() { return true; }
    virtual void Reserved129() {}
    virtual void Reserved130() {}
    virtual int Reserved131() { return 0; }
    virtual int Reserved132() { return 0; }
    virtual void Reserved133() {}

    // A value kept for the owner.
    int64_t GetUserValue() const { return m_UserValue; }
    void SetUserValue(int64_t value) { m_UserValue = value; }
    // Owned; setting another one deletes the one held before (the same one stays).
    GuiStatusbar* GetStatusbar() const { return m_Statusbar.Get(); }
    void SetStatusbar(GuiStatusbar* statusbar) { m_Statusbar.Reset(statusbar); }
    // The main window's menu bar (made by Qt on first request); null for other widgets.
    QMenuBar* GetMenuBar();
    // The title bar shows the object's path as the window's document.
    void SetWindowFilePath(const DiskObject& object);

private:
    void CreateWidget(const Kel::String& title, QWidget* parent, int x, int y, int width, int height, unsigned style);

    int64_t m_UserValue;
    TOwnedPtr<GuiStatusbar> m_Statusbar;
};
