// BitmapEffect: one pixel operation applied to a private working copy of a bitmap just
// before it is drawn (the effect chain, BitmapEffectChain.h). Each effect names itself
// with a short key so that a whole list's result can be cached per bitmap. Table effects
// (BitmapMappableColourEffect) are composed into one set of per-channel tables and run in
// one pass.
//
// Effects are counted: one starts at count 0, each list holding it adds 1, and it is
// deleted when its count drops from 1 to 0. Immutable apart from the count. GUI thread
// only: plain counts.
#pragma once

#include "Gui/Drawing/GuiRect.h"
#include "Utils/KelString.h"
#include "Utils/NonCopyable.h"

#include <cstdint>

class GuiBitmap;

// 256-entry tables, one per byte of a 32-bit pixel in memory order (blue, green, red,
// alpha on this machine); the alpha table is carried along and never applied.
using ColourTable = uint8_t[256];

class BitmapEffect : public NonCopyable
{
public:
    virtual ~BitmapEffect();

    // Whether this effect's tables can join those composed so far (previous is the last
    // effect composed, or null when nothing is pending).
    virtual bool CanCombineWith(const BitmapEffect* previous) const;
    // Applies this effect's tables after those already in the four tables.
    virtual void ComposeColourTables(ColourTable& t0, ColourTable& t1, ColourTable& t2, ColourTable& t3) const;
    // Whether the tables are indexed by a pixel's luminance rather than by each channel.
    virtual bool UsesLuminance() const;
    // Changes the bitmap's pixels within the rectangle (bitmap pixels, both edges
    // included where an effect says so). The result is not used.
    virtual bool Apply(GuiBitmap& bitmap, const GuiRect& sourceRect) const;
    virtual Kel::String GetCacheKey() const = 0;
    virtual bool NeedsAlphaChannel() const;
    virtual bool FlipsHorizontally() const;
    virtual bool FlipsVertically() const;
    // False keeps every drawing with this effect out of the effect cache.
    virtual bool IsCacheable() const;

    void AddRef() { ++m_RefCount; }
    // Subtracts 1; deletes the effect when the count was 1.
    void Release();
    int GetRefCount() const { return m_RefCount; }

protected:
    BitmapEffect() = default;

private:
    int m_RefCount = 0;
};

// A caller's own pixel operation, run by a HookEffect.
class BitmapEffectHook
{
public:
    virtual ~BitmapEffectHook();
    virtual void ApplyToBitmap(GuiBitmap& bitmap, const GuiRect& sourceRect) = 0;
};
