// ClipRegionHandle: the QRegion of a clip-region body, on the heap, owned by the handle.
#pragma once

#include "Gui/Drawing/QtObjectHandle.h"

#include <QRegion>

class ClipRegionHandle : public TQtObjectHandle<QRegion>
{
public:
    using TQtObjectHandle<QRegion>::TQtObjectHandle;
    QRegion* GetQRegion() const { return Get(); }
};
