/*
 * Pairs the four edges as given with a shared QRegion made from them. GetRect answers from the
 * stored edges, while the other queries ask the QRegion and must allow for a null one.
 */
#include "Gui/Drawing/GuiClipRegion.h"

#include <limits>

GuiClipRegion::GuiClipRegion() :
    m_Data(TGuiSharedRef<ClipRegionData>::Share(ClipRegionData::GetEmpty())),
    m_Left(0),
    m_Right(0),
    m_Top(0),
    m_Bottom(0)
{
}

GuiClipRegion::GuiClipRegion(int32_t left, int32_t top, int32_t right, int32_t bottom) :
    m_Data(new ClipRegionData(QRegion(ToQRect(GuiRect(left, top, right, bottom))))),
    m_Left(left),
    m_Right(right),
    m_Top(top),
    m_Bottom(bottom)
{
}

void GuiClipRegion::GetRect(int& left, int& top, int& right, int& bottom) const
{
    left = m_Left;
    top = m_Top;
    right = m_Right;
    bottom = m_Bottom;
}

const QRegion* GuiClipRegion::GetQRegion() const
{
    ClipRegionHandle* handle = m_Data->GetHandle();
    return handle ? handle->GetQRegion() : nullptr;
}

bool GuiClipRegion::IsEmpty() const
{
    const QRegion* region = GetQRegion();
    // A missing region is not an empty one: null answers false here.
    return region && region->isEmpty();
}

GuiRect GuiClipRegion::GetBounds() const
{
    const QRegion* region = GetQRegion();
    if (!region)
        return GuiRect();
    if (region->isEmpty())
        return GuiRect(std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::min(),
                       std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::max());
    return FromQRect(region->boundingRect());
}

bool GuiClipRegion::Contains(const GuiRect& rect) const
{
    const QRegion* region = GetQRegion();
    // Subtracting leaves the part that sticks out: 0 to 10 against a region ending at 8 leaves 8
    // to 10, so false. An empty region also gives false, although it clips nothing.
    const QRect qtRect = ToQRect(rect);
    // QRegion::contains answers whether the rectangle overlaps the region.
    return region && !qtRect.isEmpty() && QRegion(qtRect).subtracted(*region).isEmpty();
}

GuiClipRegion* GuiClipRegion::CreateColumn(int32_t left, int32_t right)
{
    // The column's height is 536870911 + 536870912 = 1073741823, which still fits a 32-bit int.
    return new GuiClipRegion(left, kColumnTop, right, kColumnBottom);
}
