/*
 * Draws on small in-memory canvases through QtSurface and judges the result by reading pixels
 * back: single colours, pixel counts, and the smallest rectangle that holds ink. Scale, origin,
 * mirroring and the half-pixel offset feed the painter's transform, while options and the clip
 * decide how and where later calls draw. Most tests set such state first, draw, and compare with
 * positions worked out by hand. The last tests cover surfaces with no painter, with a borrowed
 * one, copying between surfaces, and SVG output.
 */
#include "Gui/Drawing/GuiFont.h"
#include "Gui/Drawing/GuiOutlineDesc.h"
#include "Gui/Drawing/GuiShadowDesc.h"
#include "SurfaceCanvas.h"
#include "TestSupport/StandardErrorCapture.h"

#include <QBuffer>
#include <QPixmap>
#include <QSvgGenerator>
#include <functional>
#include <vector>

using namespace SurfaceTests;
using TestSupport::ColorAt;
using TestSupport::PixelIs;
using TestSupport::SaveImageOnFailure;

namespace {

// Runs of columns (or rows) whose test holds, as [first, last] pairs.
std::vector<std::pair<int, int>> Runs(int count, const std::function<bool(int)>& inked)
{
    // An index that directly follows the last run extends it; any other starts a new run. Ink at
    // 3, 4 and 7 gives [3, 4] and [7, 7]. With no ink the result is empty.
    std::vector<std::pair<int, int>> runs;
    for (int i = 0; i < count; ++i)
    {
        if (!inked(i))
            continue;
        if (!runs.empty() && runs.back().second == i - 1)
            runs.back().second = i;
        else
            runs.push_back({i, i});
    }
    return runs;
}

// Angles count 8192 to a degree: the test for turned text passes 90 * 8192 for a quarter turn.
GuiFont TestFont(int size = 20, int angle = 0)
{
    return GuiFont(L"DejaVu Sans", size, angle, false, false, false, 0);
}

} // namespace

TEST(QtSurface, ScaleAndOriginMapLogicalPointsToDevicePixels)
{
    Canvas canvas(40, 40);
    SaveImageOnFailure keep(canvas.Image(), "canvas");
    GuiSurface& surface = canvas.Surface();
    surface.SetScale(2, 2);
    surface.SetOrigin(100, 50);
    // Two logical units are one device pixel.
    surface.FillRect(GuiRect(100, 50, 102, 52), kBlack, false);
    // A device position is (logical - origin) / scale: (120 - 100) / 2 = 10 and (70 - 50) / 2 =
    // 10.
    surface.FillRect(GuiRect(120, 70, 122, 72), kRed, false);
    EXPECT_TRUE(PixelIs(canvas.Image(), 0, 0, kBlackPixel));
    EXPECT_TRUE(PixelIs(canvas.Image(), 10, 10, kRedPixel));
    // Each square shrinks to a single pixel, so all but two of the 1600 stay white. Any smeared
    // edge would lower the count further.
    EXPECT_EQ(TestSupport::CountPixels(canvas.Image(), kWhitePixel), 40 * 40 - 2);

    // Only the zero factor is replaced. The transform holds the inverse of the scale, so a zero
    // left in place would mean a division by zero.
    surface.SetScale(0, 2);
    EXPECT_EQ(surface.GetScaleX(), 1.0f) << "a zero factor is taken as 1";
    EXPECT_EQ(surface.GetScaleY(), 2.0f);
    EXPECT_EQ(canvas.Painter().worldTransform().m11(), 1.0);
}

TEST(QtSurface, OriginOffsetIsRoundedDownUnlessExact)
{
    Canvas canvas(20, 20);
    SaveImageOnFailure keep(canvas.Image(), "canvas");
    QtSurface& surface = canvas.Surface();
    surface.SetScale(2, 2);
    // The offset is -origin / scale, here -3 / 2 = -1.5, and is rounded down to whole pixels by
    // default.
    surface.SetOrigin(3, 3);
    EXPECT_EQ(canvas.Painter().worldTransform().dx(), -2.0) << "floor(-1.5)";

    bool exact = true;
    // The option takes a pointer to its value. Setting it does not rebuild the transform; the
    // repeated SetOrigin below does that, even though the origin is the same.
    surface.SetOption(SURFACE_OPTION_EXACT_ORIGIN, &exact);
    EXPECT_EQ(canvas.Painter().worldTransform().dx(), -2.0) << "takes effect with the next change of the transform";
    surface.SetOrigin(3, 3);
    EXPECT_EQ(canvas.Painter().worldTransform().dx(), -1.5);
    EXPECT_EQ(canvas.Painter().worldTransform().dy(), -1.5);
    // Logical 5 to 9 is device 1 to 3 now: two whole pixels, nothing beside them.
    surface.FillRect(GuiRect(5, 5, 9, 9), kBlack, false);
    // 5 / 2 - 1.5 = 1 and 9 / 2 - 1.5 = 3. With the rounded offset of -2 the edges would fall on
    // 0.5 and 2.5 and blur.
    EXPECT_EQ(canvas.Ink(), QRect(1, 1, 2, 2));
    EXPECT_EQ(TestSupport::CountPixels(canvas.Image(), kBlackPixel), 4);
}

TEST(QtSurface, HalfPixelOffsetShiftsByHalfADevicePixel)
{
    Canvas canvas(10, 10);
    SaveImageOnFailure keep(canvas.Image(), "canvas");
    canvas.Surface().SetHalfPixelOffset(true);
    EXPECT_EQ(canvas.Painter().worldTransform().dx(), 0.5);
    EXPECT_EQ(canvas.Painter().worldTransform().dy(), 0.5);
    canvas.Surface().FillRect(GuiRect(2, 2, 4, 4), kBlack, false);
    // Device 2.5 to 4.5: one whole pixel, half pixels around it.
    EXPECT_TRUE(PixelIs(canvas.Image(), 3, 3, kBlackPixel));
    // Column 2 is covered from 2.5 to 3, half its width, which antialiasing turns into about half
    // of 255. The margin of 2 leaves room for rounding.
    EXPECT_NEAR(InkOf(ColorAt(canvas.Image(), 2, 3)), 128, 2);
    EXPECT_NEAR(InkOf(ColorAt(canvas.Image(), 4, 3)), 128, 2);
    EXPECT_EQ(canvas.Ink(), QRect(2, 2, 3, 3));
}

