// DockableWindow: a window whose content lives in a QDockWidget of the application's
// QMainWindow: docked at an edge, tabbed with other dock windows, or floating. It is
// shown, hidden, titled, moved and sized like any managed window: window questions go
// to the dock widget (through its wrapper), sizes of the content to the content. While
// docked, positions and the opacity asked for are kept until the window first floats,
// and dropped after that. Showing a tabbed window brings its tab to the front. The
// geometry can be saved and restored as Base64 text.
//
// The window is created hidden, docked in its area (floating when no area may hold
// it). The content (the window's own widget) and the dock widget are owned and go
// with the window. GUI thread only.
#pragma once

#include "Gui/Windows/DockableWindowFeatures.h"
#include "Gui/Windows/ManagedWindow.h"
#include "Utils/ResId.h"
#include "Utils/TOwnedPtr.h"

class DockableWindowCallback;
class PrivateDockableWindowWrapper;
class QDockWidget;

class DockableWindow : public ManagedWindow
{
public:
    // What was asked for while docked, applied at the first float.
    struct PendingFloaterAttributes
    {
        // The position is in screen coordinates.
        bool m_Global = false;
        bool m_HasPosition = false;
        GuiPoint m_Position;
        uint8_t m_Opacity = 255;
    };

    // A new, empty content widget named name + "_dock" in a dock widget titled and named
    // name, at (x, y), width x height. The parent (normally the main window) and the
    // listener (null allowed) are not owned; area codes as for the wrapper
    // (PrivateDockableWindowWrapper.h).
    DockableWindow(const Kel::String& name, GuiWindow* parent, DockableWindowCallback* listener, int x, int y,
                   int width, int height, int dockArea, int allowedAreas, bool nativeWindow);
    // The form as content, the dock widget titled with the title (null: the form's
    // window title) at the form's place and size. A missing form gives an empty dock
    // widget of 400 x 200 at (0, 0) without content.
    DockableWindow(const ResId& form, GuiWindow* parent, DockableWindowCallback* listener, int dockArea,
                   int allowedAreas, bool nativeWindow, const Kel::String* title);
    ~DockableWindow() override;

    virtual void GetDockPosition(int& x, int& y);
    virtual void GetDockGlobalPosition(int& x, int& y);
    virtual GuiRect GetDockFrameRect();
    virtual GuiRect GetDockWindowRect() { return GetDockFrameRect(); }
    // Floating: moves the dock widget; docked: kept for the first float.
    virtual void MoveDock(int x, int y);
    virtual void MoveDockGlobal(int x, int y);
    // The position as MoveDockGlobal (kept as not global while docked); the content's
    // size is fixed to width x height in both cases.
    virtual void SetDockGeometry(int x, int y, int width, int height);
    virtual void SetContentSize(int width, int height);
    virtual void SetContentFixedSize(int width, int height);
    virtual void SetContentSizeLimits(int minimumWidth, int maximumWidth, int minimumHeight, int maximumHeight);
    virtual bool AcceptsKeyboardFocus() { return false; }

    // The dock widget; null once it is gone.
    QDockWidget* GetDockWidget() const;
    bool IsFloating() const;
    void Dock();
    void Float();
    // Tabbed together with the other window in this one's main window.
    void TabifyWith(DockableWindow* other);
    // 1, 2, 3, 4, 8, 12 or 15; 0 for anything else, without main window or dock widget.
    int GetDockArea() const;
    // All true without dock widget.
    DockableWindowFeatures GetFeatures() const;
    // Movable always, closable and floatable as given; the area flags are not applied.
    void SetFeatures(const DockableWindowFeatures& features);
    // Base64 of the dock widget's geometry; empty without dock widget.
    Kel::String GetSavedGeometry() const;
    // Applied at once and again at the next Show; empty or unreadable text changes nothing.
    void SetSavedGeometry(const Kel::String& text);

    // From the bridge when the dock widget becomes floating: the kept position and
    // opacity (255 when none was asked for), once.
    void ApplyPendingFloaterAttributes();

    int GetFrameHeight() override;
    int GetFrameWidth() override;
    int GetHeight() override;
    int GetWidth() override;
    bool IsEnabled() override;
    void Enable(bool enable) override;
    bool IsActiveWindow() override;
    bool Reserved33() override;
    void Raise() override;
    bool IsVisible() override;
    void Show() override;
    void Hide() override;
    Kel::String GetText() override;
    void SetText(const Kel::String& text) override;
    void SetFocus() override;
    bool HasFocus() override;
    // Floating: the dock widget's; docked: kept for the first float.
    void SetOpacity(uint8_t opacity) override;
    int GetTitleBarHeight() override;
    int GetFrameBorderWidth() override;
    // The dock may close; the content stays as it is for the next show.
    bool OnClose() override { return true; }

private:
    // Floating: moves the dock widget; docked: keeps the position for the first float.
    void MoveOrKeep(int x, int y, bool global);
    void SetContent(QWidget* content);
    void ApplySavedGeometry();
    void BringTabToFront();

    TOwnedPtr<PendingFloaterAttributes> m_Pending;
    TOwnedPtr<PrivateDockableWindowWrapper> m_Wrapper;
    DockableWindowCallback* m_Listener;
    Kel::String m_SavedGeometry;
};
