// GuiBitmapDataArray: a bitmap's pixels as framework colours (one packed 0xAARRGGBB per
// pixel, laid out as a row of a 32-bit QImage), m_Width to a row, rows running from the
// bottom of the picture to its top. Bitmaps made from an array share it through a plain
// count: each bitmap adds 1, and the array is deleted when the last one lets go. GUI
// thread only.
#pragma once

#include "Gui/Drawing/GuiColor.h"

#include <cstdint>
#include <vector>

using GuiColorArray = std::vector<GuiColor>;

class GuiBitmapDataArray : public GuiColorArray
{
public:
    // Count 0: no bitmap shares it yet.
    explicit GuiBitmapDataArray(int width = 0);
    GuiBitmapDataArray(const GuiColorArray& colours, int width);
    virtual ~GuiBitmapDataArray();

    int GetWidth() const { return m_Width; }
    // Whole rows only: the element count divided by the width; 0 for a width of 0 or less.
    int64_t GetRowCount() const;
    int GetRefCount() const { return m_RefCount; }

    // For the bitmaps that share the array.
    void AddRef() { ++m_RefCount; }
    // Subtracts 1 and deletes the array when the count drops from 1 to 0.
    void Release();

private:
    int m_Width;
    int m_RefCount;
};

// For the receivers of GuiBitmap::GetDataArray: deletes an array that no bitmap shares
// (count 0) and leaves a shared one alone. Null is allowed.
void ReleaseDataArray(GuiBitmapDataArray* array);
