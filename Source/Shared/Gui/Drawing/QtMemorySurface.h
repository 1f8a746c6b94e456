// QtMemorySurface: the memory surface on a Qt picture: a QPixmap (kind 0), a one-bit
// QBitmap (kind 1) or a QImage in Format_ARGB32 (kind 2), with a QtSurface whose painter
// stays active on the picture for the memory surface's whole life. Another kind, a size
// below 1 or a size Qt refuses gives no picture and no surface: GetSurface is null and
// the measurements are zeros.
#pragma once

#include "Gui/Drawing/MemorySurface.h"
#include "Utils/TOwnedPtr.h"

class QImage;
class QPixmap;

class QtMemorySurface : public MemorySurface
{
public:
    enum Kind
    {
        KIND_PIXMAP = 0,
        KIND_BITMAP = 1,
        KIND_IMAGE = 2,
    };

    QtMemorySurface(int width, int height, int kind);
    // The leading argument is not used.
    QtMemorySurface(uint64_t unused, int width, int height, int kind);
    // The surface goes first (its painter ends), then the picture.
    ~QtMemorySurface() override;

    GuiSurface* GetSurface() override;
    const GuiSurface* GetConstSurface() const override;
    GuiBitmap* CreateBitmap() override;
    GuiRect GetRect() const override;
    // On an image surface the resolution is set on its own image and stays set.
    bool SaveWithResolution(const DiskObject& file, uint32_t dotsPerMetreX, uint32_t dotsPerMetreY,
                            BitmapFileFormat format) override;
    void FindContentBounds(int& left, int& top, int& right, int& bottom, GuiColor background) const override;

    // The picture as it is, through the bitmap export.
    bool Save(const DiskObject& file, BitmapFileFormat format);

    int GetKind() const { return m_Kind; }
    // The picture of kinds 0 and 1, else null.
    QPixmap* GetPixmap() const { return m_Pixmap.Get(); }
    // The picture of kind 2, else null.
    QImage* GetImage() const { return m_Image.Get(); }

private:
    // The picture as an image; a null image without one.
    QImage ToImage() const;

    int32_t m_Kind;
    TOwnedPtr<QPixmap> m_Pixmap;
    TOwnedPtr<QImage> m_Image;
    TOwnedPtr<GuiSurface> m_Surface;
};
