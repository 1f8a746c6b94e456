// Widgets that controls made in code create for themselves: a child of the parent
// window's widget (parentless when it has none), moved to (x, y) and sized.
#pragma once

#include "Gui/Windows/GuiWidgetHandle.h"
#include "Gui/Windows/QtWidgetUtilities.h"

#include <QWidget>

class GuiWindow;

// A new T in the parent window's widget, placed; width or height below 0 keep Qt's.
template <typename T>
GuiWidgetHandle MakeControlWidget(GuiWindow* parent, int x, int y, int width, int height)
{
    T* widget = new T(GetQWidget(parent));
    widget->move(x, y);
    if (width >= 0 && height >= 0)
        widget->resize(width, height);
    return GuiWidgetHandle(widget);
}
