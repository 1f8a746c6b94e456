/*
 * Tests the bitmap effects one by one and as chains. AfterEffects runs a list through
 * ApplyBitmapEffects, which works on a copy, joins neighbouring table effects and scales large
 * sources down. AfterApply calls a single effect directly on a bitmap with a chosen rectangle.
 * Many expectations are read from a grey ramp, where the result at x is the effect's table entry
 * for x.
 */
#include "BitmapFixtures.h"
#include "Gui/Drawing/BitmapEffectChain.h"
#include "Gui/Drawing/BitmapEffectList.h"
#include "Gui/Drawing/BitmapEffects.h"
#include "TestSupport/Gui/PixelHelpers.h"

#include <functional>
#include <memory>
#include <vector>

using namespace BitmapFixtures;
using TestSupport::ColorAt;
using TestSupport::PixelIs;

namespace {

// 256 x 1 greys: the pixel at x is (x, x, x), opaque. Reading the pixels after an effect
// reads its table.
QImage GreyRamp()
{
    return PaintedImage(256, 1, [](int x, int) { return qRgb(x, x, x); });
}

// The list holding the effects, each added once.
BitmapEffectListRef ListOf(std::initializer_list<BitmapEffect*> effects)
{
    // The effects are passed as raw pointers and belong to the list from here on; its last
    // reference frees them.
    BitmapEffectListRef list(new BitmapEffectList());
    for (BitmapEffect* effect : effects)
        list->AddEffect(effect);
    return list;
}

// The image after the effects run over the whole of it, at its own size.
QImage AfterEffects(const QImage& image, const BitmapEffectListRef& list)
{
    // Source and target are the same rectangle, so no scaling comes between the effects and the
    // pixels being checked.
    const GuiBitmap source = RasterBitmap(image);
    GuiRect sourceRect(0, 0, image.width(), image.height());
    std::unique_ptr<GuiBitmap> result(ApplyBitmapEffects(*list.Get(), source, sourceRect, sourceRect, 0));
    EXPECT_TRUE(result->IsValid());
    return *result->GetQImage();
}

// The image after one effect's own Apply over the rectangle.
QImage AfterApply(const QImage& image, const BitmapEffect& effect, const GuiRect& rect)
{
    // Goes past ApplyBitmapEffects, so the effect gets exactly this pixel format and this
    // rectangle, without conversion or scaling beforehand.
    GuiBitmap bitmap = RasterBitmap(image);
    effect.Apply(bitmap, rect);
    return *bitmap.GetQImage();
}

// On the grey ramp the three channels are equal, so one of them stands for the pixel.
int Blue(const QImage& image, int x)
{
    return qBlue(ColorAt(image, x, 0));
}

// Sets a flag when the effect's hook goes.
class RecordingHook : public BitmapEffectHook
{
public:
    // Keeps references, so both variables must outlive the effect that owns this hook.
    RecordingHook(bool& deleted, GuiRect& seen) : m_Deleted(deleted), m_Seen(seen) {}
    ~RecordingHook() override { m_Deleted = true; }
    void ApplyToBitmap(GuiBitmap& bitmap, const GuiRect& sourceRect) override
    {
        // The fill ignores the rectangle and paints the whole bitmap, which lets a test measure
        // how large the working copy is.
        m_Seen = sourceRect;
        bitmap.GetQImage()->fill(Qt::green);
    }

private:
    bool& m_Deleted;
    GuiRect& m_Seen;
};

} // namespace

