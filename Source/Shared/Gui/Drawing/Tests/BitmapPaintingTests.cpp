/*
 * Draws two-coloured, plain and ruler bitmaps onto a canvas through the surface calls or straight
 * through a painter, then checks single pixels, the bounds of the ink and the painter's state.
 * Bitmaps come in two kinds, rasters painted pixel by pixel and recorded pictures, because
 * turning, clipping and caching may treat them differently. The helpers put red on the left and
 * blue on the right, so one sample at each end tells which way a drawing was turned. The effect
 * cache belongs to a bitmap's implementation object, so cache checks look at the bitmap after
 * drawing, and the order of the drawings matters there.
 */
#include "BitmapFixtures.h"
#include "Gui/Drawing/BitmapEffectCache.h"
#include "Gui/Drawing/BitmapEffectList.h"
#include "Gui/Drawing/BitmapEffects.h"
#include "Gui/Drawing/BitmapPainting.h"
#include "Gui/Drawing/GuiVectorGraphic.h"
#include "SurfaceCanvas.h"
#include "Utils/ResId.h"

#include <QPrinter>
#include <cmath>

using namespace BitmapFixtures;
using namespace SurfaceTests;
using TestSupport::ColorAt;
using TestSupport::PixelIs;
using TestSupport::SaveImageOnFailure;

namespace {

// Angles are in radians here, unlike the degrees that CreateTransformedCopy takes.
const double kQuarterTurn = M_PI / 2;

// Passing an owner is what lets a drawing use the effect cache; the tests pass a null owner where
// no cache may appear. The limit of 4 is above the single entry that a bitmap gets in these tests.
class Owner : public IBitmapEffectCacheOwner
{
public:
    Kel::String GetCacheOwnerId() const override { return L"view"; }
    int GetCacheLimit() const override { return 4; }
};

// Red to the left of the middle, blue to the right.
QImage RedLeftBlueRight(int width, int height)
{
    // The split is an integer division: width 20 gives red in columns 0 to 9 and blue in 10 to 19.
    return PaintedImage(width, height, [width](int x, int) { return x < width / 2 ? kRedPixel : kBluePixel; });
}

// Records the same colours in the same places as the raster version, so one set of expected pixels
// serves both kinds.
GuiBitmap RedLeftBlueRightPicture(int width, int height)
{
    return PictureBitmap(QRect(0, 0, width, height), [width, height](QPainter& painter) {
        painter.fillRect(0, 0, width / 2, height, Qt::red);
        // The second width is the remainder, not another half, so an odd width is covered too: 5
        // splits into 2 and 3.
        painter.fillRect(width / 2, 0, width - width / 2, height, Qt::blue);
    });
}

// The margins allow for smoothing at scaled or turned edges, yet an even blend of red and blue,
// about (128, 0, 128), passes neither this check nor the blue one.
bool IsMostlyRed(QRgb pixel)
{
    return qRed(pixel) > 200 && qGreen(pixel) < 60 && qBlue(pixel) < 60;
}

bool IsMostlyBlue(QRgb pixel)
{
    return qBlue(pixel) > 200 && qRed(pixel) < 60 && qGreen(pixel) < 60;
}

// Wraps one effect in a list. Callers hand over a newly created effect and don't delete it
// themselves.
BitmapEffectListRef ListOf(BitmapEffect* effect)
{
    BitmapEffectListRef list(new BitmapEffectList());
    list->AddEffect(effect);
    return list;
}

} // namespace

