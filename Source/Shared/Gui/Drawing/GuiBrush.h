// GuiBrush: the fill value handed to drawing surfaces. A cheap handle on a shared body
// (GuiBrushData): copies share the body and its one QBrush. GUI thread only.
#pragma once

#include "Gui/Drawing/GuiBrushData.h"
#include "Gui/Drawing/GuiColor.h"
#include "Gui/Drawing/GuiSharedBody.h"

class GuiBrush
{
public:
    // The default body: the transparent colour, no fill.
    GuiBrush();
    // A new body.
    explicit GuiBrush(GuiColor color);

    // The same body, not equal fields.
    bool operator==(const GuiBrush& other) const { return m_Data.Get() == other.m_Data.Get(); }
    bool operator!=(const GuiBrush& other) const { return !(*this == other); }

    GuiColor GetColor() const { return m_Data->GetColor(); }
    // The default body, or a transparent colour: such a brush fills nothing.
    bool IsNull() const;

    // The body's QBrush, or null when it has no handle.
    QBrush* GetQBrush() const;
    // A copy of the body's handle, built first when missing.
    GuiBrushHandle GetHandle() const;
    // The shared body.
    const GuiBrushData* GetData() const { return m_Data.Get(); }

private:
    TGuiSharedRef<GuiBrushData> m_Data;
};
