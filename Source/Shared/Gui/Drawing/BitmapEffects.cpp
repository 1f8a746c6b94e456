/*
 * Changes a bitmap's pixels in place, with one class for each kind of change. A pixel effect's
 * Apply fetches the working image, limits the caller's rectangle to it where the effect uses one,
 * and rewrites the bytes; it returns false when there was nothing to change or no usable image.
 * The colour-table effects work differently: their constructor fills three tables, and
 * ComposeColourTables folds these into the caller's running tables. Cache keys are a type prefix
 * followed by the parameters, where the effect has some that can be written down.
 */
#include "Gui/Drawing/BitmapEffects.h"

#include "Gui/Drawing/BitmapEffectPixels.h"
#include "Gui/Drawing/GuiBitmap.h"

#include <QImage>
#include <algorithm>
#include <cmath>
#include <cstring>

using namespace BitmapEffectPixels;

namespace {

// Factors in keys: at most 4 decimals, trailing zeros and a bare point cut.
const int kKeyDecimals = 4;
// The pi of the contrast curve.
const double kContrastPi = 3.141592654;
const uint32_t kAlphaMask = 0xFF000000u;

Kel::String FactorText(double value)
{
    return Kel::String::FromDouble(kKeyDecimals, true, value);
}

void FillIdentity(uint8_t* table)
{
    for (int i = 0; i < 256; ++i)
        table[i] = static_cast<uint8_t>(i);
}

// The 32-bit working image, or null when the effect has nothing to work on.
QImage* Image32(GuiBitmap& bitmap)
{
    // The conversion inside WorkingImage can change the depth, so the pixel size is tested on its
    // result.
    QImage* image = WorkingImage(bitmap);
    return image && BytesPerPixel(*image) == kPixelBytes ? image : nullptr;
}

template <typename PixelChange>
void ForEachPixel(QImage& image, const Region& region, PixelChange change)
{
    // A rectangle whose right lies left of its left edge is still inverted after clamping and is
    // caught here.
    if (region.IsEmpty())
        return;
    for (int y = region.y0; y <= region.y1; ++y)
    {
        // The non-const scanLine detaches the image from other QImage copies that share its
        // pixels, so the writes stay in this one.
        uint8_t* pixel = image.scanLine(y) + region.x0 * kPixelBytes;
        for (int x = region.x0; x <= region.x1; ++x, pixel += kPixelBytes)
            change(pixel);
    }
}

} // namespace

// ForceRasterEffect.

bool ForceRasterEffect::Apply(GuiBitmap&, const GuiRect&) const
{
    // DrawBitmapOnPainter puts this effect alone in a list to send a picture down the effect and
    // cache path; reporting success without touching a pixel is all it has to do.
    return true;
}

Kel::String ForceRasterEffect::GetCacheKey() const
{
    return L"FR:";
}

// HookEffect.

HookEffect::HookEffect(BitmapEffectHook* hook) : m_Hook(hook)
{
}

bool HookEffect::Apply(GuiBitmap& bitmap, const GuiRect& sourceRect) const
{
    if (m_Hook.Get())
        m_Hook.Get()->ApplyToBitmap(bitmap, sourceRect);
    return true;
}

Kel::String HookEffect::GetCacheKey() const
{
    return L"*";
}

bool HookEffect::IsCacheable() const
{
    return false;
}

// KeyTransparency.

KeyTransparency::KeyTransparency(GuiColor keyColour) : m_KeyColour(keyColour)
{
}

bool KeyTransparency::Apply(GuiBitmap& bitmap, const GuiRect&) const
{
    QImage* image = Image32(bitmap);
    if (!image)
        return false;
    const uint32_t key = m_KeyColour.GetValue();
    for (int y = 0; y < image->height(); ++y)
    {
        QRgb* line = reinterpret_cast<QRgb*>(image->scanLine(y));
        // The pixel's own alpha is forced to 255 for the comparison alone: with the key
        // 0xFFFF00FF, a pixel 0x80FF00FF matches and becomes 0x00FF00FF.
        for (int x = 0; x < image->width(); ++x)
            if ((line[x] | kAlphaMask) == key)
                line[x] &= ~kAlphaMask;
    }
    return true;
}

