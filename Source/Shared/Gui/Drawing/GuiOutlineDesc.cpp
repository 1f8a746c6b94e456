/*
 * Gives each outline a heap colour of its own; the default and copy constructors go through the
 * width-and-colour one, so GetColor has an object to read.
 */
#include "Gui/Drawing/GuiOutlineDesc.h"

GuiOutlineDesc::GuiOutlineDesc() : GuiOutlineDesc(0, GuiColor::GetTransparent())
{
}

GuiOutlineDesc::GuiOutlineDesc(int32_t width, GuiColor color) : m_Width(width), m_Color(new GuiColor(color))
{
}

GuiOutlineDesc::GuiOutlineDesc(const GuiOutlineDesc& other) : GuiOutlineDesc(other.m_Width, other.GetColor())
{
}

GuiOutlineDesc& GuiOutlineDesc::operator=(const GuiOutlineDesc& other)
{
    m_Width = other.m_Width;
    m_Color.Reset(new GuiColor(other.GetColor()));
    return *this;
}
