// GuiBrushHandle: the QBrush of a brush body, on the heap, owned by the handle.
#pragma once

#include "Gui/Drawing/QtObjectHandle.h"

#include <QBrush>

class GuiBrushHandle : public TQtObjectHandle<QBrush>
{
public:
    using TQtObjectHandle<QBrush>::TQtObjectHandle;
    QBrush* GetQBrush() const { return Get(); }
};
