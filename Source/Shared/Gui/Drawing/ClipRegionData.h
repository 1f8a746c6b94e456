// ClipRegionData: the shared body of clip regions, holding their QRegion.
#pragma once

#include "Gui/Drawing/ClipRegionHandle.h"
#include "Gui/Drawing/GuiSharedBody.h"
#include "Utils/TOwnedPtr.h"

class ClipRegionData : public TGuiSharedBody<ClipRegionData>
{
public:
    // A body of count 1 holding a copy of the region.
    explicit ClipRegionData(const QRegion& region);
    ~ClipRegionData();

    // The body of the empty region; made on first use and never freed.
    static ClipRegionData* GetEmpty();

    // The handle, or null when it has none.
    ClipRegionHandle* GetHandle() const { return m_Handle.Get(); }

private:
    ClipRegionData(const QRegion& region, bool permanent);

    TOwnedPtr<ClipRegionHandle> m_Handle;
};
