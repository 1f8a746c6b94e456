// QtMemorySurface::CreateBitmap, beside the bitmaps it makes.
#include "Gui/Drawing/GuiBitmap.h"
#include "Gui/Drawing/QtMemorySurface.h"

GuiBitmap* QtMemorySurface::CreateBitmap()
{
    return new GuiBitmap(this);
}
