/*
 * Keeps pens as references to a body; GetHandle builds a missing handle, while GetQPen only
 * reports null.
 */
#include "Gui/Drawing/GuiPen.h"

namespace {
const float kDefaultWidth = 1.0f;
} // namespace

GuiPen::GuiPen() : m_Data(TGuiSharedRef<GuiPenData>::Share(GuiPenData::GetDefault()))
{
}

GuiPen::GuiPen(GuiColor color, float width, bool hairline) : m_Data(new GuiPenData(color, width, hairline))
{
}

GuiPen::GuiPen(GuiColor color) : GuiPen(color, kDefaultWidth, false)
{
}

bool GuiPen::IsNull() const
{
    // The default body is recognised by its address, so a separately made opaque black pen of
    // width 1 is not null.
    return m_Data.Get() == GuiPenData::GetDefault() || GetColor().IsTransparent();
}

QPen* GuiPen::GetQPen() const
{
    GuiPenHandle* handle = m_Data->GetHandle();
    return handle ? handle->GetQPen() : nullptr;
}

const GuiPenHandle& GuiPen::GetHandle() const
{
    if (!m_Data->GetHandle())
        m_Data->BuildHandle();
    return *m_Data->GetHandle();
}
