// GuiPenHandle: the QPen of a pen body, on the heap, owned by the handle.
#pragma once

#include "Gui/Drawing/QtObjectHandle.h"

#include <QPen>

class GuiPenHandle : public TQtObjectHandle<QPen>
{
public:
    using TQtObjectHandle<QPen>::TQtObjectHandle;
    QPen* GetQPen() const { return Get(); }
};