TEST(BitmapEffects, BrightnessAndContrastCurves)
{
    // With both settings at 0 the curve is almost the identity: 1 becomes 0 and 127 becomes 126,
    // while 0 and 128 stay. Contrast -1 flattens everything to 127, and -3 gives the same, so
    // lower values act like -1.
    struct Case
    {
        double brightness;
        double contrast;
        std::function<int(int)> expected;
    } cases[] = {
        // The tangent of a quarter of this pi is a hair above 1: values below the middle
        // truncate to one less.
        {0, 0, [](int i) { return i == 0 || i >= 128 ? i : i - 1; }},
        {0, -1, [](int) { return 127; }},
        {0, -3, [](int) { return 127; }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.brightness << "/" << c.contrast);
        const QImage after =
            AfterEffects(GreyRamp(), ListOf({new BrightnessAndContrastEffect(c.brightness, c.contrast)}));
        for (int i = 0; i < 256; ++i)
            ASSERT_EQ(Blue(after, i), c.expected(i)) << "at " << i;
    }
    // Brightness 0.5 lifts black to 127 and leaves white at 255.
    const QImage brighter = AfterEffects(GreyRamp(), ListOf({new BrightnessAndContrastEffect(0.5, 0)}));
    EXPECT_EQ(Blue(brighter, 0), 127);
    EXPECT_EQ(Blue(brighter, 255), 255);
    // Full contrast is a step: 127 goes to 0 and 128 to 255.
    const QImage steep = AfterEffects(GreyRamp(), ListOf({new BrightnessAndContrastEffect(0, 1)}));
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(Blue(steep, i), i < 128 ? 0 : 255) << "a threshold at the middle grey, not its inverse, at " << i;
}

TEST(BitmapEffects, TableEffectsComposeIntoOnePass)
{
    const QImage ramp = GreyRamp();
    const QImage both = AfterEffects(
        ramp, ListOf({new BrightnessAndContrastEffect(0.3, 0.4), new BrightnessAndContrastEffect(-0.6, -0.2)}));
    const QImage oneThenOther = AfterEffects(AfterEffects(ramp, ListOf({new BrightnessAndContrastEffect(0.3, 0.4)})),
                                             ListOf({new BrightnessAndContrastEffect(-0.6, -0.2)}));
    // The same two effects the other way round. That this differs shows that the order matters for
    // these settings, without which the equality below would prove little.
    const QImage otherThenOne = AfterEffects(AfterEffects(ramp, ListOf({new BrightnessAndContrastEffect(-0.6, -0.2)})),
                                             ListOf({new BrightnessAndContrastEffect(0.3, 0.4)}));
    EXPECT_EQ(both, oneThenOther) << "the second table reads the first one's output";
    EXPECT_NE(both, otherThenOne);
}

TEST(BitmapEffects, PendingTablesRunBeforeAnEffectThatReadsThePixels)
{
    // Flat grey 127 first, then the key colour of that grey, then brighter: the key finds
    // every pixel only when the first table has run, and the last table still runs.
    const QImage after = AfterEffects(
        GreyRamp(), ListOf({new BrightnessAndContrastEffect(0, -1), new KeyTransparency(GuiColor(0xFF7F7F7Fu)),
                            new AlphaEffect(0.5), new BrightnessAndContrastEffect(0.5, 0)}));
    // The expected grey is read from the brightness table itself at 127, the value the flat first
    // table leaves everywhere.
    const int brighter = Blue(AfterEffects(GreyRamp(), ListOf({new BrightnessAndContrastEffect(0.5, 0)})), 127);
    EXPECT_GT(brighter, 127);
    // The alpha is 0 because the key cleared it, halving 0 keeps 0, and the brightness table
    // leaves alpha alone.
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(ColorAt(after, i, 0), qRgba(brighter, brighter, brighter, 0)) << "at " << i;

    // Without the key the alpha is 255 x 0.5, truncated to 127, and the colour bytes keep the 127
    // of the first table.
    const QImage halved =
        AfterEffects(GreyRamp(), ListOf({new BrightnessAndContrastEffect(0, -1), new AlphaEffect(0.5)}));
    EXPECT_EQ(ColorAt(halved, 10, 0), 0x7F7F7F7Fu);
}

