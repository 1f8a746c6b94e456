/*
 * Fixes the colour at construction and builds the QBrush at once, so a body has its handle from
 * the start; the private constructor lets the default body be marked permanent.
 */
#include "Gui/Drawing/GuiBrushData.h"

GuiBrushData::GuiBrushData(GuiColor color) : GuiBrushData(color, false)
{
}

GuiBrushData::GuiBrushData(GuiColor color, bool permanent) : TGuiSharedBody<GuiBrushData>(permanent), m_Color(color)
{
    BuildHandle();
}

GuiBrushData::~GuiBrushData() = default;

GuiBrushData* GuiBrushData::GetDefault()
{
    static GuiBrushData* const body = new GuiBrushData(GuiColor::GetTransparent(), true);
    return body;
}

void GuiBrushData::BuildHandle()
{
    const Qt::BrushStyle style = m_Color.IsTransparent() ? Qt::NoBrush : Qt::SolidPattern;
    m_Handle.Reset(new GuiBrushHandle(QBrush(ToQColor(m_Color), style)));
}
