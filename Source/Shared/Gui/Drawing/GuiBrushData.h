// GuiBrushData: the shared body of brushes: the fill colour and the QBrush built from it.
#pragma once

#include "Gui/Drawing/GuiBrushHandle.h"
#include "Gui/Drawing/GuiColor.h"
#include "Gui/Drawing/GuiSharedBody.h"
#include "Utils/TOwnedPtr.h"

class GuiBrushData : public TGuiSharedBody<GuiBrushData>
{
public:
    // A body of count 1 with its QBrush built.
    explicit GuiBrushData(GuiColor color);
    ~GuiBrushData();

    // The transparent colour, so no fill; made on first use and never freed.
    static GuiBrushData* GetDefault();

    GuiColor GetColor() const { return m_Color; }
    // The handle, or null when it has none.
    GuiBrushHandle* GetHandle() const { return m_Handle.Get(); }
    // A solid QBrush of the colour (Qt::NoBrush for a transparent one) in a new handle
    // that replaces the old one.
    void BuildHandle();

private:
    GuiBrushData(GuiColor color, bool permanent);

    TOwnedPtr<GuiBrushHandle> m_Handle;
    GuiColor m_Color;
};
