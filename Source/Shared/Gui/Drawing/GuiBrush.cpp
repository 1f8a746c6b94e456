/*
 * Reads a brush's colour and QBrush through a reference-counted body: the shared default one, or a
 * new one for a given colour.
 */
#include "Gui/Drawing/GuiBrush.h"

GuiBrush::GuiBrush() : m_Data(TGuiSharedRef<GuiBrushData>::Share(GuiBrushData::GetDefault()))
{
}

GuiBrush::GuiBrush(GuiColor color) : m_Data(new GuiBrushData(color))
{
}

bool GuiBrush::IsNull() const
{
    return m_Data.Get() == GuiBrushData::GetDefault() || GetColor().IsTransparent();
}

QBrush* GuiBrush::GetQBrush() const
{
    GuiBrushHandle* handle = m_Data->GetHandle();
    return handle ? handle->GetQBrush() : nullptr;
}

GuiBrushHandle GuiBrush::GetHandle() const
{
    // A handle built here lands in the shared body, so copies of this brush see it too.
    if (!m_Data->GetHandle())
        m_Data->BuildHandle();
    return *m_Data->GetHandle();
}
