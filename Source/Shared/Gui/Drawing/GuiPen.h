// GuiPen: the stroke value handed to drawing surfaces. A cheap handle on a shared body
// (GuiPenData): copies share the body and its one QPen. Pens for a description are
// best taken from a GuiPenCache. GUI thread only.
#pragma once

#include "Gui/Drawing/GuiColor.h"
#include "Gui/Drawing/GuiPenData.h"
#include "Gui/Drawing/GuiSharedBody.h"

class GuiPen
{
public:
    // The default body: opaque black, width 1. It counts as null, so shape operations
    // that test for a null pen skip it, while path operations stroke with it.
    GuiPen();
    // A new body; width in logical units; a hairline is one device pixel at any scale.
    GuiPen(GuiColor color, float width, bool hairline);
    // Width 1, not hairline.
    explicit GuiPen(GuiColor color);

    // The same body, not equal fields.
    bool operator==(const GuiPen& other) const { return m_Data.Get() == other.m_Data.Get(); }
    bool operator!=(const GuiPen& other) const { return !(*this == other); }

    GuiColor GetColor() const { return m_Data->GetColor(); }
    float GetWidth() const { return m_Data->GetWidth(); }
    bool IsHairline() const { return m_Data->IsHairline(); }
    // The default body, or a transparent colour: such a pen draws nothing.
    bool IsNull() const;

    // The body's QPen, or null when it has no handle.
    QPen* GetQPen() const;
    // The body's handle, built first when missing.
    const GuiPenHandle& GetHandle() const;
    // The shared body.
    const GuiPenData* GetData() const { return m_Data.Get(); }

private:
    TGuiSharedRef<GuiPenData> m_Data;
};
