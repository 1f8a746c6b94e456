/*
 * Wraps a heap copy of a QRegion in a reference-counted body, and keeps one permanent body for the
 * empty region.
 */
#include "Gui/Drawing/ClipRegionData.h"

ClipRegionData::ClipRegionData(const QRegion& region) : ClipRegionData(region, false)
{
}

ClipRegionData::ClipRegionData(const QRegion& region, bool permanent) :
    TGuiSharedBody<ClipRegionData>(permanent),
    m_Handle(new ClipRegionHandle(region))
{
}

ClipRegionData::~ClipRegionData() = default;

ClipRegionData* ClipRegionData::GetEmpty()
{
    static ClipRegionData* const body = new ClipRegionData(QRegion(), true);
    return body;
}