TEST(BitmapEffects, SaturationAndAlphaKeepChannelsWithinRange)
{
    const QImage blue = PaintedImage(4, 4, [](int, int) { return 0xFF0000FFu; });
    const GuiRect all(0, 0, 4, 4);
    EXPECT_TRUE(PixelIs(AfterApply(blue, SaturationEffect(0), all), 0, 0, 0xFF4C4C4Cu)) << "0.3 x 255, truncated: 76";

    // Alpha 200 and varying channels; the pixel at (0, 0), used below for the exact numbers, is
    // (200, 0, 0).
    const QImage mixed = PaintedImage(4, 4, [](int x, int y) { return qRgba(200, 30 * x, 60 * y, 200); });
    EXPECT_EQ(AfterApply(mixed, SaturationEffect(1), all), mixed);
    EXPECT_EQ(AfterApply(mixed, AlphaEffect(1), all), mixed);
    EXPECT_TRUE(PixelIs(AfterApply(mixed, AlphaEffect(2), all), 0, 0, qRgba(200, 0, 0, 255)))
        << "alpha above 1 stops at 255";
    // 200 x -1 stops at 0 and the colour bytes stay.
    EXPECT_TRUE(PixelIs(AfterApply(mixed, AlphaEffect(-1), all), 0, 0, qRgba(200, 0, 0, 0)));
    const QImage oversaturated = AfterApply(mixed, SaturationEffect(3), all);
    const QImage inverted = AfterApply(mixed, SaturationEffect(-2), all);
    for (const QImage* image : {&oversaturated, &inverted})
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
            {
                // Clamped results hit the ends of the range rather than wrapping.
                const QRgb pixel = ColorAt(*image, x, y);
                // Saturation works on the colour channels only, even at strengths that drive them
                // out of range.
                EXPECT_EQ(qAlpha(pixel), 200);
            }
    // (200, 0, 0) at 3: red is 200 x 3 - 2 x 22 = 556, which stops at 255.
    EXPECT_EQ(qRed(ColorAt(oversaturated, 0, 0)), 255);
    // (200, 0, 0) at -2: grey 22, so red 200 x -2 + 66 stops at 0 and green is 66.
    EXPECT_EQ(qRed(ColorAt(inverted, 0, 0)), 0);
    EXPECT_EQ(qGreen(ColorAt(inverted, 0, 0)), 66);
}

TEST(BitmapEffects, RegionsIncludeTheirRightAndBottomEdges)
{
    const QImage white = PaintedImage(20, 20, [](int, int) { return 0xFFFFFFFFu; });
    // Columns and rows 0 to 10 are changed, hence 11 x 11 pixels rather than 10 x 10.
    const QImage after = AfterApply(white, AlphaEffect(0), GuiRect(0, 0, 10, 10));
    EXPECT_EQ(TestSupport::CountPixels(after, 0x00FFFFFFu), 11 * 11);
    // Of this rectangle the image holds columns 0 to 19 and rows 15 to 19.
    const QImage outside = AfterApply(white, AlphaEffect(0), GuiRect(-5, 15, 40, 40));
    EXPECT_EQ(TestSupport::CountPixels(outside, 0x00FFFFFFu), 20 * 5) << "limited to the image";
}

TEST(BitmapEffects, FlipsMirrorTheRegion)
{
    // Each pixel's colour names its place.
    const QImage grid = PaintedImage(4, 3, [](int x, int y) { return qRgb(x, y, 0); });
    // Right and bottom edges are included, so this covers all 4 columns and 3 rows.
    const GuiRect all(0, 0, 3, 2);
    struct Case
    {
        const char* name;
        bool horizontal;
        bool vertical;
        int fromX; // the source column that lands at (0, 0)
        int fromY;
    } cases[] = {{"horizontal", true, false, 3, 0}, {"vertical", false, true, 0, 2}, {"half turn", true, true, 3, 2}};
    // In a horizontal flip column 3 lands at 0 and column 0 at 3. The opposite corner is therefore
    // expected from the mirrored place, (3 - fromX, 2 - fromY). At (1, 1) the colour comes from
    // column 2 when flipped horizontally, and from row 1 in every case.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const QImage after = AfterApply(grid, FlipEffect(c.horizontal, c.vertical), all);
        EXPECT_TRUE(PixelIs(after, 0, 0, qRgb(c.fromX, c.fromY, 0)));
        EXPECT_TRUE(PixelIs(after, 3, 2, qRgb(3 - c.fromX, 2 - c.fromY, 0)));
        EXPECT_TRUE(PixelIs(after, 1, 1, qRgb(c.horizontal ? 2 : 1, 1, 0))) << "the middle row pairs with itself";
    }
    // One marked pixel, index 1 at (0, 0), on a ground of index 0 shows where the flip puts it.
    QImage indexed(4, 2, QImage::Format_Indexed8);
    indexed.setColorTable({qRgb(255, 0, 0), qRgb(0, 0, 255)});
    indexed.fill(0);
    indexed.setPixel(0, 0, 1);
    EXPECT_EQ(AfterApply(indexed, FlipEffect(true, false), all), indexed) << "8 bits: no horizontal flip";
    // Rows can still be swapped at 8 bits: the mark moves from (0, 0) to (0, 1).
    const QImage flipped = AfterApply(indexed, FlipEffect(false, true), GuiRect(0, 0, 3, 1));
    EXPECT_EQ(flipped.pixelIndex(0, 1), 1);
    EXPECT_EQ(flipped.pixelIndex(0, 0), 0);
}

