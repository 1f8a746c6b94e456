// MemorySurface: an off-screen picture with a GuiSurface that draws into it; the result
// can be copied, saved, measured or made into a bitmap. The factories here are how the
// rest of the system obtains memory surfaces; each returns a new object owned by the
// caller, or null when the picture cannot be made (a size below 1, or one Qt refuses).
// A new picture is not cleared: the caller fills it first.
#pragma once

#include "Gui/Drawing/BitmapExport.h"
#include "Gui/Drawing/GuiColor.h"
#include "Gui/Drawing/GuiRect.h"
#include "Utils/NonCopyable.h"

#include <cstdint>

class DiskObject;
class GuiBitmap;
class GuiSurface;

class MemorySurface : public NonCopyable
{
public:
    virtual ~MemorySurface();

    // The surface that draws into the picture, owned by the memory surface; null when
    // there is no picture.
    virtual GuiSurface* GetSurface() = 0;
    virtual const GuiSurface* GetConstSurface() const = 0;
    // A new bitmap holding a copy of the current pixels, owned by the caller (an empty
    // bitmap when there is no picture).
    virtual GuiBitmap* CreateBitmap() = 0;
    // (0, 0, width, height) of the picture; zeros without one.
    virtual GuiRect GetRect() const = 0;
    // Writes the picture with that resolution (dots per metre; 0 keeps the picture's own).
    // False when there is no picture or the export fails.
    virtual bool SaveWithResolution(const DiskObject& file, uint32_t dotsPerMetreX, uint32_t dotsPerMetreY,
                                    BitmapFileFormat format) = 0;
    // The rectangle holding every pixel that differs from the background (all four
    // channels), widened by one pixel at the top and left within the picture; (0, 0,
    // width, height) when every pixel is background, zeros without a picture.
    virtual void FindContentBounds(int& left, int& top, int& right, int& bottom, GuiColor background) const = 0;

    // A QPixmap, a one-bit QBitmap and a 32-bit ARGB QImage; the leading argument of the
    // second image factory is not used.
    static MemorySurface* CreatePixmapSurface(int width, int height);
    static MemorySurface* CreateBitmapSurface(int width, int height);
    static MemorySurface* CreateImageSurface(int width, int height);
    static MemorySurface* CreateImageSurface(uint64_t unused, int width, int height);

protected:
    MemorySurface() = default;
};
