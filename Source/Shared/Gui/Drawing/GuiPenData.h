// GuiPenData: the shared body of pens: the description (colour, width, hairline) and
// the QPen built from it once.
#pragma once

#include "Gui/Drawing/GuiColor.h"
#include "Gui/Drawing/GuiPenHandle.h"
#include "Gui/Drawing/GuiSharedBody.h"
#include "Utils/TOwnedPtr.h"

class GuiPenData : public TGuiSharedBody<GuiPenData>
{
public:
    // A body of count 1 with its QPen built.
    GuiPenData(GuiColor color, float width, bool hairline);
    ~GuiPenData();

    // Opaque black, width 1, not hairline; made on first use and never freed.
    static GuiPenData* GetDefault();

    GuiColor GetColor() const { return m_Color; }
    float GetWidth() const { return m_Width; }
    bool IsHairline() const { return m_Hairline; }

    // The handle, or null when it has none.
    GuiPenHandle* GetHandle() const { return m_Handle.Get(); }
    // Builds the QPen of the description into a new handle that replaces the old one:
    // solid, flat caps, bevel joins; width 0 (Qt's one-pixel pen) for a hairline; for
    // the transparent colour no pen (Qt::NoPen) of opaque black.
    void BuildHandle();

private:
    GuiPenData(GuiColor color, float width, bool hairline, bool permanent);

    TOwnedPtr<GuiPenHandle> m_Handle;
    GuiColor m_Color;
    float m_Width;
    bool m_Hairline;
};
