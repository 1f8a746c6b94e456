/*
 * Runs effects in list order over a fresh copy of the source. Table effects are not run at once:
 * PendingTables gathers them into four tables and Flush writes them to the pixels in one pass. An
 * effect that cannot join forces that pass first, then either starts a new run of tables or
 * changes the pixels itself through Apply. So for table, table, pixel, table the image is passed
 * over three times.
 */
#include "Gui/Drawing/BitmapEffectChain.h"

#include "Gui/Drawing/BitmapEffect.h"
#include "Gui/Drawing/BitmapEffectList.h"
#include "Gui/Drawing/BitmapEffectPixels.h"
#include "Gui/Drawing/GuiBitmap.h"

#include <QImage>

using namespace BitmapEffectPixels;

namespace {

// Images of at most this many bytes per pixel carry no colour bytes to map.
const int kFewestMappedBytes = 2;

// The sides are widened before multiplying: 70000 by 70000 is 4900000000, more than 32 bits hold.
int64_t Area(const GuiRect& rect)
{
    return static_cast<int64_t>(rect.m_Right - rect.m_Left) * static_cast<int64_t>(rect.m_Bottom - rect.m_Top);
}

// The composed tables of the table effects waiting to run.
class PendingTables
{
public:
    PendingTables() { Reset(); }

    bool IsPending() const { return m_Previous != nullptr; }
    const BitmapEffect* Previous() const { return m_Previous; }

    // The latest effect decides how the whole run is indexed, so CanCombineWith has to refuse a
    // predecessor whose indexing does not fit. The pointer kept here is not counted; the effect
    // list keeps the effect alive.
    void Compose(const BitmapEffect& effect)
    {
        effect.ComposeColourTables(m_Tables[0], m_Tables[1], m_Tables[2], m_Tables[3]);
        m_Luminance = effect.UsesLuminance();
        m_Previous = &effect;
    }

    // One pass over every pixel of the working image, then identity tables again.
    void Flush(GuiBitmap& working)
    {
        QImage* image = WorkingImage(working);
        // When there is no image or its pixels are too small, the pass is skipped, but the tables
        // are still reset and the run counts as done.
        if (image && BytesPerPixel(*image) > kFewestMappedBytes)
            MapPixels(*image);
        Reset();
    }

private:
    // Identity tables (entry i holds i) are the neutral start that the first composed effect
    // builds on.
    void Reset()
    {
        for (ColourTable& table : m_Tables)
            for (int i = 0; i < 256; ++i)
                table[i] = static_cast<uint8_t>(i);
        m_Luminance = false;
        m_Previous = nullptr;
    }

    void MapPixels(QImage& image) const
    {
        const int bytes = BytesPerPixel(image);
        for (int y = 0; y < image.height(); ++y)
        {
            // Each row is fetched anew, because QImage pads rows to 32 bits: five pixels of 3
            // bytes take 15 bytes in a row of 16.
            uint8_t* pixel = image.scanLine(y);
            for (int x = 0; x < image.width(); ++x, pixel += bytes)
            {
                if (m_Luminance)
                {
                    // The index is worked out once, before the writes below change the bytes it is
                    // computed from.
                    const int i = static_cast<int>(Luminance(pixel));
                    pixel[0] = m_Tables[0][i];
                    pixel[1] = m_Tables[1][i];
                    pixel[2] = m_Tables[2][i];
                }
                else
                {
                    pixel[0] = m_Tables[0][pixel[0]];
                    pixel[1] = m_Tables[1][pixel[1]];
                    pixel[2] = m_Tables[2][pixel[2]];
                }
            }
        }
    }

    ColourTable m_Tables[4];
    bool m_Luminance;
    const BitmapEffect* m_Previous;
};

} // namespace

GuiBitmap* ApplyBitmapEffects(const BitmapEffectList& effects, const GuiBitmap& source, GuiRect& sourceRect,
                              const GuiRect& targetRect, double angle)
{
    GuiBitmap* working = nullptr;
    // A source part of 200 by 100 for a target of 100 by 50 (20000 > 5000) is shrunk first, so the
    // effects touch a quarter of the pixels, and the source rectangle becomes (0,0,100,50).
    if (source.IsPicture() || Area(sourceRect) > Area(targetRect))
    {
        const int width = targetRect.m_Right - targetRect.m_Left;
        const int height = targetRect.m_Bottom - targetRect.m_Top;
        working =
            GuiBitmap::CreateTransformedCopy(source, sourceRect, width, height, AnyEffectNeedsAlpha(effects), angle);
        sourceRect = GuiRect(0, 0, working->GetWidth(), working->GetHeight());
    }
    else if (AnyEffectNeedsAlpha(effects))
        working = GuiBitmap::CreateWithAlpha(source);
    else
        working = new GuiBitmap(source);

    PendingTables tables;
    const std::vector<BitmapEffect*>& list = effects.GetEffects();
    for (size_t index = 0; index < list.size(); ++index)
    {
        const BitmapEffect& effect = *list[index];
        if (effect.CanCombineWith(tables.Previous()))
        {
            tables.Compose(effect);
            continue;
        }
        // Earlier tables must reach the pixels before this effect does, or the list order would be
        // lost.
        if (tables.IsPending())
        {
            tables.Flush(*working);
            // Asked again with nothing pending.
            if (effect.CanCombineWith(nullptr))
            {
                tables.Compose(effect);
                continue;
            }
        }
        effect.Apply(*working, sourceRect);
    }
    // Tables at the end of the list have no later effect to trigger their pass.
    if (tables.IsPending())
        tables.Flush(*working);
    return working;
}
