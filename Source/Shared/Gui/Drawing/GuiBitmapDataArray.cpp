/*
 * Keeps a bitmap's colours with their row width and a plain share count, and deletes itself when
 * Release brings that count to 0.
 */
#include "Gui/Drawing/GuiBitmapDataArray.h"

GuiBitmapDataArray::GuiBitmapDataArray(int width) : m_Width(width), m_RefCount(0)
{
}

GuiBitmapDataArray::GuiBitmapDataArray(const GuiColorArray& colours, int width) :
    GuiColorArray(colours),
    m_Width(width),
    m_RefCount(0)
{
}

GuiBitmapDataArray::~GuiBitmapDataArray() = default;

int64_t GuiBitmapDataArray::GetRowCount() const
{
    // 10 elements at width 4 give 2 rows.
    return m_Width > 0 ? static_cast<int64_t>(size() / static_cast<size_t>(m_Width)) : 0;
}

void GuiBitmapDataArray::Release()
{
    // The array must come from new.
    if (--m_RefCount == 0)
        delete this;
}

void ReleaseDataArray(GuiBitmapDataArray* array)
{
    if (array && array->GetRefCount() == 0)
        delete array;
}
