// ToolTipCallback: what the event filter asks of a window on each tool-tip event.
#pragma once

#include "Gui/Drawing/GuiRect.h"
#include "Utils/KelString.h"

class ToolTipCallback
{
public:
    // Tool-tip modes.
    enum
    {
        TOOLTIP_NONE = 0,
        // The widget's own tool-tip text, shown by Qt.
        TOOLTIP_STATIC = 1,
        // Text asked from GetToolTipText for each point.
        TOOLTIP_DYNAMIC = 2,
    };

    virtual ~ToolTipCallback() {}
    // The text for a point in widget coordinates; empty hides the tool tip.
    virtual Kel::String GetToolTipText(const GuiPoint& point) = 0;
    virtual int GetToolTipMode() = 0;
};
