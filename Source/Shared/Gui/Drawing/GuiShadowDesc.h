// GuiShadowDesc: the drop shadow of GuiSurface::FillRoundedShape. Offsets in logical
// units (the vertical one is not mirrored). A shadow of the transparent colour is empty,
// which means no shadow, as a null pointer does.
#pragma once

#include "Gui/Drawing/GuiColor.h"
#include "Utils/TOwnedPtr.h"

#include <cstdint>

class GuiShadowDesc
{
public:
    // No offset, transparent: empty.
    GuiShadowDesc();
    GuiShadowDesc(int32_t offsetX, int32_t offsetY, GuiColor color);
    GuiShadowDesc(const GuiShadowDesc& other);
    // Safe on itself: the new colour is made before the old one goes.
    GuiShadowDesc& operator=(const GuiShadowDesc& other);

    int32_t GetOffsetX() const { return m_OffsetX; }
    int32_t GetOffsetY() const { return m_OffsetY; }
    GuiColor GetColor() const { return *m_Color.Get(); }
    bool IsEmpty() const { return GetColor().IsTransparent(); }

private:
    int32_t m_OffsetX;
    int32_t m_OffsetY;
    TOwnedPtr<GuiColor> m_Color;
};
