// GuiPenDesc: what makes two pens the same in a GuiPenCache.
#pragma once

#include "Gui/Drawing/GuiColor.h"

struct GuiPenDesc
{
    GuiPenDesc(GuiColor color, float width, bool hairline = false) :
        m_Color(color),
        m_Width(width),
        m_Hairline(hairline)
    {
    }

    // By colour (unsigned), then width, then hairline (false first). A width that is not
    // a number sorts after every number and equals another such width, so the order
    // stays strict and weak for the cache's map.
    bool operator<(const GuiPenDesc& other) const;

    GuiColor m_Color;
    float m_Width;
    bool m_Hairline;
};