TEST(QtSurface, FlipHeightMirrorsRowsAndTextBaselines)
{
    Canvas canvas(40, 100);
    SaveImageOnFailure keep(canvas.Image(), "canvas");
    QtSurface& surface = canvas.Surface();
    surface.SetFlipHeight(100);
    surface.FillRect(GuiRect(10, 10, 20, 30), kBlack, false);
    // Mirroring maps y to 100 - y, so 10 and 30 become 90 and 70. The larger logical y becomes the
    // top, and the exclusive end 90 makes row 89 the last.
    EXPECT_EQ(canvas.Ink(), QRect(QPoint(10, 70), QPoint(19, 89)));

    // Text at y 10 has its baseline on row 90, as unmirrored text at y 90 does.
    const GuiFont font = TestFont();
    // Each case is drawn once mirrored at y 10 and once plain at y 90. Equal pictures mean that
    // only the position is mirrored while the letters stay upright.
    struct Case
    {
        const char* name;
        std::function<void(GuiSurface&, int y)> draw;
    } cases[] = {
        {"horizontal", [&](GuiSurface& s, int y) { s.DrawHorizontalText(2, y, L"Hx", font, kBlack); }},
        {"with font", [&](GuiSurface& s, int y) { s.DrawTextWithFont(2, y, L"Hx", font, kBlack); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Canvas flipped(40, 100);
        flipped.Surface().SetFlipHeight(100);
        c.draw(flipped.Surface(), 10);
        Canvas plain(40, 100);
        c.draw(plain.Surface(), 90);
        // Two blank pictures would also be equal, so this first makes sure that text was drawn at
        // all.
        EXPECT_FALSE(plain.Ink().isNull());
        EXPECT_EQ(flipped.Image(), plain.Image());
        EXPECT_LE(plain.Ink().bottom(), 90);
        // Neither letter of "Hx" reaches below the baseline, so the lowest ink has to lie next to
        // row 90.
        EXPECT_GE(plain.Ink().bottom(), 88);
    }

    surface.SetOrigin(5, 7);
    EXPECT_EQ(canvas.Painter().worldTransform().dy(), 7.0) << "origin y stored as -7 while mirroring";
}

// The way back multiplies by the scale and adds the origin: device 10 and 30 give 10 * 2 + 100 =
// 120 and 30 * 2 + 100 = 160. Mirroring turns rows 10 and 30 into 90 and 70, which are swapped to
// keep top above bottom. An all-zero rectangle stands for unset and must not pick up the origin,
// or it would come back as 100 instead of 0.
TEST(QtSurface, UpdateRectangleComesBackInLogicalUnits)
{
    struct Case
    {
        const char* name;
        float scale;
        GuiPoint origin;
        int flip;
        GuiRect device;
        GuiRect logical;
    } cases[] = {
        {"unset stays zero", 2, GuiPoint(100, 0), 0, GuiRect(0, 0, 0, 0), GuiRect(0, 0, 0, 0)},
        {"scaled and moved", 2, GuiPoint(100, 0), 0, GuiRect(10, 20, 30, 40), GuiRect(120, 40, 160, 80)},
        {"mirrored, top and bottom swapped", 1, GuiPoint(0, 0), 100, GuiRect(0, 10, 50, 30), GuiRect(0, 70, 50, 90)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Canvas canvas(10, 10);
        QtSurface& surface = canvas.Surface();
        surface.SetScale(c.scale, c.scale);
        surface.SetFlipHeight(c.flip);
        surface.SetOrigin(c.origin.m_X, c.origin.m_Y);
        // Takes device units, whereas the getter below answers in logical ones, so the scale,
        // mirroring and origin set above all enter the result.
        surface.SetUpdateRect(c.device);
        EXPECT_TRUE(surface.GetUpdateRect() == c.logical);
    }
}

TEST(QtSurface, OnePixelOutlineCoversExactlyTheHalfOpenRectangle)
{
    Canvas canvas(20, 20);
    SaveImageOnFailure keep(canvas.Image(), "canvas");
    canvas.SnapPens();
    canvas.Surface().DrawRectangle(2, 2, 12, 12, GuiPen(kBlack));
    EXPECT_EQ(canvas.Ink(), QRect(QPoint(2, 2), QPoint(11, 11)));
    // Four sides of 10 pixels share their corners: 4 * 10 - 4 = 36.
    EXPECT_EQ(TestSupport::CountPixels(canvas.Image(), kBlackPixel), 36) << "four sides of ten, one pixel wide";
    EXPECT_TRUE(PixelIs(canvas.Image(), 6, 6, kWhitePixel));
}

// On a snapping surface a pen thinner than a pixel still covers one whole pixel. Black pays for
// the missing width with a lighter grey, 0x80 at half a pixel, while another colour such as red is
// kept unchanged.
TEST(QtSurface, SnappingSurfaceDrawsThinPensAsWholePixels)
{
    const GuiColor kInvisibleGrey(0xFFFFFFFFu);
    struct Case
    {
        const char* name;
        GuiPen pen;
        QRgb color;
    } cases[] = {
        {"half-pixel black: grey 128", GuiPen(kBlack, 0.5f, false), 0xFF808080u},
        {"0.002 black: grey 255, invisible", GuiPen(kBlack, 0.002f, false), ToQRgb(kInvisibleGrey)},
        {"half-pixel red stays red", GuiPen(kRed, 0.5f, false), kRedPixel},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Canvas canvas(30, 30);
        SaveImageOnFailure keep(canvas.Image(), "canvas");
        canvas.SnapPens();
        canvas.Surface().DrawRectangle(5, 5, 25, 25, c.pen);
        EXPECT_TRUE(PixelIs(canvas.Image(), 5, 15, c.color));
        // The bottom coordinate 25 is exclusive, so that side lies on row 24.
        EXPECT_TRUE(PixelIs(canvas.Image(), 15, 24, c.color));
        EXPECT_TRUE(PixelIs(canvas.Image(), 6, 15, kWhitePixel)) << "one pixel wide";
        // White and the pen's colour make two. The grey that equals white leaves just one, hence
        // "at most".
        EXPECT_LE(TestSupport::CountDistinctColors(canvas.Image()), 2) << "no antialiased edge";
    }
}

TEST(QtSurface, WideningPenSnapsToWholePixelsOnlyOnASnappingSurface)
{
    // The ink across the top side of a rectangle, in pixel widths.
    const auto inkAcrossTopSide = [](const Canvas& canvas) {
        // Adds up the coverage of column 30 over rows 0 to 19. That crosses the top side at 10 and
        // stops well before the bottom side at 50, so the sum is the pen width in pixels.
        double ink = 0;
        for (int y = 0; y < 20; ++y)
            ink += InkOf(ColorAt(canvas.Image(), 30, y)) / 255.0;
        return ink;
    };
    Canvas snapping(60, 60);
    snapping.SnapPens();
    snapping.Surface().DrawRectangle(10, 10, 50, 50, GuiPen(kBlack, 2.7f, false));
    // One unbroken run of pure black rules out both a gap and a soft edge within the side.
    EXPECT_EQ(Runs(20, [&](int y) { return ColorAt(snapping.Image(), 30, y) == kBlackPixel; }).size(), 1u);
    // The 2.7 wide pen comes out as 2 full pixels when snapped; the plain canvas below keeps about
    // 2.7 through partly covered rows.
    EXPECT_DOUBLE_EQ(inkAcrossTopSide(snapping), 2.0);

    Canvas plain(60, 60);
    plain.Surface().DrawRectangle(10, 10, 50, 50, GuiPen(kBlack, 2.7f, false));
    EXPECT_NEAR(inkAcrossTopSide(plain), 2.7, 0.1);
}

TEST(QtSurface, DottedAndDashedLinesFollowTheirPattern)
{
    // The row lies far from the canvas edge, so a 2-wide pen centred on y 20 fully covers rows 19
    // and 20.
    const int kRow = 20;
    // Dots of a 2-wide pen 4 apart: round, 2 wide, centres 6 apart.
    Canvas dotted(120, 40);
    SaveImageOnFailure keepDots(dotted.Image(), "dots");
    // The last two arguments are the gap and the dash length. A length of 0 asks for dots, and
    // their centres are one pen width plus the gap apart: 2 + 4 = 6.
    dotted.Surface().DrawLine(GuiPen(kBlack, 2, false), 10, kRow, 100, kRow, GuiColor(), 4, 0);
    // Adds the two rows the pen covers, since a round dot is centred on the border between them.
    // The threshold leaves out faint antialiased pixels.
    const auto dots = Runs(120, [&](int x) {
        return InkOf(ColorAt(dotted.Image(), x, kRow)) + InkOf(ColorAt(dotted.Image(), x, kRow - 1)) > 60;
    });
    ASSERT_GE(dots.size(), 10u);
    for (size_t i = 1; i < dots.size(); ++i)
    {
        SCOPED_TRACE(i);
        // The middle of a run of whole columns moves in steps of a half, so a tolerance just above
        // 0.5 accepts one such step.
        EXPECT_NEAR((dots[i].first + dots[i].second) / 2.0 - (dots[i - 1].first + dots[i - 1].second) / 2.0, 6.0, 0.51);
        EXPECT_LE(dots[i].second - dots[i].first + 1, 3) << "about a pen width across";
    }

    // Dashes 3 long with gaps of 4, flat ends.
    Canvas dashed(120, 40);
    SaveImageOnFailure keepDashes(dashed.Image(), "dashes");
    dashed.Surface().DrawLine(GuiPen(kBlack, 2, false), 10, kRow, 100, kRow, GuiColor(), 4, 3);
    const auto dashes = Runs(120, [&](int x) { return ColorAt(dashed.Image(), x, kRow) == kBlackPixel; });
    // A period of 3 + 4 = 7 over a length of 90 gives 12 full periods and a rest.
    ASSERT_GE(dashes.size(), 12u);
    // Stops before the last dash, which the end of the line may cut short and which has no
    // following gap to measure.
    for (size_t i = 0; i + 1 < dashes.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(dashes[i].second - dashes[i].first + 1, 3);
        EXPECT_EQ(dashes[i + 1].first - dashes[i].second - 1, 4);
    }
    // The pattern starts with a full dash at the line's start, not with a gap.
    EXPECT_EQ(dashes.front().first, 10);
}

TEST(QtSurface, LineTakesTheColourOverrideAndKeepsThePainterPen)
{
    Canvas canvas(40, 40);
    SaveImageOnFailure keep(canvas.Image(), "canvas");
    canvas.SnapPens();
    const QPen before = canvas.Painter().pen();
    // The blue argument replaces the pen's black. The later call passes GuiColor(), which is
    // transparent, and so keeps the pen's own colour.
    canvas.Surface().DrawLine(GuiPen(kBlack, 1, false), 5, 10, 35, 10, kBlue, 0, 0);
    // The end point is exclusive: columns 5 to 34, and a single row because the pen is snapped.
    EXPECT_EQ(canvas.Ink(), QRect(QPoint(5, 10), QPoint(34, 10)));
    EXPECT_TRUE(PixelIs(canvas.Image(), 20, 10, kBluePixel));
    // DrawLine needs a pen of its own for the stroke, so the painter's earlier pen has to be back
    // afterwards.
    EXPECT_EQ(canvas.Painter().pen(), before);
    // Thinner than a pixel on a snapping surface: one pixel of grey.
    canvas.Surface().DrawLine(GuiPen(kBlack, 0.5f, false), 5, 20, 35, 20, GuiColor(), 0, 0);
    EXPECT_TRUE(PixelIs(canvas.Image(), 20, 20, 0xFF808080u));
    EXPECT_TRUE(PixelIs(canvas.Image(), 20, 21, kWhitePixel));
}

// Row 20 lies midway between top and bottom, where only a vertical side can leave ink; column 20
// is read for the two horizontal sides.
TEST(QtSurface, BracketsLeaveOneSideOpen)
{
    struct Case
    {
        const char* name;
        bool left;
        int openColumn;
        int closedColumn;
    } cases[] = {{"left bracket", true, 29, 10}, {"right bracket", false, 10, 30}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Canvas canvas(40, 40);
        SaveImageOnFailure keep(canvas.Image(), "canvas");
        canvas.SnapPens();
        if (c.left)
            canvas.Surface().DrawLeftBracket(10, 10, 30, 30, GuiPen(kBlack));
        else
            canvas.Surface().DrawRightBracket(10, 10, 30, 30, GuiPen(kBlack));
        EXPECT_TRUE(PixelIs(canvas.Image(), c.closedColumn, 20, kBlackPixel));
        EXPECT_TRUE(PixelIs(canvas.Image(), c.openColumn, 20, kWhitePixel));
        EXPECT_TRUE(PixelIs(canvas.Image(), 20, 10, kBlackPixel)) << "top side";
        // The bottom side lies on row 30 itself, unlike DrawRectangle, where the given bottom is
        // exclusive and the side lies one row higher.
        EXPECT_TRUE(PixelIs(canvas.Image(), 20, 30, kBlackPixel)) << "bottom side";
    }
}

TEST(QtSurface, CirclesFillTheirTwoRadiusSquare)
{
    Canvas canvas(60, 60);
    SaveImageOnFailure keep(canvas.Image(), "canvas");
    canvas.Surface().FillCircle(20, 20, 5, kBlack);
    // Centre 20 with radius 5 spans 15 to 25, the end excluded, so the ink is 10 pixels wide and
    // high.
    EXPECT_EQ(canvas.Ink(), QRect(15, 15, 10, 10));
    EXPECT_TRUE(PixelIs(canvas.Image(), 20, 20, kBlackPixel));
    EXPECT_TRUE(PixelIs(canvas.Image(), 15, 15, kWhitePixel)) << "round, not square";

    Canvas outlined(60, 60);
    outlined.Surface().DrawCircle(30, 30, 10, GuiPen(kBlack));
    EXPECT_TRUE(PixelIs(outlined.Image(), 30, 30, kWhitePixel)) << "no fill";
    EXPECT_TRUE(outlined.Ink().contains(QRect(20, 20, 20, 20)));
    // The one-pixel pen is centred on the circle from 20 to 40, so it may reach half a pixel
    // further out, from 19.5 to 40.5. That touches columns 19 to 40, which are 22.
    EXPECT_TRUE(QRect(19, 19, 22, 22).contains(outlined.Ink()));

    Canvas centred(60, 60);
    // 20.7 becomes 20, so the ink is the same as for the whole-number circle above. Rounding would
    // have shifted it by one pixel.
    centred.Surface().FillCircleF(20.7, 20.7, 5, kBlack);
    EXPECT_EQ(centred.Ink(), QRect(15, 15, 10, 10)) << "the double centre is truncated";
}

TEST(QtSurface, TornShapeSidesZigzagByTheirHeight)
{
    struct Case
    {
        int height;
        // Points along one torn side; the taller shape has more. Every other one touches the edge,
        // so 7 points give (7 + 1) / 2 = 4 runs of ink and 11 give 6.
        size_t points;
    } cases[] = {{100, 7}, {400, 11}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.height);
        // Leaves 10 blank rows above and below the shape, whatever its height.
        Canvas canvas(200, c.height + 20);
        SaveImageOnFailure keep(canvas.Image(), "canvas");
        canvas.Surface().FillRoundedShape(GuiRect(20, 10, 180, 10 + c.height), kBlack, 8, SHAPE_TORN_BOTH, nullptr,
                                          nullptr);
        // Just inside each side the fill reaches out only near the points on the edge:
        // every other point of the side, (n + 1) / 2 of them.
        const auto nearLeftEdge =
            Runs(canvas.Image().height(), [&](int y) { return InkOf(ColorAt(canvas.Image(), 21, y)) > 128; });
        // The shape ends before column 180, so 178 is one pixel inside its last column, just as 21
        // is one inside column 20 on the left.
        const auto nearRightEdge =
            Runs(canvas.Image().height(), [&](int y) { return InkOf(ColorAt(canvas.Image(), 178, y)) > 128; });
        EXPECT_EQ(nearLeftEdge.size(), (c.points + 1) / 2);
        EXPECT_EQ(nearRightEdge.size(), (c.points + 1) / 2);
        EXPECT_TRUE(PixelIs(canvas.Image(), 100, 10 + c.height / 2, kBlackPixel));
    }
}

TEST(QtSurface, RoundedShapeKindsShadowAndOutline)
{
    struct Case
    {
        const char* name;
        int kind;
        // A round corner leaves the corner pixel of the bounding rectangle white; a square one
        // fills it. That single pixel is what the test reads.
        bool topLeftRound;
        bool topRightRound;
    } cases[] = {
        {"rounded", SHAPE_ROUNDED, true, true},
        {"unknown kind is rounded", 17, true, true},
        {"rounded left", SHAPE_ROUNDED_LEFT, true, false},
        {"rounded right", SHAPE_ROUNDED_RIGHT, false, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Canvas canvas(100, 60);
        SaveImageOnFailure keep(canvas.Image(), "canvas");
        canvas.Surface().FillRoundedShape(GuiRect(10, 10, 90, 50), kBlack, 10, c.kind, nullptr, nullptr);
        EXPECT_EQ(ColorAt(canvas.Image(), 10, 10) == kWhitePixel, c.topLeftRound);
        EXPECT_EQ(ColorAt(canvas.Image(), 89, 10) == kWhitePixel, c.topRightRound);
        EXPECT_TRUE(PixelIs(canvas.Image(), 50, 30, kBlackPixel));
        // Rounding takes away corners but not the extent: the straight parts still touch all four
        // sides, 80 by 40.
        EXPECT_EQ(canvas.Ink(), QRect(10, 10, 80, 40));
    }

    Canvas canvas(100, 60);
    SaveImageOnFailure keep(canvas.Image(), "shadow");
    // The offset (4, 5) moves the 10 to 60 by 10 to 40 shape to 14 to 64 by 15 to 45. So (62, 42)
    // is in the shadow alone, while (12, 43) is left of it and below the shape. Radius 0 keeps the
    // corners square.
    const GuiShadowDesc shadow(4, 5, kRed);
    const GuiOutlineDesc outline(2, kBlue);
    canvas.Surface().FillRoundedShape(GuiRect(10, 10, 60, 40), kBlack, 0, SHAPE_ROUNDED, &shadow, &outline);
    EXPECT_TRUE(PixelIs(canvas.Image(), 35, 25, kBlackPixel)) << "the shadow stays outside the shape";
    EXPECT_TRUE(PixelIs(canvas.Image(), 62, 42, kRedPixel));
    EXPECT_TRUE(PixelIs(canvas.Image(), 60, 25, kBluePixel)) << "outline on the edge";
    EXPECT_TRUE(PixelIs(canvas.Image(), 12, 43, kWhitePixel)) << "nothing left of the shadow's offset";
}

TEST(QtSurface, ClipRegionIsSavedRestoredAndRemoved)
{
    Canvas canvas(60, 60);
    SaveImageOnFailure keep(canvas.Image(), "canvas");
    QtSurface& surface = canvas.Surface();
    const GuiClipRegion first(10, 10, 20, 20);
    GuiClipRegion before;
    // The second argument receives the clip that was set before the call, so a caller can put it
    // back later.
    surface.SetClipRegion(first, &before);
    EXPECT_TRUE(before.IsEmpty()) << "no clip at first";
    GuiClipRegion saved;
    surface.SetClipRegion(GuiClipRegion(30, 30, 40, 40), &saved);
    // Swapping through one holder: the holder gets the second clip, the first is set.
    surface.SetClipRegion(saved, &saved);
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    // The swap above passed the same object as new clip and as holder. Had the old clip been
    // written into it before the new one was taken, the surface would have stayed on the second
    // clip.
    saved.GetRect(left, top, right, bottom);
    EXPECT_TRUE(GuiRect(left, top, right, bottom) == GuiRect(30, 30, 40, 40));
    surface.FillRect(GuiRect(0, 0, 60, 60), kBlack, false);
    EXPECT_EQ(canvas.Ink(), QRect(10, 10, 10, 10)) << "exactly the first clip again";

    // The clip counts from the device's corner: a later origin does not move it.
    surface.SetOrigin(5, 5);
    surface.FillRect(GuiRect(0, 0, 100, 100), kRed, false);
    // With the origin at 5 the fill covers more than the clip, and the 100 pixels from device 10
    // to 20 turn red. They are exactly the black ones from before.
    EXPECT_EQ(TestSupport::CountPixels(canvas.Image(), kRedPixel), 100);

    // An empty region means no clipping at all, not that everything is clipped away. A null holder
    // means the old clip is not wanted.
    surface.SetClipRegion(GuiClipRegion(), nullptr);
    EXPECT_TRUE(surface.GetClipRegion().IsEmpty());
    surface.FillRect(GuiRect(0, 0, 100, 100), kBlue, false);
    EXPECT_EQ(TestSupport::CountPixels(canvas.Image(), kBluePixel), 60 * 60) << "clipping off";
}

TEST(QtSurface, RoundedShapesStayInsideTheClip)
{
    Canvas canvas(100, 60);
    SaveImageOnFailure keep(canvas.Image(), "canvas");
    canvas.Surface().SetClipRegion(GuiClipRegion(0, 0, 40, 60), nullptr);
    const GuiShadowDesc shadow(5, 5, kRed);
    canvas.Surface().FillRoundedShape(GuiRect(10, 10, 90, 50), kBlack, 10, SHAPE_ROUNDED, &shadow, nullptr);
    // The clip's right edge 40 is exclusive, so 39 is the last inked column, although shape and
    // shadow both go on past it. Keeping the shadow outside the shape must not replace the
    // surface's own clip.
    EXPECT_EQ(canvas.Ink().right(), 39);
    EXPECT_TRUE(PixelIs(canvas.Image(), 30, 30, kBlackPixel));
}

TEST(QtSurface, QualityZeroAfterOneKeepsSnappingWithoutAntialiasing)
{
    Canvas canvas(60, 60);
    SaveImageOnFailure keep(canvas.Image(), "canvas");
    canvas.SnapPens();
    int quality = 0;
    canvas.Surface().SetOption(SURFACE_OPTION_QUALITY, &quality);
    EXPECT_FALSE(canvas.Painter().renderHints() & QPainter::Antialiasing);
    canvas.Surface().FillCircle(15, 15, 10, kBlack);
    // Only black and white may be present. Counted before the next rectangle, which adds a grey.
    EXPECT_EQ(TestSupport::CountDistinctColors(canvas.Image()), 2) << "hard edges";
    canvas.Surface().DrawRectangle(35, 35, 55, 55, GuiPen(kBlack, 0.5f, false));
    EXPECT_TRUE(PixelIs(canvas.Image(), 35, 45, 0xFF808080u)) << "still snapped to a grey pixel";

    quality = 2;
    canvas.Surface().SetOption(SURFACE_OPTION_QUALITY, &quality);
    EXPECT_TRUE(canvas.Painter().renderHints() & QPainter::Antialiasing);
    bool printing = false;
    canvas.Surface().SetOption(SURFACE_OPTION_IS_PRINTING, &printing);
    EXPECT_FALSE(printing);
    // A null value pointer must be tolerated. Nothing is compared afterwards; the call just has to
    // return.
    canvas.Surface().SetOption(SURFACE_OPTION_QUALITY, nullptr);
}

TEST(QtSurface, DrawCharUsesOnlyTheFontsOwnGlyphs)
{
    const GuiFont font = TestFont(24);
    Canvas canvas(60, 60);
    // The three calls that must draw nothing come first, so each can be compared with this same
    // blank picture.
    const QImage blank = canvas.Snapshot();
    // U+4E2D is not in DejaVu Sans: no other font stands in.
    canvas.Surface().DrawChar(10, 40, 0x4E2D, font, kBlack, 8192, 8192);
    EXPECT_EQ(canvas.Image(), blank);
    canvas.Surface().DrawChar(10, 40, 'H', font, GuiColor(), 8192, 8192);
    EXPECT_EQ(canvas.Image(), blank) << "transparent colour";
    canvas.Surface().DrawChar(10, 40, 'H', GuiFont(), kBlack, 8192, 8192);
    EXPECT_EQ(canvas.Image(), blank) << "null font";

    canvas.Surface().DrawChar(10, 40, 'H', font, kBlack, 8192, 8192);
    const QRect normal = canvas.Ink();
    EXPECT_FALSE(normal.isNull());
    Canvas doubled(60, 60);
    // 8192 stands for the normal size in the last two arguments, so 16384 doubles the width while
    // the height stays as it was.
    doubled.Surface().DrawChar(10, 40, 'H', font, kBlack, 16384, 8192);
    EXPECT_NEAR(doubled.Ink().width(), 2 * normal.width(), 2);
    EXPECT_NEAR(doubled.Ink().height(), normal.height(), 1);
}

TEST(QtSurface, FontAngleTurnsTextCounterClockwise)
{
    Canvas canvas(80, 80);
    SaveImageOnFailure keep(canvas.Image(), "canvas");
    canvas.Surface().DrawTextWithFont(40, 60, L"Hello", TestFont(16, 90 * 8192), kBlack);
    const QRect ink = canvas.Ink();
    // Unturned, the word is much wider than high, so a height of more than twice the width proves
    // the quarter turn.
    EXPECT_GT(ink.height(), 2 * ink.width()) << "upright";
    EXPECT_LE(ink.bottom(), 60) << "running upward from the start point";

    Canvas plain(80, 80);
    plain.Surface().DrawHorizontalText(5, 40, L"Hello", TestFont(16, 90 * 8192), kBlack);
    EXPECT_GT(plain.Ink().width(), 2 * plain.Ink().height()) << "horizontal text ignores the angle";

    // DrawText uses the font and pen the painter holds.
    Canvas current(80, 80);
    // This call leaves its font and blue pen on the painter, and the DrawText that follows has no
    // such arguments and depends on them.
    current.Surface().DrawHorizontalText(5, 20, L"A", TestFont(16), kBlue);
    current.Surface().DrawText(5, 60, L"Hello");
    // Looks only at rows 41 to 79, so the "A" with its baseline at 20 does not count towards the
    // width.
    EXPECT_GT(TestSupport::InkBounds(current.Image().copy(0, 41, 80, 39), kWhitePixel).width(), 20);
}

TEST(QtSurface, PathsPolygonsAndCurves)
{
    Canvas canvas(100, 100);
    SaveImageOnFailure keep(canvas.Image(), "canvas");
    QtSurface& surface = canvas.Surface();
    surface.DrawPolygon(GuiPointArray{{10, 10}, {40, 10}, {40, 40}, {10, 40}}, GuiPen(kBlue), GuiBrush(kRed));
    EXPECT_TRUE(PixelIs(canvas.Image(), 25, 25, kRedPixel));
    // The pen is centred on the edge at y 10 and reaches from 9.5 to 10.5, so row 9 is half
    // covered.
    EXPECT_NE(ColorAt(canvas.Image(), 25, 9), kWhitePixel) << "the outline reaches past the fill";

    // Whole-number and double calls add to the same path. The result is a triangle; filling it
    // closes the slanted side from (90, 40) back to (60, 10), which has y 35 at x 85, well below
    // the pixel tested.
    surface.BeginPath();
    surface.MoveToF(60.0, 10.0);
    surface.LineTo(90, 10);
    surface.LineToF(90.0, 40.0);
    surface.EndPath();
    surface.FillPath(GuiBrush(kBlack));
    EXPECT_TRUE(PixelIs(canvas.Image(), 85, 15, kBlackPixel));

    surface.BeginPath();
    surface.MoveTo(10, 60);
    // The curve starts at the point set by MoveTo, so three points make one complete curve. Its
    // middle is at x (10 + 3 * 20 + 3 * 30 + 40) / 8 = 25 and y (60 + 3 * 90 + 3 * 90 + 60) / 8 =
    // 82.5, the pixel read below.
    surface.AddBeziers(GuiPointArray{{20, 90}, {30, 90}, {40, 60}});
    surface.StrokePath(GuiPen());
    EXPECT_NE(ColorAt(canvas.Image(), 25, 82), kWhitePixel) << "the default pen strokes in black";

    // Without a path the first point is the start, so one curve takes four. Its middle is at
    // (77.5, 86.25).
    surface.StrokeBeziersF(GuiPointFArray{{60, 60}, {60, 95}, {95, 95}, {95, 60}}, GuiPen(kBlue, 2, false));
    EXPECT_NE(ColorAt(canvas.Image(), 77, 86), kWhitePixel);
    // The open curve is closed by the straight line between its ends. At x 54 the area runs from y
    // 50 down to 56, so row 53 is inside.
    surface.FillBeziers(GuiPointArray{{50, 50}, {50, 58}, {58, 58}, {58, 50}}, GuiBrush(kRed));
    EXPECT_TRUE(PixelIs(canvas.Image(), 54, 53, kRedPixel));
}

TEST(QtSurface, EmptyInputsDrawNothingAndChangeNoState)
{
    const GuiFont font = TestFont();
    // Red with an alpha of 0: the colour part must not make it count as visible.
    const GuiColor none(0x00FF0000u);
    struct Case
    {
        const char* name;
        std::function<void(QtSurface&)> draw;
    } cases[] = {
        {"inverted fill", [](QtSurface& s) { s.FillRect(GuiRect(30, 10, 10, 30), kBlack, false); }},
        {"empty fill", [](QtSurface& s) { s.FillRect(GuiRect(10, 10, 10, 30), kBlack, false); }},
        {"inverted double fill", [](QtSurface& s) { s.FillRectF(GuiRectF(10, 30, 30, 10), kBlack, false); }},
        {"transparent fill", [&](QtSurface& s) { s.FillRect(GuiRect(10, 10, 30, 30), none, false); }},
        {"inverted rectangle", [](QtSurface& s) { s.DrawRectangle(30, 10, 10, 30, GuiPen(kBlack)); }},
        {"null pen rectangle", [](QtSurface& s) { s.DrawRectangle(10, 10, 30, 30, GuiPen()); }},
        {"transparent pen rectangle", [&](QtSurface& s) { s.DrawRectangle(10, 10, 30, 30, GuiPen(none)); }},
        {"null pen bracket", [](QtSurface& s) { s.DrawLeftBracket(10, 10, 30, 30, GuiPen()); }},
        {"null pen line", [](QtSurface& s) { s.DrawLine(GuiPen(), 0, 0, 40, 40, kBlack, 0, 0); }},
        {"radius 0", [](QtSurface& s) { s.FillCircle(20, 20, 0, kBlack); }},
        {"negative radius", [](QtSurface& s) { s.DrawCircle(20, 20, -5, GuiPen(kBlack)); }},
        {"transparent circle", [&](QtSurface& s) { s.FillCircleF(20, 20, 5, none); }},
        {"transparent shape",
         [&](QtSurface& s) { s.FillRoundedShape(GuiRect(0, 0, 40, 40), none, 4, 0, nullptr, nullptr); }},
        {"empty shape", [](QtSurface& s) { s.FillRoundedShape(GuiRect(0, 0, 0, 40), kBlack, 4, 0, nullptr, nullptr); }},
        {"transparent text", [&](QtSurface& s) { s.DrawTextWithFont(5, 30, L"Hx", font, none); }},
        {"null font", [](QtSurface& s) { s.DrawHorizontalText(5, 30, L"Hx", GuiFont(), kBlack); }},
        {"empty text", [&](QtSurface& s) { s.DrawHorizontalText(5, 30, L"", font, kBlack); }},
        {"empty polygon", [](QtSurface& s) { s.DrawPolygon(GuiPointArray(), GuiPen(kBlack), GuiBrush(kBlack)); }},
        {"polygon without pen or brush",
         [](QtSurface& s) {
             // The points form a real triangle, so the picture stays blank only because both pen
             // and brush are null.
             s.DrawPolygon(GuiPointArray{{0, 0}, {30, 0}, {0, 30}}, GuiPen(), GuiBrush());
         }},
        {"fill before any path", [](QtSurface& s) { s.FillPath(GuiBrush(kBlack)); }},
        {"stroke before any path", [](QtSurface& s) { s.StrokePath(GuiPen(kBlack)); }},
        {"curve count 3 to stroke",
         [](QtSurface& s) {
             // Stroked curves need one start point and three more for each curve, so three points
             // alone are refused.
             s.StrokeBeziers(GuiPointArray{{0, 0}, {10, 30}, {30, 30}}, GuiPen(kBlack));
         }},
        {"curve count 0 to fill", [](QtSurface& s) { s.FillBeziers(GuiPointArray(), GuiBrush(kBlack)); }},
        {"null brush curve",
         [](QtSurface& s) {
             // Four points are a valid curve here; it is the null brush that stops the fill.
             s.FillBeziers(GuiPointArray{{0, 0}, {10, 30}, {30, 30}, {30, 0}}, GuiBrush());
         }},
        {"copy from no surface", [](QtSurface& s) { s.CopyFromSurface(GuiRect(0, 0, 10, 10), nullptr, GuiPoint()); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Canvas canvas(40, 40);
        const QImage blank = canvas.Snapshot();
        // The drawing calls may set pen, brush and font on the painter. A call that ends early
        // must do so before touching them, or restore them.
        const QPen pen = canvas.Painter().pen();
        const QBrush brush = canvas.Painter().brush();
        const QFont qtFont = canvas.Painter().font();
        c.draw(canvas.Surface());
        EXPECT_EQ(canvas.Image(), blank);
        EXPECT_EQ(canvas.Painter().pen(), pen);
        EXPECT_EQ(canvas.Painter().brush(), brush);
        EXPECT_EQ(canvas.Painter().font(), qtFont);
    }
}

TEST(QtSurface, SurfaceWithoutPainterBuildsPathsAndDrawsNothing)
{
    QImage image(40, 40, QImage::Format_ARGB32);
    image.fill(kWhitePixel);
    const QImage blank = image.copy();
    // Qt writes its warnings to standard error by default. The capture starts before the surfaces
    // are built, so complaints about an unusable device are caught as well.
    TestSupport::StandardErrorCapture errors;
    // A null pixmap is a valid pointer to a device on which a painter cannot begin, a different
    // path from the null device pointer below.
    QPixmap nullPixmap;
    std::unique_ptr<QtSurface> surfaces[] = {
        std::unique_ptr<QtSurface>(QtSurface::CreateWithoutPainter(&image)),
        std::make_unique<QtSurface>(static_cast<QPaintDevice*>(nullptr)),
        std::make_unique<QtSurface>(&nullPixmap),
        std::unique_ptr<QtSurface>(QtSurface::CreateOnPainter(nullptr)),
    };
    for (auto& surface : surfaces)
    {
        // However the surface came to lack a painter, it has to behave the same: calls that need
        // one return early, and only plain values are stored.
        EXPECT_EQ(surface->GetPainter(), nullptr);
        surface->SetScale(2, 2);
        EXPECT_EQ(surface->GetScaleX(), 1.0f) << "state calls are ignored";
        surface->SetFlags(6);
        EXPECT_EQ(surface->GetFlags(), 6u) << "plain stores still work";
        surface->FillRect(GuiRect(0, 0, 40, 40), kBlack, false);
        surface->DrawPolygon(GuiPointArray{{0, 0}, {30, 0}, {0, 30}}, GuiPen(kBlack), GuiBrush(kBlack));
        surface->DrawHorizontalText(5, 20, L"Hx", TestFont(), kBlack);
        surface->DrawChar(5, 20, 'H', TestFont(), kBlack, 8192, 8192);
        surface->StrokeBeziers(GuiPointArray{{0, 0}, {10, 30}, {30, 30}, {30, 0}}, GuiPen(kBlack));
        surface->SetClipRegion(GuiClipRegion(0, 0, 10, 10), nullptr);
        int quality = 1;
        surface->SetOption(SURFACE_OPTION_QUALITY, &quality);
        surface->DrawRectangle(0, 0, 40, 40, GuiPen(kBlack));
    }
    EXPECT_EQ(GetQPainter(surfaces[0].get()), nullptr);
    EXPECT_EQ(GetQPainter(nullptr), nullptr);
    // Only the first surface refers to this image; for the others, passing means that no call
    // crashed.
    EXPECT_EQ(image, blank);
    EXPECT_EQ(errors.Text(), "") << "not even Qt's warnings";
}

TEST(QtSurface, SurfaceOnACallersPainterGivesItBackAsItWas)
{
    QImage image(40, 40, QImage::Format_ARGB32);
    image.fill(kWhitePixel);
    QPainter painter(&image);
    // Gives the painter a state that differs from its default, so that a mere reset would not pass
    // as restoring it.
    painter.setPen(Qt::green);
    const QTransform transform = painter.worldTransform();
    {
        // The inner scope matters: the surface puts the painter's state back when it is destroyed,
        // and the checks below run after that. It does not end the painter, which stays the
        // caller's.
        std::unique_ptr<QtSurface> surface(QtSurface::CreateOnPainter(&painter));
        EXPECT_EQ(GetQPainter(surface.get()), &painter);
        EXPECT_EQ(surface->GetDevice(), &image);
        EXPECT_TRUE(painter.renderHints() & QPainter::Antialiasing);
        surface->SetScale(2, 2);
        surface->DrawRectangle(0, 0, 20, 20, GuiPen(kBlack));
    }
    EXPECT_EQ(painter.worldTransform(), transform);
    EXPECT_EQ(painter.pen().color(), QColor(Qt::green));
    EXPECT_FALSE(painter.renderHints() & QPainter::Antialiasing);
    painter.end();
    // Scale 2 turns the 20-unit square into 10 device pixels, so its left side crosses row 5 at
    // column 0. The drawing stays even though the state was undone.
    EXPECT_NE(ColorAt(image, 0, 5), kWhitePixel);
}

TEST(QtSurface, CopiesPixelsFromPicturesIncludingItsOwn)
{
    std::unique_ptr<MemorySurface> source(MemorySurface::CreatePixmapSurface(20, 20));
    ASSERT_TRUE(source);
    source->GetSurface()->FillRect(GuiRect(0, 0, 20, 20), kWhite, false);
    source->GetSurface()->FillRect(GuiRect(10, 10, 20, 20), kRed, false);
    Canvas canvas(40, 40);
    SaveImageOnFailure keep(canvas.Image(), "canvas");
    // From (10, 10) of the source, the rest of it 1:1.
    canvas.Surface().CopyFromSurface(GuiRect(0, 0, 20, 20), source->GetSurface(), GuiPoint(10, 10));
    // The target is 20 by 20, but only 10 by 10 source pixels are left from (10, 10) on. The rest
    // of the target stays untouched and nothing is stretched.
    EXPECT_EQ(canvas.Ink(), QRect(0, 0, 10, 10));
    EXPECT_EQ(TestSupport::CountPixels(canvas.Image(), kRedPixel), 100);

    // Source and target are the same picture. The red square at 0 to 9 lands on 20 to 29, and the
    // part of the target beyond the 40-pixel canvas is cut off.
    canvas.Surface().CopyFromSurface(GuiRect(20, 20, 60, 60), &canvas.Surface(), GuiPoint(0, 0));
    EXPECT_TRUE(PixelIs(canvas.Image(), 25, 25, kRedPixel)) << "a copy of its own earlier pixels";
    EXPECT_TRUE(PixelIs(canvas.Image(), 35, 35, kWhitePixel));
    // The first 100 red pixels plus their 100 copies; reading pixels already overwritten could
    // give another number.
    EXPECT_EQ(TestSupport::CountPixels(canvas.Image(), kRedPixel), 200);
}

TEST(QtSurface, SvgGeneratorsTakeCharactersAsText)
{
    // Declared before the generator that writes into it, so it outlives both the generator and the
    // surface.
    QBuffer buffer;
    QSvgGenerator generator;
    generator.setOutputDevice(&buffer);
    generator.setSize(QSize(40, 40));
    {
        // The scope ends the painting: QSvgGenerator completes its document when the painter
        // finishes, so the buffer is read only after the surface is gone.
        QtSurface surface(&generator);
        EXPECT_FALSE(surface.HasFastText());
        surface.DrawChar(5, 30, 'H', GuiFont(L"DejaVu Sans", 20, 0, false, false, false, 0), kBlack, 8192, 8192);
    }
    // The letter has to stand between tags as text content; a glyph drawn as an outline would
    // leave only path data.
    EXPECT_TRUE(buffer.data().contains(">H<")) << buffer.data().toStdString();
    EXPECT_TRUE(Canvas().Surface().HasFastText());
}
