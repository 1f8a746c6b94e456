// GuiOutlineDesc: the outline of GuiSurface::FillRoundedShape: a pen width in logical
// units and a colour. A width of 0 or less, or the transparent colour, makes it empty,
// which means no outline, as a null pointer does.
#pragma once

#include "Gui/Drawing/GuiColor.h"
#include "Utils/TOwnedPtr.h"

#include <cstdint>

class GuiOutlineDesc
{
public:
    // Width 0, transparent: empty.
    GuiOutlineDesc();
    GuiOutlineDesc(int32_t width, GuiColor color);
    GuiOutlineDesc(const GuiOutlineDesc& other);
    // Safe on itself: the new colour is made before the old one goes.
    GuiOutlineDesc& operator=(const GuiOutlineDesc& other);

    int32_t GetWidth() const { return m_Width; }
    GuiColor GetColor() const { return *m_Color.Get(); }
    bool IsEmpty() const { return m_Width <= 0 || GetColor().IsTransparent(); }

private:
    int32_t m_Width;
    TOwnedPtr<GuiColor> m_Color;
};
