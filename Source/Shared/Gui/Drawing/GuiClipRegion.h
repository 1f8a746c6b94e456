// GuiClipRegion: what a drawing surface clips to: a rectangle in logical units
// (half-open, as GuiRect) with a shared QRegion of exactly that rectangle. An empty
// region stands for no clipping at all. GUI thread only.
#pragma once

#include "Gui/Drawing/ClipRegionData.h"
#include "Gui/Drawing/GuiRect.h"
#include "Gui/Drawing/GuiSharedBody.h"

#include <cstdint>

class GuiClipRegion
{
public:
    // The top and bottom of a column: far beyond any drawing, well inside int range.
    static constexpr int32_t kColumnTop = -536870912;
    static constexpr int32_t kColumnBottom = 536870911;

    // (0, 0, 0, 0) on the shared empty body.
    GuiClipRegion();
    GuiClipRegion(int32_t left, int32_t top, int32_t right, int32_t bottom);

    void GetRect(int& left, int& top, int& right, int& bottom) const;
    bool IsEmpty() const;
    // The region's bounding rectangle; the whole coordinate range for an empty region,
    // which clips nothing.
    GuiRect GetBounds() const;
    // Whether the region holds the whole rectangle; false for an empty rectangle.
    bool Contains(const GuiRect& rect) const;
    // The body's region, or null.
    const QRegion* GetQRegion() const;
    // The shared body.
    const ClipRegionData* GetData() const { return m_Data.Get(); }

    // A new region, owned by the caller, from left to right and from kColumnTop to
    // kColumnBottom.
    static GuiClipRegion* CreateColumn(int32_t left, int32_t right);

private:
    TGuiSharedRef<ClipRegionData> m_Data;
    int32_t m_Left;
    int32_t m_Right;
    int32_t m_Top;
    int32_t m_Bottom;
};
