/*
 * Keeps a shadow's offsets beside a heap-allocated colour, which is duplicated on copying so that
 * no two descriptions share one.
 */
#include "Gui/Drawing/GuiShadowDesc.h"

GuiShadowDesc::GuiShadowDesc() : GuiShadowDesc(0, 0, GuiColor::GetTransparent())
{
}

GuiShadowDesc::GuiShadowDesc(int32_t offsetX, int32_t offsetY, GuiColor color) :
    m_OffsetX(offsetX),
    m_OffsetY(offsetY),
    m_Color(new GuiColor(color))
{
}

// Every constructor ends in the one that allocates m_Color, which is why GetColor can dereference
// it unchecked.
GuiShadowDesc::GuiShadowDesc(const GuiShadowDesc& other) :
    GuiShadowDesc(other.m_OffsetX, other.m_OffsetY, other.GetColor())
{
}

GuiShadowDesc& GuiShadowDesc::operator=(const GuiShadowDesc& other)
{
    m_OffsetX = other.m_OffsetX;
    m_OffsetY = other.m_OffsetY;
    m_Color.Reset(new GuiColor(other.GetColor()));
    return *this;
}