// Runs the same turn on a raster and on a picture, as both must agree on direction, centre and
// final transform.
TEST(BitmapPainting, PositiveAnglesTurnAnticlockwiseAboutTheDestinationCentre)
{
    struct Case
    {
        const char* name;
        GuiBitmap bitmap;
    } cases[] = {{"raster", RasterBitmap(RedLeftBlueRight(20, 10))}, {"picture", RedLeftBlueRightPicture(20, 10)}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Canvas canvas;
        SaveImageOnFailure keep(canvas.Image(), c.name);
        // The destination spans 40 to 60 by 45 to 55, so its centre is (50, 50). A quarter turn
        // about it swaps the extents to 45 to 55 by 40 to 60, and the samples at y 57 and 43 lie 3
        // pixels inside the two ends.
        canvas.Surface().DrawBitmapPart(c.bitmap, 40, 45, 60, 55, kQuarterTurn, 0, 0, 20, 10, nullptr, 255, nullptr);
        // The left end goes down; the turned bitmap stands 10 wide and 20 high.
        EXPECT_TRUE(IsMostlyRed(ColorAt(canvas.Image(), 50, 57)));
        EXPECT_TRUE(IsMostlyBlue(ColorAt(canvas.Image(), 50, 43)));
        EXPECT_EQ(canvas.Ink(), QRect(45, 40, 10, 20));
        EXPECT_EQ(canvas.Painter().worldTransform(), QTransform()) << "the transform is put back";
    }
}

// A half turn maps x to twice the centre minus x, so an error of one pixel in the centre moves the
// ink by two.
TEST(BitmapPainting, TheCentreIsTheDestinationsIntegerMiddle)
{
    const GuiBitmap red = RasterBitmap(PaintedImage(3, 3, [](int, int) { return kRedPixel; }));
    struct Case
    {
        GuiRect destination;
        // Case one: 10 to 13 about 11 becomes 9 to 12, where the exact middle 11.5 would leave it
        // in place. Case two: -3 to 0 about -1 becomes -2 to 1, so just pixel (0, 0) is on the
        // canvas; rounding down to -2 would give -4 to -1 and no ink.
        QRect ink; // where a half turn about the truncated centre lands
    } cases[] = {
        {GuiRect(10, 10, 13, 13), QRect(9, 9, 3, 3)}, // about (11, 11)
        {GuiRect(-3, -3, 0, 0), QRect(0, 0, 1, 1)},   // about (-1, -1): toward zero, not down
    };
    for (const Case& c : cases)
    {
        Canvas canvas(30, 30);
        SaveImageOnFailure keep(canvas.Image(), "half-turn");
        const GuiRect& d = c.destination;
        canvas.Surface().DrawBitmapPart(red, d.m_Left, d.m_Top, d.m_Right, d.m_Bottom, M_PI, 0, 0, 3, 3, nullptr, 255,
                                        nullptr);
        EXPECT_EQ(canvas.Ink(), c.ink);
        EXPECT_TRUE(IsMostlyRed(ColorAt(canvas.Image(), c.ink.left(), c.ink.top())));
    }
}

// An opacity below 255 takes the place of the painter's own instead of multiplying it: 0.5 times
// 128 / 255 would leave about 64 of ink, not 128.
TEST(BitmapPainting, OpacityReplacesThePaintersForOneDrawing)
{
    Canvas canvas(20, 20);
    const GuiBitmap black = RasterBitmap(PaintedImage(10, 10, [](int, int) { return kBlackPixel; }));
    canvas.Painter().setOpacity(0.5);
    canvas.Surface().DrawBitmap(black, 0, 0, 0, nullptr, 128, nullptr);
    EXPECT_NEAR(InkOf(ColorAt(canvas.Image(), 5, 5)), 128, 1) << "128 / 255, not a quarter";
    // Checked between the drawings, because the second one relies on the painter's 0.5 being back.
    EXPECT_EQ(canvas.Painter().opacity(), 0.5);
    canvas.Surface().DrawBitmap(black, 10, 10, 0, nullptr, 255, nullptr);
    EXPECT_NEAR(InkOf(ColorAt(canvas.Image(), 15, 15)), 128, 1) << "255 keeps the painter's own";
}

