// The bitmap effects. Each starts with count 0 (BitmapEffect.h). Pixel effects work on
// 32-bit images in their non-premultiplied form (the effect chain converts a
// premultiplied working copy first); an image of another depth, or none, is left as it
// is. Channel results are kept within 0-255.
//
// Where an effect takes a rectangle, its region runs from the left to the right column
// and from the top to the bottom row with both edges included, each limited to the image.
#pragma once

#include "Gui/Drawing/BitmapEffect.h"
#include "Gui/Drawing/GuiColor.h"
#include "Utils/TOwnedPtr.h"

// Makes the drawing code raster a picture bitmap (for the cache) and changes nothing.
class ForceRasterEffect : public BitmapEffect
{
public:
    bool Apply(GuiBitmap& bitmap, const GuiRect& sourceRect) const override;
    // "FR:".
    Kel::String GetCacheKey() const override;
};

// Runs a caller's hook; never cached, since the hook's result cannot be named.
class HookEffect : public BitmapEffect
{
public:
    // Takes the hook over (null allowed: the effect then does nothing).
    explicit HookEffect(BitmapEffectHook* hook);
    bool Apply(GuiBitmap& bitmap, const GuiRect& sourceRect) const override;
    // "*".
    Kel::String GetCacheKey() const override;
    bool IsCacheable() const override;

private:
    TOwnedPtr<BitmapEffectHook> m_Hook;
};

// Over the whole image, pixels of the key colour (compared as opaque) become fully
// transparent, keeping their colour bytes. A key colour below full alpha matches nothing.
class KeyTransparency : public BitmapEffect
{
public:
    explicit KeyTransparency(GuiColor keyColour);
    bool Apply(GuiBitmap& bitmap, const GuiRect& sourceRect) const override;
    // "KT:" and the packed colour as an unsigned decimal.
    Kel::String GetCacheKey() const override;
    bool NeedsAlphaChannel() const override;

private:
    GuiColor m_KeyColour;
};

// Multiplies the alpha of the region's pixels by the factor (truncated, within 0-255);
// a factor of exactly 1 changes nothing.
class AlphaEffect : public BitmapEffect
{
public:
    explicit AlphaEffect(double alpha);
    bool Apply(GuiBitmap& bitmap, const GuiRect& sourceRect) const override;
    // "AL:" and the factor with at most 4 decimals.
    Kel::String GetCacheKey() const override;
    bool NeedsAlphaChannel() const override;

private:
    double m_Alpha;
    uint8_t m_AlphaTable[256];
};

// Moves the region's colours away from (above 1) or towards (0 to 1) their grey; 0 gives
// the grey, exactly 1 changes nothing. Results within 0-255.
class SaturationEffect : public BitmapEffect
{
public:
    explicit SaturationEffect(double saturation);
    bool Apply(GuiBitmap& bitmap, const GuiRect& sourceRect) const override;
    // "SA:" and the factor with at most 4 decimals.
    Kel::String GetCacheKey() const override;

private:
    double m_Saturation;
};

// Mirrors the region left to right, top to bottom, or both (a half turn). The vertical
// flip works at any depth of 8 bits or more; the others on 32-bit images only.
class FlipEffect : public BitmapEffect
{
public:
    FlipEffect(bool flipHorizontally, bool flipVertically);
    bool Apply(GuiBitmap& bitmap, const GuiRect& sourceRect) const override;
    // "FP:" and "1" or "0" for the horizontal, then the vertical flag.
    Kel::String GetCacheKey() const override;
    bool FlipsHorizontally() const override;
    bool FlipsVertically() const override;

private:
    bool m_FlipHorizontally;
    bool m_FlipVertically;
};

// An effect made of three channel tables (blue, green, red bytes), composed with its
// neighbours in the list and applied by the chain in one pass over the whole image.
class BitmapMappableColourEffect : public BitmapEffect
{
public:
    // True after nothing, or after an effect that reads the pixels the same way.
    bool CanCombineWith(const BitmapEffect* previous) const override;
    void ComposeColourTables(ColourTable& t0, ColourTable& t1, ColourTable& t2, ColourTable& t3) const override;
    bool UsesLuminance() const override;

protected:
    // Identity tables.
    BitmapMappableColourEffect();

    uint8_t m_Table0[256];
    uint8_t m_Table1[256];
    uint8_t m_Table2[256];
};

// Brightness and contrast, each limited to -1 to 1: brightness moves the curve up or
// down, contrast turns it about the middle grey (-1 flat at 127, near 1 a threshold).
class BrightnessAndContrastEffect : public BitmapMappableColourEffect
{
public:
    BrightnessAndContrastEffect(double brightness, double contrast);
    // "BC:", the brightness, "/", the contrast, as given, with at most 4 decimals.
    Kel::String GetCacheKey() const override;

private:
    Kel::String m_CacheKey;
};