Kel::String KeyTransparency::GetCacheKey() const
{
    return L"KT:" + Kel::String::FromUInt(m_KeyColour.GetValue());
}

bool KeyTransparency::NeedsAlphaChannel() const
{
    return true;
}

// AlphaEffect.

AlphaEffect::AlphaEffect(double alpha) : m_Alpha(alpha)
{
    // Worked out once so that Apply needs one lookup per pixel. With a factor of 0.5, entry 255 is
    // 127.5 and becomes 127; with 2.0, entry 200 is 400 and stops at 255.
    for (int i = 0; i < 256; ++i)
        m_AlphaTable[i] = ClampToByte(i * alpha);
}

bool AlphaEffect::Apply(GuiBitmap& bitmap, const GuiRect& sourceRect) const
{
    // Tested before the image is fetched, so a factor that changes nothing does not cause a
    // conversion either.
    if (m_Alpha == 1.0)
        return false;
    QImage* image = Image32(bitmap);
    if (!image)
        return false;
    ForEachPixel(*image, Region(*image, sourceRect), [this](uint8_t* pixel) { pixel[3] = m_AlphaTable[pixel[3]]; });
    return true;
}

Kel::String AlphaEffect::GetCacheKey() const
{
    return L"AL:" + FactorText(m_Alpha);
}

bool AlphaEffect::NeedsAlphaChannel() const
{
    return true;
}

// SaturationEffect.

SaturationEffect::SaturationEffect(double saturation) : m_Saturation(saturation)
{
}

bool SaturationEffect::Apply(GuiBitmap& bitmap, const GuiRect& sourceRect) const
{
    const double s = m_Saturation;
    if (s == 1.0)
        return false;
    QImage* image = Image32(bitmap);
    if (!image)
        return false;
    ForEachPixel(*image, Region(*image, sourceRect), [s](uint8_t* pixel) {
        // Read before the loop below, which overwrites the bytes the grey is made from.
        const double grey = Luminance(pixel);
        // The grey's share is the same for the three channels. For bytes 200, 100, 50 and s = 0.5
        // the grey is 124.5 and k is 62.25, giving 162, 112 and 87.
        const double k = (1.0 - s) * grey;
        for (int channel = 0; channel < 3; ++channel)
            pixel[channel] = ClampToByte(pixel[channel] * s + k);
    });
    return true;
}

Kel::String SaturationEffect::GetCacheKey() const
{
    return L"SA:" + FactorText(m_Saturation);
}

// FlipEffect.

FlipEffect::FlipEffect(bool flipHorizontally, bool flipVertically) :
    m_FlipHorizontally(flipHorizontally),
    m_FlipVertically(flipVertically)
{
}

bool FlipEffect::Apply(GuiBitmap& bitmap, const GuiRect& sourceRect) const
{
    if (!m_FlipHorizontally && !m_FlipVertically)
        return false;
    QImage* image = WorkingImage(bitmap);
    if (!image)
        return false;
    const int bytes = BytesPerPixel(*image);
    const Region region(*image, sourceRect);
    // The horizontal flip moves whole QRgb values and so needs 4-byte pixels; a size of 0 means
    // pixels smaller than a byte, which byte offsets cannot address.
    if (bytes == 0 || region.IsEmpty() || (m_FlipHorizontally && bytes != kPixelBytes))
        return false;
    if (m_FlipHorizontally && !m_FlipVertically)
    {
        for (int y = region.y0; y <= region.y1; ++y)
        {
            QRgb* line = reinterpret_cast<QRgb*>(image->scanLine(y));
            // Region ends are inclusive while std::reverse takes an exclusive end, hence the + 1.
            std::reverse(line + region.x0, line + region.x1 + 1);
        }
        return true;
    }
    // Row pairs from the outside in; the middle row of an odd count pairs with itself.
    const size_t count = static_cast<size_t>(region.x1 - region.x0 + 1) * static_cast<size_t>(bytes);
    // For rows 2 to 6, y runs from 2 to 4 with partners 6, 5 and 4; for rows 2 to 5 it stops at 3,
    // whose partner is 4.
    for (int y = region.y0; y <= (region.y0 + region.y1) / 2; ++y)
    {
        const int partner = region.y1 - (y - region.y0);
        uint8_t* upper = image->scanLine(y) + region.x0 * bytes;
        uint8_t* lower = image->scanLine(partner) + region.x0 * bytes;
        // swap_ranges must not be given overlapping ranges, so the middle row is left out.
        if (y != partner)
            std::swap_ranges(upper, upper + count, lower);
        if (m_FlipHorizontally)
        {
            // Both flags: a half turn, each segment also reversed pixel by pixel.
            std::reverse(reinterpret_cast<QRgb*>(upper), reinterpret_cast<QRgb*>(upper + count));
            // The middle row was already reversed through upper; reversing it again would undo
            // that.
            if (y != partner)
                std::reverse(reinterpret_cast<QRgb*>(lower), reinterpret_cast<QRgb*>(lower + count));
        }
    }
    return true;
}

