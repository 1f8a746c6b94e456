// QtMemorySurface::CreateBitmap: made by the bitmap layer; until it exists no bitmap
// can be made and the answer is null.
#include "Gui/Drawing/QtMemorySurface.h"

GuiBitmap* QtMemorySurface::CreateBitmap()
{
    return nullptr;
}