// Follows one picture through drawings without an owner, a first drawing with one and a repeat,
// then does the same for a raster without and with an effect. The steps share the canvas and the
// picture's cache, so they can't be reordered freely.
TEST(BitmapPainting, PicturesReplayAsVectorsOrDrawFromTheCache)
{
    const GuiBitmap picture = RedLeftBlueRightPicture(20, 20);
    Canvas canvas;
    SaveImageOnFailure keep(canvas.Image(), "canvas");
    Owner owner;
    // Drawn twice so that a cache made only on a repeat would show up as well.
    for (int drawing = 0; drawing < 2; ++drawing)
        EXPECT_TRUE(
            DrawBitmapOnPainter(&canvas.Painter(), picture, 0, 0, 20, 20, 0, 0, 0, 20, 20, nullptr, 255, nullptr));
    EXPECT_FALSE(picture.GetImp()->HasEffectCache()) << "without owner every drawing replays the vectors";
    EXPECT_TRUE(IsMostlyRed(ColorAt(canvas.Image(), 5, 5)));

    ASSERT_TRUE(DrawBitmapOnPainter(&canvas.Painter(), picture, 40, 40, 60, 60, 0, 0, 0, 20, 20, nullptr, 255, &owner));
    ASSERT_TRUE(picture.GetImp()->HasEffectCache());
    const BitmapEffectCache& cache = picture.GetImp()->GetEffectCache();
    EXPECT_EQ(cache.GetEntryCount(), 1u);
    // The drawing had no effect list, yet its entry is found under a list holding a
    // ForceRasterEffect, together with the source, the destination and the angle.
    const BitmapEffectCacheEntry* entry = cache.FindEntry(
        BuildEffectCacheKey(ListOf(new ForceRasterEffect()).Get(), GuiRect(0, 0, 20, 20), GuiRect(40, 40, 60, 60), 0));
    ASSERT_NE(entry, nullptr) << "cached under FR:";
    EXPECT_TRUE(IsMostlyBlue(ColorAt(canvas.Image(), 55, 50)));

    // Changing the stored pixels shows that a hit draws them without running anything.
    entry->m_Image->fill(Qt::green);
    // The arguments must equal those of the previous drawing, since both rectangles and the angle
    // go into the key.
    ASSERT_TRUE(DrawBitmapOnPainter(&canvas.Painter(), picture, 40, 40, 60, 60, 0, 0, 0, 20, 20, nullptr, 255, &owner));
    // Column 45 lies in the left half, which would be red if the picture had been drawn afresh.
    EXPECT_TRUE(PixelIs(canvas.Image(), 45, 50, 0xFF00FF00u));
    EXPECT_EQ(cache.GetEntryCount(), 1u);

    const GuiBitmap raster = RasterBitmap(RedLeftBlueRight(20, 20));
    DrawBitmapOnPainter(&canvas.Painter(), raster, 0, 0, 20, 20, 0, 0, 0, 20, 20, nullptr, 255, &owner);
    EXPECT_EQ(raster.GetImp()->GetEffectCache().GetEntryCount(), 0u) << "a raster bitmap without effects needs none";
    // Saturation 0 removes the colour, so the pixel that was pure red must end with equal red and
    // blue.
    const BitmapEffectListRef grey = ListOf(new SaturationEffect(0));
    DrawBitmapOnPainter(&canvas.Painter(), raster, 0, 0, 20, 20, 0, 0, 0, 20, 20, grey.Get(), 255, &owner);
    EXPECT_EQ(raster.GetImp()->GetEffectCache().GetEntryCount(), 1u);
    EXPECT_EQ(qRed(ColorAt(canvas.Image(), 5, 5)), qBlue(ColorAt(canvas.Image(), 5, 5)));
}

