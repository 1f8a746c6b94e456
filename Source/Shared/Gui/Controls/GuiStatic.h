// GuiStatic: a static-text control over a QLabel. Its text is the window's text
// (GuiWindow::GetText, SetText). A label made in code wraps its words and shows its
// text as plain text, never as rich text.
#pragma once

#include "Gui/Controls/GuiControlWindow.h"

class QLabel;

class GuiStatic : public GuiControlWindow
{
public:
    // Alignment codes; any other value aligns left.
    enum
    {
        ALIGN_LEFT = 0,
        ALIGN_RIGHT = 1,
        ALIGN_CENTER = 2,
    };

    GuiStatic(GuiWindow* parent, int id);
    GuiStatic(GuiWindow* parent, const GuiWidgetHandle& widget, int id);
    // A new label in the parent's widget; its Qt parent deletes it.
    GuiStatic(GuiWindow* parent, int id, const Kel::String& text, int x, int y, int width, int height, int alignment);

    // Null without widget or for a widget of another class.
    QLabel* GetQLabel();
    // Horizontal only; nothing when the widget is no label.
    void SetAlignment(int alignment);
};
