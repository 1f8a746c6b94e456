// GuiBitmap: the drawing layer's picture value, drawn by surfaces, changed by bitmap
// effects and saved to files. A raster bitmap holds a QImage (possibly made from an
// array of framework colours); a picture bitmap holds a QPicture (recorded drawing, for
// example an SVG drawing) and makes a raster image of it the first time pixels are
// needed, keeping both from then on.
//
// A bitmap without implementation part (made from a load that gave nothing usable, or
// from a null part) is empty: sizes 0, not valid, no image, no picture, nothing drawn.
// Copies share pixels through Qt's implicit sharing and the counted data array, never the
// effect cache. Sizes are pixels. GUI thread only.
#pragma once

#include "Gui/Drawing/BitmapExport.h"
#include "Gui/Drawing/GuiBitmapDataArray.h"
#include "Gui/Drawing/GuiRect.h"
#include "Utils/KelString.h"
#include "Utils/TOwnedPtr.h"

class DiskObject;
class GuiBitmapImp;
class LoadedBitmap;
class MemorySurface;
class QImage;
class QPicture;
class ResId;
namespace Kel {
class StringList;
}

class GuiBitmap
{
public:
    // The program's Qt resource ":/bitmaps/" + the id's name (its decimal id when it has
    // none). A missing or unreadable resource gives a 100 x 100 transparent placeholder.
    explicit GuiBitmap(const ResId& id);
    // The file's image; a missing, unreadable, corrupt or implausibly large one gives an
    // invalid bitmap. 8-bit images (indexed or grey) are held as 32-bit ARGB; other
    // depths stay as loaded.
    explicit GuiBitmap(const DiskObject& file);
    // Shares the array (its count goes up by 1); the image is an opaque copy with the
    // array's first row at the bottom. A width of 0 or less gives an empty image; a last
    // row the elements do not fill is left out. Null gives an empty bitmap.
    explicit GuiBitmap(GuiBitmapDataArray* array);
    // As above, from a new array holding a copy of the colours.
    GuiBitmap(const GuiColorArray& colours, int width);
    // A copy of the pixels of a Qt memory surface: pixmap kinds as 32-bit ARGB, the image
    // kind in its own format. Any other surface, or none, gives an empty raster bitmap.
    explicit GuiBitmap(MemorySurface* surface);
    // Takes the part over; null gives an empty bitmap.
    explicit GuiBitmap(GuiBitmapImp* imp);
    // The result of an asynchronous load: an SVG drawing's picture is taken out of the
    // load; a raster file is read from its path; anything else gives an empty bitmap.
    explicit GuiBitmap(LoadedBitmap& loaded);
    GuiBitmap(const GuiBitmap& other);
    // Copies the other's part; assigning the bitmap itself or an empty one changes nothing.
    GuiBitmap& operator=(const GuiBitmap& other);
    ~GuiBitmap();

    // New heap bitmaps for the effect chain, owned by the caller; never null, possibly
    // empty. A picture is drawn afresh at (width, height), turned by angle degrees
    // (clockwise on the screen) on a canvas holding the turned rectangle, with anything
    // outside the source part cleared; a raster image's source part is scaled to
    // (width, height) (nearest pixel), the angle unused. An empty or inverted source
    // part, a size below 1 or a canvas Qt cannot allocate gives an empty bitmap.
    static GuiBitmap* CreateTransformedCopy(const GuiBitmap& source, const GuiRect& sourceRect, int width, int height,
                                            bool needsAlpha, double angle);
    // A copy that is sure to have an alpha channel (a picture stays a picture).
    static GuiBitmap* CreateWithAlpha(const GuiBitmap& source);

    bool IsPicture() const;
    // A picture bitmap with a picture, or a raster bitmap with a non-null image.
    bool IsValid() const;
    int GetWidth() const;
    int GetHeight() const;
    // The image's size, else the picture's; zeros for neither.
    void GetSize(int& width, int& height) const;
    // The picture's physical resolution, else the image's; 3 for neither.
    double GetDotsPerMmX() const;
    double GetDotsPerMmY() const;
    // Raster bitmaps with an image only.
    void SetDotsPerMmX(double dotsPerMm);
    void SetDotsPerMmY(double dotsPerMm);
    // The raster image, made from the picture first when needed (it stays with the
    // bitmap); null when there is nothing. Owned by the bitmap.
    QImage* GetQImage() const;
    // The picture of a picture bitmap (owned by the bitmap), else null.
    QPicture* GetPicture() const;
    // The data array the bitmap was made from, as it is and shared (the flip and row are
    // not applied); otherwise a new array of the image composited over white, whole or
    // the one row asked for (-1 for all), flipped top to bottom on request, count 0.
    // Null without an image, for an empty image or for a row outside it. Give the result
    // to ReleaseDataArray when done with it.
    GuiBitmapDataArray* GetDataArray(bool flipVertically, int row) const;
    // Replaces the image, when there is one, by its premultiplied 32-bit ARGB conversion.
    void ConvertToPremultiplied();
    // Writes the image (made from the picture first), scaled to width x height unless
    // either is below 1. False when there is no image or the export fails.
    bool Save(const DiskObject& file, BitmapFileFormat format, int width, int height) const;

    // The implementation part, or null for an empty bitmap.
    GuiBitmapImp* GetImp() const { return m_Imp.Get(); }

    // Reads only the file's header: false when Qt cannot tell the size.
    static bool GetImageFileSize(const Kel::String& path, int& width, int& height);
    // The format names Qt can read and write, in Qt's order.
    static Kel::StringList GetReadableImageFormats();
    static Kel::StringList GetWritableImageFormats();

private:
    TOwnedPtr<GuiBitmapImp> m_Imp;
};