Kel::String FlipEffect::GetCacheKey() const
{
    // The first literal is wrapped because two wide literals cannot be joined with +.
    return Kel::String(L"FP:") + (m_FlipHorizontally ? L"1" : L"0") + (m_FlipVertically ? L"1" : L"0");
}

bool FlipEffect::FlipsHorizontally() const
{
    return m_FlipHorizontally;
}

bool FlipEffect::FlipsVertically() const
{
    return m_FlipVertically;
}

// BitmapMappableColourEffect.

BitmapMappableColourEffect::BitmapMappableColourEffect()
{
    // A derived class that leaves a table unfilled thus leaves that channel unchanged.
    FillIdentity(m_Table0);
    FillIdentity(m_Table1);
    FillIdentity(m_Table2);
}

bool BitmapMappableColourEffect::CanCombineWith(const BitmapEffect* previous) const
{
    // Both answers come from virtual calls, so a derived class that overrides UsesLuminance
    // combines with effects giving the same answer as itself. A null previous means there is
    // nothing to clash with.
    return !previous || previous->UsesLuminance() == UsesLuminance();
}

void BitmapMappableColourEffect::ComposeColourTables(ColourTable& t0, ColourTable& t1, ColourTable& t2,
                                                     ColourTable&) const
{
    for (int i = 0; i < 256; ++i)
    {
        // The running table already holds the result of the earlier effects, so this effect's
        // table is looked up with that result: if t0[10] is 40 and m_Table0[40] is 90, t0[10]
        // becomes 90. The calls must therefore follow the list order.
        t0[i] = m_Table0[t0[i]];
        t2[i] = m_Table2[t2[i]];
        t1[i] = m_Table1[t1[i]];
    }
}

bool BitmapMappableColourEffect::UsesLuminance() const
{
    return false;
}

// BrightnessAndContrastEffect.

BrightnessAndContrastEffect::BrightnessAndContrastEffect(double brightness, double contrast) :
    m_CacheKey(L"BC:" + FactorText(brightness) + L"/" + FactorText(contrast))
{
    // The key above keeps the values as given, so a brightness of 1.5 and one of 1 fill the same
    // tables under different keys.
    const double b = std::clamp(brightness, -1.0, 1.0);
    const double c = std::clamp(contrast, -1.0, 1.0);
    // At a contrast of exactly 1 this pi puts the angle a hair past a right angle, where
    // the tangent turns hugely negative and the threshold would come out inverted.
    const double slope = std::fabs(std::tan((c + 1.0) * kContrastPi * 0.25));
    for (int i = 0; i < 256; ++i)
    {
        // Positive brightness squeezes the range towards white, negative towards black, and the
        // 0.5 moves middle grey to zero so that the slope turns about it. At contrast 0 the slope
        // is about 1: brightness 0.5 maps 0 to 127 and keeps 255, while -0.5 keeps 0 and maps 255
        // to 127.
        const double v = b >= 0.0 ? i / 255.0 * (1.0 - b) + b - 0.5 : i / 255.0 * (1.0 + b) - 0.5;
        m_Table0[i] = m_Table1[i] = m_Table2[i] = ClampToByte((v * slope + 0.5) * 255.0);
    }
}

Kel::String BrightnessAndContrastEffect::GetCacheKey() const
{
    return m_CacheKey;
}
