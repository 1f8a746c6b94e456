// EmbeddableDialog: a dialog whose form is not a window of its own but lies inside
// another window, the host: as the central widget of a main window, or in the host
// widget's layout (a host without layout gets a vertical one without margins or
// spacing, and the embedded form 12-pixel margins). It is the base of property-sheet
// pages and of the property-sheet window. Its commands go on to its parent window.
//
// The form is built once (a second show or EmbedIn does nothing, whatever the host),
// becomes a plain child widget with the host's style sheet, and lives as a child of
// the host widget: the window does not own it. When the dialog goes while its host
// widget lives, the form is hidden, taken out of the host's layout and deleted when
// control returns to the event loop (it may be inside one of its own events), rather
// than left behind as a hidden window without parent. GUI thread only.
#pragma once

#include "Gui/Windows/GuiDialog.h"

class QRect;

class EmbeddableDialog : public GuiDialog
{
public:
    // x and y: the form's place inside the host's contents rectangle.
    EmbeddableDialog(int resourceId, GuiWindow* parent, int x, int y);
    EmbeddableDialog(const ResId& resId, GuiWindow* parent, int x, int y);
    // No parent, offsets 0.
    explicit EmbeddableDialog(const ResId& resId);
    ~EmbeddableDialog() override;

    // To the parent window's DispatchCommand when that is an EventWindow; else dropped.
    void OnCommand(const ControlId& id) override;
    // Builds the form inside the host once (see the top of this file).
    void ShowModeless() override;

    // The widget's size; before the form exists, the form's size hint.
    virtual void GetPreferredSize(int& width, int& height);
    // False leaves the widget where the form put it, outside the host's layout.
    virtual bool EmbedsInParent() { return true; }

    // Sets the host, then ShowModeless.
    void EmbedIn(GuiWindow* host);
    // Null until EmbedIn.
    GuiWindow* GetHost() const { return m_Host; }
    // The host widget's contents rectangle (the host being GetParentWindow while none is
    // set); false without host or host widget.
    bool GetHostContentsRect(QRect& rect);
    // To (x, y) shifted by the host's contents rectangle's top-left, when there is one.
    void MoveInHost(int x, int y);
    // The same shift, then GuiWindowPositioner::SetFrameRect.
    void SetGeometryInHost(int x, int y, int width, int height);

private:
    GuiWindow* GetEffectiveHost();
    void PlaceInHost(QWidget* widget, QWidget* hostWidget);

    GuiWindow* m_Host;
    int m_X;
    int m_Y;
};
