// GuiBitmapImp: what a GuiBitmap holds: its raster image, its picture (picture bitmaps),
// the colour array it was made from (shared, counted) and its effect cache. It owns the
// image, the picture and the cache, and lets go of the array when destroyed. GUI thread
// only.
#pragma once

#include "Utils/TOwnedPtr.h"

#include <memory>

class BitmapEffectCache;
class GuiBitmapDataArray;
class QImage;
class QPicture;

class GuiBitmapImp
{
public:
    // A raster part without image: an empty bitmap's.
    GuiBitmapImp();
    // A raster part taking the image over (null allowed).
    explicit GuiBitmapImp(QImage* image);
    // A picture part taking the picture over (null allowed: a picture bitmap that is not
    // valid).
    explicit GuiBitmapImp(QPicture* picture);
    // Shares the other's array, else copies its image; copies its picture. Never its cache.
    GuiBitmapImp(const GuiBitmapImp& other);
    GuiBitmapImp& operator=(const GuiBitmapImp&) = delete;
    ~GuiBitmapImp();

    bool IsPicture() const { return m_IsPicture; }
    // The image as it is: no rasterising.
    QImage* PeekImage() const { return m_Image.Get(); }
    // The image, made from the picture first when there is none; null when there is neither.
    QImage* GetImage();
    // As GetImage, but the caller takes the image over and the part forgets it.
    std::unique_ptr<QImage> TakeQImage();
    // Replaces the image (null allowed).
    void SetImage(QImage* image);
    QPicture* GetPicture() const { return m_Picture.Get(); }
    GuiBitmapDataArray* GetDataArray() const { return m_DataArray; }
    // Makes the image an opaque, vertically mirrored copy of the array's whole rows and
    // shares the array.
    void SetDataArray(GuiBitmapDataArray* array);

    // Created on the first call; lives as long as the part.
    BitmapEffectCache& GetEffectCache();
    bool HasEffectCache() const { return m_EffectCache.Get() != nullptr; }

private:
    void ReleaseDataArray();

    GuiBitmapDataArray* m_DataArray;
    TOwnedPtr<QImage> m_Image;
    TOwnedPtr<QPicture> m_Picture;
    TOwnedPtr<BitmapEffectCache> m_EffectCache;
    bool m_IsPicture;
};
