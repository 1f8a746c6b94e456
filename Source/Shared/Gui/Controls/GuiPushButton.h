// GuiPushButton: a push-button control over a QPushButton. Its clicks reach the owning
// window as commands with the button's id (the window's command bridges). With drag
// data set, dragging the button with the left button held starts a drag of that data
// (copy or move) once the pointer is further from the press than Qt's drag distance.
#pragma once

#include "Gui/Controls/GuiControlWindow.h"
#include "Gui/Windows/GuiDropData.h"
#include "Utils/ResId.h"

class QPushButton;

class GuiPushButton : public GuiControlWindow
{
public:
    GuiPushButton(GuiWindow* parent, const ControlId& id);
    GuiPushButton(GuiWindow* parent, const GuiWidgetHandle& widget, const ControlId& id);
    // New buttons in the parent's widget, owned, auto-default on; the first takes its
    // height from the button's size hint.
    GuiPushButton(GuiWindow* parent, const ControlId& id, const Kel::String& text, int x, int y, int width,
                  bool isDefault);
    GuiPushButton(GuiWindow* parent, const ControlId& id, const Kel::String& text, int x, int y, int width, int height,
                  bool isDefault);

    // Null without widget or for a widget of another class.
    QPushButton* GetQPushButton();
    void SetDefault(bool isDefault);
    // The bitmap ":/bitmaps/<name>" as the button's icon, at its own size; one that
    // cannot be loaded leaves an empty icon of 0 by 0.
    void SetBitmap(const ResId& bitmap);
    // Null: no drag.
    void SetDragData(const GuiDropDataPtr& data) { m_DragData = data; }

    void OnMouseDown(int button, HotKeyCode modifiers, int x, int y) override;
    void OnMouseMove(int buttons, HotKeyCode modifiers, int x, int y) override;

private:
    void SetUp(const Kel::String& text, bool isDefault);

    GuiDropDataPtr m_DragData;
    int m_PressX;
    int m_PressY;
};