TEST(BitmapEffects, KeyTransparencyClearsOnlyTheOpaqueKey)
{
    // The key colour opaque, the same colour at half alpha, and a different colour.
    const QImage image = PaintedImage(3, 1, [](int x, int) {
        return x == 0 ? 0xFF102030u : x == 1 ? 0x80102030u : 0xFF000000u;
    });
    // The rectangle covers only the last pixel, yet the first two are cleared: this effect does
    // not keep to its region.
    const QImage after = AfterApply(image, KeyTransparency(GuiColor(0xFF102030u)), GuiRect(2, 0, 2, 0));
    EXPECT_TRUE(PixelIs(after, 0, 0, 0x00102030u)) << "the whole image, colour bytes kept";
    EXPECT_TRUE(PixelIs(after, 1, 0, 0x00102030u)) << "compared as opaque";
    EXPECT_TRUE(PixelIs(after, 2, 0, 0xFF000000u));
    // A key that is not opaque itself matches nothing, not even the pixel holding exactly its
    // value.
    EXPECT_EQ(AfterApply(image, KeyTransparency(GuiColor(0x80102030u)), GuiRect()), image);
}

TEST(BitmapEffects, KeysNameEachEffect)
{
    bool deleted = false;
    GuiRect seen;
    // Flips write their two flags as digits, horizontal first. Numbers are rounded, 0.12345 to
    // 0.1235, and the key colour is written in decimal: 0xFF000001 is 4278190081. A hook has no
    // settings to name and gives only "*".
    struct Case
    {
        BitmapEffect* effect;
        const wchar_t* key;
    } cases[] = {
        {new FlipEffect(false, true), L"FP:01"},
        {new FlipEffect(true, false), L"FP:10"},
        {new BrightnessAndContrastEffect(0.25, -0.5), L"BC:0.25/-0.5"},
        {new BrightnessAndContrastEffect(3, 0), L"BC:3/0"},
        {new AlphaEffect(0.5), L"AL:0.5"},
        {new AlphaEffect(2), L"AL:2"},
        {new SaturationEffect(0.12345), L"SA:0.1235"},
        {new KeyTransparency(GuiColor(0xFF000001u)), L"KT:4278190081"},
        {new ForceRasterEffect(), L"FR:"},
        {new HookEffect(new RecordingHook(deleted, seen)), L"*"},
    };
    BitmapEffectListRef list(new BitmapEffectList());
    Kel::String all;
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.effect->GetCacheKey(), Kel::String(c.key));
        // The list owns the effect from here; the pointers in cases are good only as long as the
        // list.
        list->AddEffect(c.effect);
        all += c.key;
    }
    // The list key is the effects' keys in order, joined without a separator.
    EXPECT_EQ(GetEffectListKey(*list.Get()), all);
    // The single hook is enough to make the whole list uncacheable.
    EXPECT_FALSE(AreAllEffectsCacheable(*list.Get()));
    EXPECT_TRUE(AnyEffectFlipsHorizontally(*list.Get()));
    EXPECT_EQ(GetEffectListKey(BitmapEffectList()), Kel::String());
    // An empty list has no effect that could forbid caching.
    EXPECT_TRUE(AreAllEffectsCacheable(BitmapEffectList()));
    {
        BitmapEffectListRef release(std::move(list));
    }
}