// Draws the same picture at the same angle with a neutral effect and with a horizontal flip; red
// must end at the bottom in one case and at the top in the other.
TEST(BitmapPainting, AHorizontallyFlippedPictureTurnsTheOtherWay)
{
    const GuiBitmap picture = RedLeftBlueRightPicture(20, 10);
    // Each effect is created in the table and given to a list in its own round of the loop.
    // Saturation 1 stands in for no flip, so both cases go through an effect list.
    struct Case
    {
        const char* name;
        BitmapEffect* effect;
        bool redAtBottom;
    } cases[] = {{"unflipped", new SaturationEffect(1), true}, {"flipped", new FlipEffect(true, false), false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Canvas canvas;
        SaveImageOnFailure keep(canvas.Image(), c.name);
        const BitmapEffectListRef list = ListOf(c.effect);
        ASSERT_TRUE(DrawBitmapOnPainter(&canvas.Painter(), picture, 40, 45, 60, 55, kQuarterTurn, 0, 0, 20, 10,
                                        list.Get(), 255, nullptr));
        EXPECT_EQ(IsMostlyRed(ColorAt(canvas.Image(), 50, 57)), c.redAtBottom);
        // The two samples are expected to differ, so a drawing that leaves the canvas blank fails
        // in either case.
        EXPECT_EQ(IsMostlyRed(ColorAt(canvas.Image(), 50, 43)), !c.redAtBottom);
    }
}

// Gives an owner, which on the canvas leads to a cached image, and checks that a printer still
// gets none.
TEST(BitmapPainting, PrintersNeverMakeACache)
{
    const GuiBitmap picture = RedLeftBlueRightPicture(20, 20);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    // Output goes to a PDF file, so the test needs no real printer.
    printer.setOutputFileName(ToQString(TempFile("print.pdf").GetPath()));
    QPainter painter(&printer);
    Owner owner;
    // The result must be true, or the absent cache could just mean that nothing was drawn.
    EXPECT_TRUE(DrawBitmapOnPainter(&painter, picture, 0, 0, 200, 200, 0, 0, 0, 20, 20, nullptr, 255, &owner));
    EXPECT_FALSE(picture.GetImp()->HasEffectCache());
    painter.end();
}

// Covers two limits at once: the first drawing lies wholly inside the caller's clip and is cut by
// its destination, the second crosses the clip's right edge at x 50.
TEST(BitmapPainting, PicturesStayInTheirDestinationAndTheCallersClip)
{
    // The drawing spills far beyond its bounds.
    const GuiBitmap picture =
        PictureBitmap(QRect(0, 0, 20, 20), [](QPainter& painter) { painter.fillRect(-50, -50, 120, 120, Qt::red); });
    Canvas canvas;
    SaveImageOnFailure keep(canvas.Image(), "canvas");
    canvas.Surface().SetClipRegion(GuiClipRegion(0, 0, 50, 100), nullptr);
    canvas.Surface().DrawBitmapPart(picture, 10, 10, 30, 30, 0, 0, 0, 20, 20, nullptr, 255, nullptr);
    canvas.Surface().DrawBitmapPart(picture, 40, 60, 60, 80, 0, 0, 0, 20, 20, nullptr, 255, nullptr);
    EXPECT_EQ(TestSupport::InkBounds(canvas.Snapshot().copy(0, 0, 100, 40), kWhitePixel), QRect(10, 10, 20, 20));
    // The copy starts at y 50, so the destination's top at 60 shows as 10. Of the columns 40 to 59
    // only 40 to 49 are left.
    EXPECT_EQ(TestSupport::InkBounds(canvas.Snapshot().copy(0, 50, 100, 50), kWhitePixel), QRect(40, 10, 10, 20))
        << "cut at the caller's clip";
    // Fills far past the clip on purpose: column 49 turns blue and column 50 stays white only if
    // drawing the pictures left the clip in place.
    canvas.Surface().FillRect(GuiRect(0, 0, 100, 100), kBlue, false);
    EXPECT_TRUE(PixelIs(canvas.Image(), 49, 99, kBluePixel));
    EXPECT_TRUE(PixelIs(canvas.Image(), 50, 0, kWhitePixel)) << "the clip is still in force";
}

// The red value of a pixel names the bitmap column it came from, so each sample shows exactly how
// the tiles are placed.
TEST(BitmapPainting, TilesStartAtThePhaseAndTheClipComesBack)
{
    // Column x of the bitmap has red x.
    const GuiBitmap ruler = RasterBitmap(PaintedImage(64, 4, [](int x, int) { return qRgb(x, 0, 0); }));
    Canvas canvas(120, 20);
    SaveImageOnFailure keep(canvas.Image(), "canvas");
    canvas.Surface().SetClipRegion(GuiClipRegion(0, 0, 110, 20), nullptr);
    // A tile starts at x 10, so column x shows bitmap column (x - 10) modulo 64: 0 gives 54, 9
    // gives 63, 74 gives 0 again and 99 gives 25. Row 5 lies in the second row of tiles, as the
    // bitmap is 4 high.
    canvas.Surface().DrawTiledBitmap(ruler, GuiRect(0, 0, 100, 6), GuiPoint(10, 0));
    EXPECT_EQ(qRed(ColorAt(canvas.Image(), 0, 0)), 54);
    EXPECT_EQ(qRed(ColorAt(canvas.Image(), 9, 0)), 63);
    EXPECT_EQ(qRed(ColorAt(canvas.Image(), 10, 0)), 0);
    EXPECT_EQ(qRed(ColorAt(canvas.Image(), 74, 0)), 0);
    EXPECT_EQ(qRed(ColorAt(canvas.Image(), 99, 5)), 25) << "rows tile too";
    EXPECT_EQ(canvas.Ink(), QRect(0, 0, 100, 6)) << "nothing beyond the destination";
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    canvas.Surface().GetClipRegion().GetRect(left, top, right, bottom);
    EXPECT_EQ(right, 110) << "the caller's clip is back";
    // Tiling an empty bitmap must do nothing; the ink below is the same as before the call.
    canvas.Surface().DrawTiledBitmap(GuiBitmap(static_cast<GuiBitmapImp*>(nullptr)), GuiRect(0, 10, 100, 20),
                                     GuiPoint(0, 0));
    EXPECT_EQ(canvas.Ink(), QRect(0, 0, 100, 6));
}

// With a flip height of 100 set, bitmap positions are mirrored vertically while vector graphics
// keep the coordinates they are given.
TEST(BitmapPainting, BitmapsAreMirroredAndVectorGraphicsAreNot)
{
    const GuiBitmap red = RasterBitmap(PaintedImage(5, 5, [](int, int) { return kRedPixel; }));
    Canvas canvas;
    SaveImageOnFailure keep(canvas.Image(), "canvas");
    canvas.Surface().SetFlipHeight(100);
    canvas.Surface().DrawBitmap(red, 10, 20, 0, nullptr, 255, nullptr);
    // Only the anchor is mirrored: y 20 becomes 80, and the bitmap extends down from there.
    EXPECT_EQ(canvas.Ink(), QRect(10, 80, 5, 5));
    canvas.Surface().DrawBitmapPart(red, 50, 20, 55, 25, 0, 0, 0, 5, 5, nullptr, 255, nullptr);
    // Here both edges are mirrored, 20 to 80 and 25 to 75, so the part covers rows 75 to 79. That
    // differs from the whole bitmap above, which starts at 80.
    EXPECT_TRUE(PixelIs(canvas.Image(), 52, 77, kRedPixel));

    const GuiVectorGraphic graphic(ResId(L"Drawing"));
    ASSERT_EQ(graphic.GetWidth(), 40);
    canvas.Surface().DrawVectorGraphic(graphic, 20, 30);
    EXPECT_TRUE(PixelIs(canvas.Image(), 20, 30, kBluePixel));
    // With a width of 40 from x 20, column 59 is the last one painted and 60 is still white.
    EXPECT_TRUE(PixelIs(canvas.Image(), 59, 49, kBluePixel));
    EXPECT_TRUE(PixelIs(canvas.Image(), 60, 49, kWhitePixel));
    canvas.Surface().DrawVectorGraphicInRect(graphic, GuiRect(0, 90, 10, 100));
    EXPECT_TRUE(PixelIs(canvas.Image(), 9, 99, kBluePixel));

    // TempFile only builds a path, so nothing exists under this name. A graphic that did not load,
    // a null painter and an empty bitmap must each be reported as false.
    const GuiVectorGraphic missing(TempFile("missing.svg"));
    EXPECT_FALSE(DrawVectorGraphicOnPainter(&canvas.Painter(), missing, GuiRect(0, 0, 100, 100)));
    EXPECT_FALSE(DrawBitmapOnPainter(nullptr, red, 0, 0, 5, 5, 0, 0, 0, 5, 5, nullptr, 255, nullptr));
    EXPECT_FALSE(DrawBitmapOnPainter(&canvas.Painter(), GuiBitmap(static_cast<GuiBitmapImp*>(nullptr)), 0, 0, 5, 5, 0,
                                     0, 0, 5, 5, nullptr, 255, nullptr));
}
