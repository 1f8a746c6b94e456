/*
 * Makes off-screen surfaces through the MemorySurface factories or directly, paints on them, and
 * checks what can be read back: the kind of picture inside, the bounds of the painted area, the
 * saved file, and the result of drawing one surface onto another painter. The factories hand out
 * raw pointers that the tests take into unique_ptr. Saving tests write to fixed names in the
 * system's temporary directory and load the file again with QImage. Invalid sizes, null arguments
 * and a surface with no picture must be answered by nullptr, false or zeros.
 */
#include "Gui/Drawing/GuiBitmap.h"
#include "Gui/Drawing/PixmapDrawing.h"
#include "Gui/Drawing/QtStringBridge.h"
#include "Gui/GuiServices/DiskFile.h"
#include "SurfaceCanvas.h"

#include <QBitmap>
#include <QDir>
#include <QImageReader>
#include <QPixmap>
#include <functional>

using namespace SurfaceTests;
using TestSupport::PixelIs;

namespace {

// The bounds that FindContentBounds gives, as (left, top, right, bottom).
GuiRect ContentBounds(const MemorySurface& surface, GuiColor background)
{
    // Starts at -1 so that a call which leaves a value unwritten shows up: no expected rectangle
    // in these tests contains -1.
    GuiRect bounds(-1, -1, -1, -1);
    surface.FindContentBounds(bounds.m_Left, bounds.m_Top, bounds.m_Right, bounds.m_Bottom, background);
    return bounds;
}

std::string Text(const GuiRect& rect)
{
    return "(" + std::to_string(rect.m_Left) + ", " + std::to_string(rect.m_Top) + ", " + std::to_string(rect.m_Right) +
           ", " + std::to_string(rect.m_Bottom) + ")";
}

DiskFile FileInTemp(const char* name)
{
    return DiskFile(FromQString(QDir::temp().filePath(QLatin1String(name))));
}

} // namespace

// Width and height differ (200 by 30), so a factory that swapped them would fail the size checks.
TEST(MemorySurface, FactoriesMakeEachKindOrNothing)
{
    struct Case
    {
        const char* name;
        std::function<MemorySurface*()> make;
        int kind;
    } made[] = {
        {"pixmap", [] { return MemorySurface::CreatePixmapSurface(200, 30); }, QtMemorySurface::KIND_PIXMAP},
        {"bitmap", [] { return MemorySurface::CreateBitmapSurface(200, 30); }, QtMemorySurface::KIND_BITMAP},
        {"image", [] { return MemorySurface::CreateImageSurface(200, 30); }, QtMemorySurface::KIND_IMAGE},
        {"image, unused argument", [] { return MemorySurface::CreateImageSurface(77u, 200, 30); },
         QtMemorySurface::KIND_IMAGE},
    };
    for (const Case& c : made)
    {
        SCOPED_TRACE(c.name);
        std::unique_ptr<MemorySurface> surface(c.make());
        ASSERT_TRUE(surface);
        EXPECT_TRUE(surface->GetRect() == GuiRect(0, 0, 200, 30));
        EXPECT_EQ(surface->GetSurface(), surface->GetConstSurface());
        // A cast to a reference throws std::bad_cast on another type, which gtest reports as a
        // failure of this test.
        const auto& qt = dynamic_cast<QtMemorySurface&>(*surface);
        EXPECT_EQ(qt.GetKind(), c.kind);
        EXPECT_EQ(qt.GetImage() != nullptr, c.kind == QtMemorySurface::KIND_IMAGE);
        // Image and pixmap exclude each other, but a bitmap surface also answers with a pixmap;
        // its depth of 1 is what tells it from the pixmap kind.
        EXPECT_EQ(qt.GetPixmap() != nullptr, c.kind != QtMemorySurface::KIND_IMAGE);
        EXPECT_EQ(qt.GetPixmap() && qt.GetPixmap()->depth() == 1, c.kind == QtMemorySurface::KIND_BITMAP);
        const std::unique_ptr<GuiBitmap> bitmap(surface->CreateBitmap());
        EXPECT_EQ(bitmap->GetWidth(), 200);
        EXPECT_EQ(bitmap->GetHeight(), 30);
    }

    // A zero or negative side gives nullptr, not an empty surface, so callers have one failure
    // value to test for.
    const int sizes[][2] = {{0, 10}, {10, 0}, {-5, 10}};
    for (const auto& size : sizes)
    {
        SCOPED_TRACE(std::to_string(size[0]) + " by " + std::to_string(size[1]));
        EXPECT_EQ(MemorySurface::CreatePixmapSurface(size[0], size[1]), nullptr);
        EXPECT_EQ(MemorySurface::CreateBitmapSurface(size[0], size[1]), nullptr);
        EXPECT_EQ(MemorySurface::CreateImageSurface(size[0], size[1]), nullptr);
    }
    // A row of 32-bit pixels longer than Qt holds (over 2 GiB).
    EXPECT_EQ(MemorySurface::CreatePixmapSurface(600000000, 1), nullptr);
    // 600000000 pixels of 4 bytes make a row of 2400000000 bytes, more than the 2147483647 that a
    // signed 32-bit int can hold.
    EXPECT_EQ(MemorySurface::CreateImageSurface(600000000, 1), nullptr);
}