TEST(BitmapEffects, ListsReleaseTheirEffectsAndHooksRunOnTheWorkingCopy)
{
    // Declared outside the inner block, so that the hook's destructor can still write the flag and
    // the test can read it afterwards.
    bool deleted = false;
    GuiRect seen;
    const QImage red = PaintedImage(8, 8, [](int, int) { return 0xFFFF0000u; });
    const GuiBitmap source = RasterBitmap(red);
    {
        BitmapEffectListRef list = ListOf({new HookEffect(new RecordingHook(deleted, seen))});
        GuiRect sourceRect(2, 2, 6, 6);
        // The target is larger than the source part, so nothing is scaled and the working copy
        // keeps all 8 x 8 pixels, not just the part; hence the 64 green ones.
        std::unique_ptr<GuiBitmap> result(
            ApplyBitmapEffects(*list.Get(), source, sourceRect, GuiRect(0, 0, 40, 40), 0));
        EXPECT_EQ(TestSupport::CountPixels(*result->GetQImage(), 0xFF00FF00u), 64);
        EXPECT_TRUE(seen == GuiRect(2, 2, 6, 6)) << "a smaller source is copied at its own size";
        EXPECT_EQ(*source.GetQImage(), red) << "the source bitmap is never changed";
        EXPECT_FALSE(deleted);
    }
    EXPECT_TRUE(deleted) << "the list's last reference frees its effects";
}

TEST(BitmapEffects, LargerSourcesAreScaledToTheTargetFirst)
{
    const QImage image = PaintedImage(40, 40, [](int x, int) { return x < 20 ? 0xFFFF0000u : 0xFF0000FFu; });
    GuiRect sourceRect(0, 0, 40, 40);
    // The temporary list lives until the end of this full expression, so it lasts through the
    // call; the result does not need it afterwards.
    std::unique_ptr<GuiBitmap> result(ApplyBitmapEffects(*ListOf({new SaturationEffect(0)}).Get(), RasterBitmap(image),
                                                         sourceRect, GuiRect(100, 100, 110, 105), 0));
    // Only the target's size counts, not its position: 40 x 40 becomes 10 x 5. The source
    // rectangle is rewritten to fit the scaled copy, so a caller must draw with the new one.
    EXPECT_EQ(result->GetQImage()->size(), QSize(10, 5));
    EXPECT_TRUE(sourceRect == GuiRect(0, 0, 10, 5));
    EXPECT_TRUE(PixelIs(*result->GetQImage(), 0, 0, qRgb(28, 28, 28))) << "0.11 x 255 for red";
}

TEST(BitmapEffects, PremultipliedWorkingCopiesAreConvertedBeforeEffectsRun)
{
    // Half-transparent grey 100: premultiplied, its colour bytes hold 50.
    const QImage straight = PaintedImage(2, 2, [](int, int) { return qRgba(100, 100, 100, 128); });
    const QImage premultiplied = straight.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const BrightnessAndContrastEffect brighter(0.5, 0);
    // The expected value is the table's entry for 100. Without the conversion the effect would
    // look up the premultiplied 50 instead.
    const QImage table = AfterEffects(GreyRamp(), ListOf({new BrightnessAndContrastEffect(0.5, 0)}));
    const QImage after = AfterEffects(premultiplied, ListOf({new BrightnessAndContrastEffect(0.5, 0)}));
    EXPECT_EQ(after.format(), QImage::Format_ARGB32);
    EXPECT_TRUE(PixelIs(after, 1, 1, qRgba(Blue(table, 100), Blue(table, 100), Blue(table, 100), 128)));
    EXPECT_EQ(brighter.GetCacheKey(), Kel::String(L"BC:0.5/0"));
}
