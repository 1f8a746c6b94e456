// BitmapEffectCache: the raster images that drawing a bitmap through effects (or a
// picture bitmap turned or scaled) produced, kept per bitmap so that the next drawing
// with the same effects, destination size, source part and angle draws the stored image
// at once. Callers that draw through the cache are owners, each with a limit on the
// entries it keeps; an owner over its limit loses its least recently used entries first.
// An entry found by another owner survives its first owner's eviction and then counts
// against the next. A list holding an effect that is not cacheable bypasses the cache.
// GUI thread only.
#pragma once

#include "Gui/Drawing/GuiRect.h"
#include "Utils/KelString.h"
#include "Utils/NonCopyable.h"

#include <QImage>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class BitmapEffectList;

// Whoever draws through the cache.
class IBitmapEffectCacheOwner
{
public:
    virtual ~IBitmapEffectCacheOwner();
    virtual Kel::String GetCacheOwnerId() const = 0;
    // How many entries the owner may be first owner of; 0 or less keeps only the newest.
    virtual int GetCacheLimit() const = 0;
};

// Rectangles: the source part of the bitmap in its pixels, the destination in device
// pixels (only its size counts). Angles in degrees.
class IBitmapEffectCache
{
public:
    virtual ~IBitmapEffectCache();
    // Keeps the image under the key of (effects, key source, destination, angle) and takes
    // it over (image becomes null); the stored source part is what a hit hands back. An
    // entry already under that key is replaced, whatever its owners. Without owner or
    // image, or for a list that is not cacheable, the caller keeps the image.
    virtual void Store(IBitmapEffectCacheOwner* owner, const BitmapEffectList* effects, std::unique_ptr<QImage>& image,
                       const GuiRect& keySourceRect, const GuiRect& storedSourceRect, double angle,
                       const GuiRect& destination) = 0;
    // The stored image (owned by the cache) or null. On a hit the source part becomes the
    // stored one and the owner joins the entry's owners.
    virtual QImage* Lookup(IBitmapEffectCacheOwner* owner, const BitmapEffectList* effects, GuiRect& sourceRect,
                           const GuiRect& destination, double angle) = 0;
};

struct BitmapEffectCacheEntry
{
    std::unique_ptr<QImage> m_Image;
    // The part of m_Image to draw.
    GuiRect m_SourceRect;
    // Stored only.
    double m_Angle = 0.0;
    // The first is the owner the entry counts against.
    std::vector<Kel::String> m_Owners;
    uint32_t m_LastUse = 0;
};

class BitmapEffectCache : public IBitmapEffectCache, public NonCopyable
{
public:
    BitmapEffectCache();
    ~BitmapEffectCache() override;

    void Store(IBitmapEffectCacheOwner* owner, const BitmapEffectList* effects, std::unique_ptr<QImage>& image,
               const GuiRect& keySourceRect, const GuiRect& storedSourceRect, double angle,
               const GuiRect& destination) override;
    QImage* Lookup(IBitmapEffectCacheOwner* owner, const BitmapEffectList* effects, GuiRect& sourceRect,
                   const GuiRect& destination, double angle) override;

    // For inspection: the entry under the key, or null; the number of entries; the clock.
    const BitmapEffectCacheEntry* FindEntry(const Kel::String& key) const;
    size_t GetEntryCount() const { return m_Entries.size(); }
    uint32_t GetUseCounter() const { return m_UseCounter; }

private:
    // Drops the owner's oldest entries until a new one keeps it within its limit.
    void Evict(const Kel::String& ownerId, int limit);

    std::map<Kel::String, BitmapEffectCacheEntry> m_Entries;
    // Advanced by every counting lookup; unsigned, so ages stay right when it wraps.
    uint32_t m_UseCounter;
};

// "<effect keys> DST:<w>x<h> SRC:<l>,<t>,<r>,<b> ANG:<angle>"; without a list the key
// starts at "DST:", with an empty one at " ". The angle has at most 4 decimals.
Kel::String BuildEffectCacheKey(const BitmapEffectList* effects, const GuiRect& sourceRect, const GuiRect& destination,
                                double angle);