TEST(MemorySurface, UnknownKindHasNoPictureAndAnswersZeros)
{
    // Built directly with a kind that matches none of the three constants. The object still
    // exists, so each call on it has to cope with there being no picture.
    QtMemorySurface surface(10, 10, 3);
    EXPECT_EQ(surface.GetSurface(), nullptr);
    EXPECT_EQ(surface.GetPixmap(), nullptr);
    EXPECT_EQ(surface.GetImage(), nullptr);
    EXPECT_TRUE(surface.GetRect() == GuiRect());
    EXPECT_TRUE(ContentBounds(surface, kWhite) == GuiRect(0, 0, 0, 0));
    EXPECT_FALSE(surface.Save(FileInTemp("none.png"), BITMAP_FILE_FORMAT_PNG));
    EXPECT_FALSE(surface.SaveWithResolution(FileInTemp("none.png"), 1000, 1000, BITMAP_FILE_FORMAT_PNG));
    // Saving must fail before a file is created. The check needs a temporary directory that holds
    // no none.png from elsewhere.
    EXPECT_FALSE(QFile::exists(QDir::temp().filePath("none.png")));
}

// Left and top lie one pixel before the first ink, but not below 0; right and bottom are the
// exclusive ends. Ink at (4, 6) gives left 4 - 1 = 3, top 6 - 1 = 5, right 4 + 1 = 5 and bottom 6
// + 1 = 7. A surface without ink reports its whole area.
TEST(MemorySurface, ContentBoundsReachOnePixelPastTheTopAndLeft)
{
    struct Case
    {
        const char* name;
        GuiColor fill;
        std::vector<QPoint> ink;
        GuiColor background;
        GuiRect bounds;
    } cases[] = {
        {"one pixel", kWhite, {{4, 6}}, kWhite, GuiRect(3, 5, 5, 7)},
        {"blank", kWhite, {}, kWhite, GuiRect(0, 0, 10, 10)},
        {"corner: no negative values", kWhite, {{0, 0}}, kWhite, GuiRect(0, 0, 1, 1)},
        {"far corner", kWhite, {{9, 9}}, kWhite, GuiRect(8, 8, 10, 10)},
        {"spread out", kWhite, {{2, 7}, {6, 3}}, kWhite, GuiRect(1, 2, 7, 8)},
        {"alpha counts: transparent white is not opaque white",
         GuiColor(0x00FFFFFFu),
         {},
         kWhite,
         GuiRect(0, 0, 10, 10)},
        {"transparent background", GuiColor(0x00FFFFFFu), {{5, 5}}, GuiColor(0x00FFFFFFu), GuiRect(4, 4, 6, 6)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        for (int kind : {QtMemorySurface::KIND_IMAGE, QtMemorySurface::KIND_PIXMAP})
        {
            SCOPED_TRACE(kind);
            QtMemorySurface surface(10, 10, kind);
            if (c.fill.IsTransparent() && kind == QtMemorySurface::KIND_PIXMAP)
                continue; // a pixmap keeps no colour under full transparency
            // The image is filled directly because FillRect draws nothing for a fully transparent
            // colour, and the alpha cases need those exact pixel values.
            if (kind == QtMemorySurface::KIND_IMAGE)
                surface.GetImage()->fill(ToQRgb(c.fill));
            else
                surface.GetSurface()->FillRect(GuiRect(0, 0, 10, 10), c.fill, false);
            // Rectangles exclude their right and bottom edge, so a width and height of 1 paint
            // exactly the one pixel.
            for (const QPoint& point : c.ink)
                surface.GetSurface()->FillRect(GuiRect(point.x(), point.y(), point.x() + 1, point.y() + 1), kBlack,
                                               false);
            const GuiRect bounds = ContentBounds(surface, c.background);
            EXPECT_TRUE(bounds == c.bounds) << Text(bounds);
        }
    }
}

TEST(MemorySurface, SavesThePictureWithItsResolution)
{
    Canvas canvas(20, 10);
    canvas.Surface().FillRect(GuiRect(5, 5, 10, 10), kRed, false);
    const DiskFile file = FileInTemp("saved.png");
    // The two resolutions differ so that swapped axes would be noticed. They are dots per metre,
    // the unit in which the read-back below asks for them.
    ASSERT_TRUE(canvas.Memory().SaveWithResolution(file, 5000, 2000, BITMAP_FILE_FORMAT_PNG));
    const QImage read(QDir::temp().filePath("saved.png"));
    // QImage finds pictures of different formats unequal, and a loaded PNG may come in another
    // format than the canvas uses, hence the conversion first.
    EXPECT_EQ(read.convertToFormat(QImage::Format_ARGB32), canvas.Image());
    EXPECT_EQ(read.dotsPerMeterX(), 5000);
    EXPECT_EQ(read.dotsPerMeterY(), 2000);
    EXPECT_EQ(canvas.Image().dotsPerMeterX(), 5000) << "the surface's own image keeps it";
    // Setting the resolution must not part the surface's image from the buffer its painter writes
    // to; if it did, this pixel would not appear in the image.
    canvas.Surface().FillRect(GuiRect(0, 0, 1, 1), kBlue, false);
    EXPECT_TRUE(PixelIs(canvas.Image(), 0, 0, kBluePixel)) << "still drawing into the same image";

    std::unique_ptr<QtMemorySurface> pixmap(static_cast<QtMemorySurface*>(MemorySurface::CreatePixmapSurface(20, 10)));
    pixmap->GetSurface()->FillRect(GuiRect(0, 0, 20, 10), kBlue, false);
    ASSERT_TRUE(pixmap->Save(FileInTemp("pixmap.bmp"), BITMAP_FILE_FORMAT_BMP));
    const QImage bmp(QDir::temp().filePath("pixmap.bmp"));
    EXPECT_EQ(bmp.size(), QSize(20, 10));
    // The last pixel of the 20 by 10 picture shows that the fill and the file reach the far
    // corner.
    EXPECT_TRUE(PixelIs(bmp, 19, 9, kBluePixel));
    // The directory "nowhere" is not created here, so the file cannot be opened and Save has to
    // report it.
    EXPECT_FALSE(pixmap->Save(FileInTemp("nowhere/pixmap.png"), BITMAP_FILE_FORMAT_PNG));
}

TEST(PixmapDrawing, DrawsMemorySurfacesThatHoldAPixmap)
{
    std::unique_ptr<MemorySurface> pixmap(MemorySurface::CreatePixmapSurface(20, 10));
    pixmap->GetSurface()->FillRect(GuiRect(0, 0, 20, 10), kRed, false);
    // Leaves columns 0 to 9 red and turns 10 to 19 blue, so the tests below can tell which part of
    // the source was drawn.
    pixmap->GetSurface()->FillRect(GuiRect(10, 0, 20, 10), kBlue, false);
    std::unique_ptr<MemorySurface> bitmap(MemorySurface::CreateBitmapSurface(20, 10));
    bitmap->GetSurface()->FillRect(GuiRect(0, 0, 20, 10), kWhite, false);
    bitmap->GetSurface()->FillRect(GuiRect(0, 0, 5, 10), kBlack, false);
    std::unique_ptr<MemorySurface> image(MemorySurface::CreateImageSurface(20, 10));

    Canvas canvas(40, 40);
    TestSupport::SaveImageOnFailure keep(canvas.Image(), "canvas");
    QPainter& painter = canvas.Painter();
    EXPECT_TRUE(DrawMemorySurface(&painter, pixmap.get(), QRect(QPoint(0, 0), QPoint(19, 9)), nullptr));
    EXPECT_TRUE(PixelIs(canvas.Image(), 0, 0, kRedPixel));
    EXPECT_TRUE(PixelIs(canvas.Image(), 19, 9, kBluePixel));
    EXPECT_TRUE(PixelIs(canvas.Image(), 20, 9, kWhitePixel)) << "inclusive edges: 20 wide";
    // The blue half, scaled into a 20 by 20 square.
    const QRect blueHalf(QPoint(10, 0), QPoint(19, 9));
    EXPECT_TRUE(DrawMemorySurface(&painter, pixmap.get(), QRect(QPoint(0, 20), QPoint(19, 39)), &blueHalf));
    // The 10 by 10 source half is doubled to 20 by 20, which is 400 pixels. Red mixed in from the
    // neighbouring half would lower the count.
    EXPECT_EQ(TestSupport::CountPixels(canvas.Image().copy(0, 20, 20, 20), kBluePixel), 400);
    EXPECT_TRUE(DrawMemorySurface(&painter, bitmap.get(), QRect(QPoint(20, 0), QPoint(39, 9)), nullptr));
    // The bitmap is drawn from column 20 on, so its black columns 0 to 4 land on 20 to 24 and
    // white begins at 25.
    EXPECT_TRUE(PixelIs(canvas.Image(), 20, 5, kBlackPixel));
    EXPECT_TRUE(PixelIs(canvas.Image(), 30, 5, kWhitePixel));

    // Taken after the successful draws: the three refused calls below must return false and leave
    // these pixels alone.
    const QImage before = canvas.Snapshot();
    EXPECT_FALSE(DrawMemorySurface(&painter, image.get(), QRect(0, 0, 40, 40), nullptr)) << "an image is no pixmap";
    EXPECT_FALSE(DrawMemorySurface(&painter, nullptr, QRect(0, 0, 40, 40), nullptr));
    EXPECT_FALSE(DrawMemorySurface(nullptr, pixmap.get(), QRect(0, 0, 40, 40), nullptr));
    EXPECT_EQ(canvas.Image(), before);
}

TEST(PixmapDrawing, DrawsPixmapsThroughQtSurfaces)
{
    QPixmap pixmap(10, 10);
    pixmap.fill(Qt::red);
    Canvas canvas(40, 40);
    // The corners are inclusive, so 5 to 24 is 20 pixels each way and the 10 by 10 pixmap is
    // doubled.
    EXPECT_TRUE(DrawPixmapOnSurface(&canvas.Surface(), pixmap, QRect(QPoint(5, 5), QPoint(24, 24)), nullptr));
    EXPECT_EQ(canvas.Ink(), QRect(5, 5, 20, 20));
    EXPECT_EQ(TestSupport::CountPixels(canvas.Image(), kRedPixel), 400);

    QImage image(10, 10, QImage::Format_ARGB32);
    image.fill(kWhitePixel);
    std::unique_ptr<QtSurface> withoutPainter(QtSurface::CreateWithoutPainter(&image));
    // A surface without a painter still counts as handled and returns true although no pixel
    // changes; a null surface, further down, returns false.
    EXPECT_TRUE(DrawPixmapOnSurface(withoutPainter.get(), pixmap, QRect(0, 0, 10, 10), nullptr));
    EXPECT_EQ(TestSupport::CountPixels(image, kWhitePixel), 100);
    EXPECT_FALSE(DrawPixmapOnSurface(nullptr, pixmap, QRect(0, 0, 10, 10), nullptr));
}
