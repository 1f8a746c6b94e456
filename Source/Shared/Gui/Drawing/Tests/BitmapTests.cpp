/*
 * Checks how bitmaps are made from resources, files, colour arrays, memory surfaces and pictures,
 * and what they give back as images, shared data arrays, transformed copies and saved files. Much
 * of it concerns bad input, where the sources differ: a resource that can't be loaded gives a
 * placeholder, an unreadable file gives an invalid bitmap. Two kinds of ownership also meet here,
 * as a data array may be shared with its bitmap or belong to the receiver. Pictures are rastered
 * on demand, so for them the order of the calls decides what is available.
 */
#include "BitmapFixtures.h"
#include "Gui/Drawing/GuiBitmapDataArray.h"
#include "Gui/Drawing/MemorySurface.h"
#include "Gui/Drawing/QtMemorySurface.h"
#include "Gui/Drawing/QtSurface.h"
#include "TestSupport/Gui/PixelHelpers.h"
#include "Utils/KelStringList.h"
#include "Utils/ResId.h"

#include <QBuffer>
#include <QImageReader>
#include <fstream>
#include <memory>

using namespace BitmapFixtures;
using TestSupport::PixelIs;

namespace {

const QRgb kRed = 0xFFFF0000u;
const QRgb kGreen = 0xFF00FF00u;
const QRgb kBlue = 0xFF0000FFu;
const QRgb kWhite = 0xFFFFFFFFu;
// Alpha comes first and the colour is not premultiplied, so half-transparent white keeps its
// channels at FF.
const QRgb kHalfWhite = 0x80FFFFFFu;

// The process's peak of virtual memory, in KiB: it keeps every large allocation, even
// one freed at once.
long VirtualMemoryPeakKiB()
{
    // Reads word by word, so the number that follows the label is the next value extracted. This
    // file exists on Linux; without it the loop ends at once and -1 is returned.
    std::ifstream status("/proc/self/status");
    std::string word;
    while (status >> word)
        if (word == "VmPeak:")
        {
            long kib = 0;
            status >> kib;
            return kib;
        }
    return -1;
}

// Encodes in memory, so a test can cut the bytes before writing them to a file.
QByteArray PngBytes(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

TEST(GuiBitmap, ResourcesWidenEightBitImagesAndMissingOnesArePlaceholders)
{
    const GuiBitmap indexed(ResId(L"Indexed"));
    ASSERT_TRUE(indexed.IsValid());
    EXPECT_EQ(indexed.GetQImage()->format(), QImage::Format_ARGB32);
    EXPECT_TRUE(PixelIs(*indexed.GetQImage(), 0, 0, kRed));
    EXPECT_TRUE(PixelIs(*indexed.GetQImage(), 2, 0, kBlue));
    EXPECT_TRUE(PixelIs(*indexed.GetQImage(), 0, 1, kHalfWhite)) << "the palette's alpha is kept";

    const GuiBitmap mono(ResId(L"Mono"));
    ASSERT_TRUE(mono.IsValid());
    EXPECT_EQ(mono.GetQImage()->depth(), 1) << "1-bit images stay 1-bit";
    EXPECT_EQ(mono.GetWidth(), 8);

    // One name has no resource and the other holds a truncated image; both must end in the same
    // 100 x 100 placeholder, which counts as valid.
    for (const wchar_t* name : {L"NoSuchBitmap", L"HugeTruncated"})
    {
        SCOPED_TRACE(Kel::String(name).c_str());
        // The braces matter: with parentheses this line would declare a function taking a ResId
        // called name.
        const GuiBitmap placeholder{ResId(name)};
        ASSERT_TRUE(placeholder.IsValid());
        EXPECT_EQ(placeholder.GetWidth(), 100);
        EXPECT_EQ(placeholder.GetHeight(), 100);
        EXPECT_EQ(TestSupport::CountPixels(*placeholder.GetQImage(), 0u), 100 * 100) << "filled transparent";
    }
}

// Unlike a resource, a file that fails to load gets no placeholder: the bitmap is invalid and its
// width is 0.
TEST(GuiBitmap, FilesThatCannotBeReadGiveInvalidBitmaps)
{
    // The same image as the resource, now read from disk, must be widened in the same way.
    const GuiBitmap indexed(WriteTempFile("indexed.png", ReadResource(":/bitmaps/Indexed")));
    ASSERT_TRUE(indexed.IsValid());
    EXPECT_EQ(indexed.GetQImage()->format(), QImage::Format_ARGB32);

    const QByteArray good = PngBytes(PaintedImage(30, 30, [](int x, int) { return x < 15 ? kRed : kBlue; }));
    struct Case
    {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"corrupt.png", QByteArray("this is no picture at all")},
        {"truncated.png", good.left(good.size() / 2)},
        {"empty.png", QByteArray()},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const GuiBitmap bitmap(WriteTempFile(c.name, c.bytes));
        EXPECT_FALSE(bitmap.IsValid());
        EXPECT_EQ(bitmap.GetWidth(), 0);
        // After a failed load there is still an image object, but a null one. A bitmap without an
        // implementation or image returns a null pointer instead, so callers must tell the two
        // apart.
        EXPECT_EQ(bitmap.GetQImage()->isNull(), true);
    }
    const GuiBitmap missing(TempFile("missing.png"));
    EXPECT_FALSE(missing.IsValid());
}

// The declared size can be read although the pixel data is cut short, so loading must fail without
// first reserving memory for the full picture.
TEST(GuiBitmap, TruncatedFileDeclaringAHugePictureAllocatesNothingLarge)
{
    const DiskFile file = WriteTempFile("huge.png", ReadResource(":/bitmaps/HugeTruncated"));
    int width = 0;
    int height = 0;
    ASSERT_TRUE(GuiBitmap::GetImageFileSize(file.GetPath(), width, height));
    EXPECT_EQ(width, 60000);
    EXPECT_EQ(height, 60000);

    const long before = VirtualMemoryPeakKiB();
    const GuiBitmap bitmap(file);
    const long after = VirtualMemoryPeakKiB();
    EXPECT_FALSE(bitmap.IsValid());
    // This is 256 MiB in KiB. The full picture needs 60000 x 60000 x 4 bytes, about 14.4 billion,
    // so the limit leaves ample room for ordinary growth of the process.
    const long kLargeKiB = 256 * 1024;
    EXPECT_LT(after - before, kLargeKiB) << "a 60000 x 60000 picture would take 14 GB";

    int unknownWidth = 0;
    int unknownHeight = 0;
    EXPECT_FALSE(GuiBitmap::GetImageFileSize(TempFile("missing.png").GetPath(), unknownWidth, unknownHeight));
    // The variable started at 0, so the -1 comes from the failed call.
    EXPECT_EQ(unknownWidth, -1);
}

// Covers the layout of a bitmap made from colours, then the sharing of its array, whose reference
// count shows how many bitmaps hold it.
TEST(GuiBitmap, ColourArrayRowsRunFromTheBottomAndTheArrayIsShared)
{
    // The first three colours are the bottom row; their alpha is ignored.
    const GuiColorArray colours = {GuiColor(0x00FF0000u), GuiColor(0xFF00FF00u), GuiColor(0xFF0000FFu),
                                   GuiColor(0xFFFFFFFFu), GuiColor(0xFF000000u), GuiColor(0xFF808080u)};
    // Six colours at width 3 make two rows. Element 0 lands at (0, 1), element 2 at (2, 1) and
    // element 3 at (0, 0). Element 0 has alpha 0 and must still come out as opaque red.
    GuiBitmap bitmap(colours, 3);
    ASSERT_TRUE(bitmap.IsValid());
    EXPECT_EQ(bitmap.GetWidth(), 3);
    EXPECT_EQ(bitmap.GetHeight(), 2);
    EXPECT_FALSE(bitmap.GetQImage()->hasAlphaChannel());
    EXPECT_TRUE(PixelIs(*bitmap.GetQImage(), 0, 1, kRed));
    EXPECT_TRUE(PixelIs(*bitmap.GetQImage(), 2, 1, kBlue));
    EXPECT_TRUE(PixelIs(*bitmap.GetQImage(), 0, 0, kWhite));

    // Such a bitmap already has its array, so the flip and row arguments have no effect. The count
    // of 1 is the bitmap's own hold; asking for the array adds none.
    GuiBitmapDataArray* array = bitmap.GetDataArray(true, 1);
    ASSERT_NE(array, nullptr);
    EXPECT_EQ(array, bitmap.GetDataArray(false, -1)) << "the very array, whatever the arguments";
    EXPECT_EQ(array->GetRefCount(), 1);
    {
        // A copied bitmap shares the array instead of duplicating it, and gives up its hold at the
        // end of this block.
        const GuiBitmap copy(bitmap);
        EXPECT_EQ(copy.GetDataArray(false, 0), array);
        EXPECT_EQ(array->GetRefCount(), 2);
    }
    EXPECT_EQ(array->GetRefCount(), 1);
    ReleaseDataArray(array);
    EXPECT_EQ(array->GetRefCount(), 1) << "a shared array is never freed by its receiver";
    // Reading an element after the release shows that the array is still alive.
    EXPECT_EQ((*array)[1], GuiColor(0xFF00FF00u));

    struct Case
    {
        const char* name;
        size_t count;
        int width;
        int expectedWidth;
        int expectedHeight;
    } cases[] = {
        {"surplus element left out", 7, 3, 3, 2},
        {"width 0", 6, 0, 0, 0},
        {"negative width", 6, -3, 0, 0},
        {"fewer than a row", 2, 3, 0, 0},
    };
    // Height is the count divided by the width, rounded down: 7 / 3 gives 2 rows and 2 / 3 gives
    // none. With no full row, or a width that isn't positive, the bitmap is invalid.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const GuiBitmap made(GuiColorArray(c.count, GuiColor(0xFF123456u)), c.width);
        EXPECT_EQ(made.GetWidth(), c.expectedWidth);
        EXPECT_EQ(made.GetHeight(), c.expectedHeight);
        EXPECT_EQ(made.IsValid(), c.expectedWidth > 0);
    }
}

// An array built from an image is a new one without alpha, in contrast to the shared array of a
// colour bitmap. Row -1 asks for the whole image, here 2 x 3 = 6 elements; a row from 0 to 2 gives
// 2.
TEST(GuiBitmap, DataArrayOfAnImageIsCompositedOverWhite)
{
    // Just (1, 0) is translucent. Black at alpha 128 over white leaves 255 - 128 = 127, the 7F
    // expected for row 0.
    const GuiBitmap bitmap = RasterBitmap(PaintedImage(2, 3, [](int x, int y) {
        if (x == 1 && y == 0)
            return 0x80000000u;
        return y == 2 ? kBlue : kGreen;
    }));
    struct Case
    {
        const char* name;
        bool flip;
        int row;
        size_t count;
        GuiColor first;
        GuiColor second;
    } cases[] = {
        {"flipped: bottom-left first", true, -1, 6, GuiColor(0xFF0000FFu), GuiColor(0xFF0000FFu)},
        {"row 0 only, half-black over white", false, 0, 2, GuiColor(0xFF00FF00u), GuiColor(0xFF7F7F7Fu)},
        {"last row", false, 2, 2, GuiColor(0xFF0000FFu), GuiColor(0xFF0000FFu)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // These arrays have a count of 0 and belong to the receiver, so ReleaseDataArray as the
        // deleter frees them even when an assertion leaves the loop early.
        std::unique_ptr<GuiBitmapDataArray, void (*)(GuiBitmapDataArray*)> array(bitmap.GetDataArray(c.flip, c.row),
                                                                                 ReleaseDataArray);
        ASSERT_TRUE(array);
        EXPECT_EQ(array->GetRefCount(), 0);
        EXPECT_EQ(array->GetWidth(), 2);
        ASSERT_EQ(array->size(), c.count);
        EXPECT_EQ((*array)[0], c.first);
        const uint32_t second = (*array)[1].GetValue();
        // Compares the lowest byte, blue, and allows a difference of 1 for rounding in the blend.
        EXPECT_LE(std::abs(int(second & 0xFF) - int(c.second.GetValue() & 0xFF)), 1) << std::hex << second;
        EXPECT_EQ(second >> 24, 0xFFu) << "always opaque";
    }
    // Valid rows end at 2, and -1 is the only negative value with a meaning, so both 3 and -2 give
    // null.
    EXPECT_EQ(bitmap.GetDataArray(false, 3), nullptr) << "a row outside the image";
    EXPECT_EQ(bitmap.GetDataArray(false, -2), nullptr);
    const GuiBitmap picture =
        PictureBitmap(QRect(0, 0, 4, 4), [](QPainter& painter) { painter.fillRect(0, 0, 4, 4, Qt::red); });
    // Asking for the array does not raster the picture; GetQImage does that.
    EXPECT_EQ(picture.GetDataArray(false, -1), nullptr) << "a picture not rastered yet";
    EXPECT_EQ(GuiBitmap(static_cast<GuiBitmapImp*>(nullptr)).GetDataArray(false, -1), nullptr);
}

// Paints red, takes the bitmap, then paints blue. All 100 pixels must still be red, which fails if
// the bitmap shares memory with its surface.
TEST(GuiBitmap, MemorySurfaceBitmapsAreCopiesThatLaterPaintingLeavesAlone)
{
    for (int kind : {QtMemorySurface::KIND_IMAGE, QtMemorySurface::KIND_PIXMAP})
    {
        SCOPED_TRACE(kind);
        std::unique_ptr<MemorySurface> surface(kind == QtMemorySurface::KIND_IMAGE
                                                   ? MemorySurface::CreateImageSurface(10, 10)
                                                   : MemorySurface::CreatePixmapSurface(10, 10));
        surface->GetSurface()->FillRect(GuiRect(0, 0, 10, 10), GuiColor(0xFFFF0000u), false);
        std::unique_ptr<GuiBitmap> bitmap(surface->CreateBitmap());
        surface->GetSurface()->FillRect(GuiRect(0, 0, 10, 10), GuiColor(0xFF0000FFu), false);
        ASSERT_TRUE(bitmap->IsValid());
        EXPECT_EQ(bitmap->GetQImage()->format(), QImage::Format_ARGB32);
        EXPECT_EQ(TestSupport::CountPixels(*bitmap->GetQImage(), kRed), 100);
    }
    // Kind 3 stands for a surface without a usable image: the bitmap object is still created, but
    // it is invalid and has no image.
    QtMemorySurface none(10, 10, 3);
    std::unique_ptr<GuiBitmap> empty(none.CreateBitmap());
    EXPECT_FALSE(empty->IsValid());
    EXPECT_EQ(empty->GetQImage(), nullptr);
}

// For pictures the canvas grows to fit the turned target, while a raster copy keeps the requested
// size.
TEST(GuiBitmap, TurnedPictureCanvasesHoldTheTurnedRectangle)
{
    const GuiBitmap picture =
        PictureBitmap(QRect(0, 0, 200, 100), [](QPainter& painter) { painter.fillRect(0, 0, 200, 100, Qt::red); });
    struct Case
    {
        double degrees;
        int width;
        // At 45 degrees both sides are 150 x 0.7071, about 106. At 30 degrees the exact extents
        // are 111.6 x 93.3, and the expected 110 x 92 is twice their halves cut to whole numbers,
        // 55 and 46.
        int height;
    } cases[] = {{0, 100, 50}, {90, 50, 100}, {30, 110, 92}, {45, 106, 106}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.degrees);
        std::unique_ptr<GuiBitmap> copy(
            GuiBitmap::CreateTransformedCopy(picture, GuiRect(0, 0, 200, 100), 100, 50, false, c.degrees));
        ASSERT_TRUE(copy->IsValid());
        EXPECT_FALSE(copy->IsPicture()) << "the copy is raster";
        EXPECT_EQ(copy->GetWidth(), c.width);
        EXPECT_EQ(copy->GetHeight(), c.height);
    }
    // Half the picture, unturned, fills the whole canvas; turned, outside the part is clear.
    std::unique_ptr<GuiBitmap> half(
        GuiBitmap::CreateTransformedCopy(PictureBitmap(QRect(0, 0, 20, 10),
                                                       [](QPainter& painter) {
                                                           // The red half lies outside the source part, which
                                                           // starts at x 10, so any red in the copy is content
                                                           // that spilled over.
                                                           painter.fillRect(0, 0, 10, 10, Qt::red);
                                                           painter.fillRect(10, 0, 10, 10, Qt::blue);
                                                       }),
                                         GuiRect(10, 0, 20, 10), 20, 20, false, 90));
    EXPECT_EQ(TestSupport::CountPixels(*half->GetQImage(), kRed), 0) << "content outside the source part is cleared";
    // The canvas has 20 x 20 = 400 pixels; the lower bound of 300 leaves room for blended edges.
    EXPECT_GT(TestSupport::CountPixels(*half->GetQImage(), kBlue), 300);

    const GuiBitmap raster = RasterBitmap(PaintedImage(8, 8, [](int, int) { return kRed; }));
    std::unique_ptr<GuiBitmap> scaled(GuiBitmap::CreateTransformedCopy(raster, GuiRect(0, 0, 4, 8), 12, 6, true, 30));
    EXPECT_EQ(scaled->GetWidth(), 12) << "a raster copy ignores the angle";
    EXPECT_EQ(scaled->GetHeight(), 6);
}

// Rasters and pictures must refuse the same rectangles. The result is a bitmap object in each
// case, never a null pointer, so the caller still owns and frees it.
TEST(GuiBitmap, TransformedCopiesOfBadRectanglesAreEmpty)
{
    const GuiBitmap raster = RasterBitmap(PaintedImage(8, 8, [](int, int) { return kRed; }));
    const GuiBitmap picture =
        PictureBitmap(QRect(0, 0, 8, 8), [](QPainter& painter) { painter.fillRect(0, 0, 8, 8, Qt::red); });
    struct Case
    {
        const char* name;
        GuiRect source;
        int width;
        int height;
    } cases[] = {
        {"empty source", GuiRect(2, 2, 2, 6), 4, 4},
        {"inverted source", GuiRect(6, 6, 2, 2), 4, 4},
        {"no width", GuiRect(0, 0, 8, 8), 0, 4},
        {"negative height", GuiRect(0, 0, 8, 8), 4, -4},
        {"wider than Qt allows", GuiRect(0, 0, 8, 8), 1 << 27, 1},
    };
    for (const Case& c : cases)
        for (const GuiBitmap* source : {&raster, &picture})
        {
            SCOPED_TRACE(std::string(c.name) + (source == &raster ? ", raster" : ", picture"));
            std::unique_ptr<GuiBitmap> copy(
                GuiBitmap::CreateTransformedCopy(*source, c.source, c.width, c.height, false, 0));
            EXPECT_FALSE(copy->IsValid());
            EXPECT_EQ(copy->GetWidth(), 0);
        }
}

// Covers the image made from a picture on demand, then assignment and copying, then resolution and
// format, where rasters and pictures behave differently.
TEST(GuiBitmap, PictureBitmapsRasterOnceAndCopyByValue)
{
    // The bounds start at (5, 5), so the drawing must be shifted when rastered. All 10 x 4 = 40
    // pixels are blue only if the shift is right.
    GuiBitmap picture =
        PictureBitmap(QRect(5, 5, 10, 4), [](QPainter& painter) { painter.fillRect(5, 5, 10, 4, Qt::blue); });
    EXPECT_TRUE(picture.IsPicture());
    EXPECT_TRUE(picture.IsValid());
    EXPECT_EQ(picture.GetWidth(), 10);
    QImage* image = picture.GetQImage();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->size(), QSize(10, 4));
    EXPECT_EQ(TestSupport::CountPixels(*image, kBlue), 40) << "the bounds' corner lands on the origin";
    // The same pointer comes back, so the first image is kept and reused.
    EXPECT_EQ(picture.GetQImage(), image) << "rastered once";
    EXPECT_NE(picture.GetPicture(), nullptr) << "the picture stays";

    const GuiBitmap empty(static_cast<GuiBitmapImp*>(nullptr));
    EXPECT_EQ(empty.GetDotsPerMmX(), 3.0);
    // Assigning from a bitmap without an implementation is ignored, so this can't be used to clear
    // a bitmap.
    picture = empty;
    EXPECT_TRUE(picture.IsValid()) << "assigning an empty bitmap changes nothing";

    GuiBitmap copy(picture);
    EXPECT_TRUE(copy.IsPicture());
    // The copy has a QPicture of its own, and its image below shows that the recorded drawing came
    // along.
    EXPECT_NE(copy.GetPicture(), picture.GetPicture());
    EXPECT_EQ(TestSupport::CountPixels(*copy.GetQImage(), kBlue), 40);

    GuiBitmap raster = RasterBitmap(PaintedImage(2, 2, [](int, int) { return kRed; }));
    raster.SetDotsPerMmX(3.5);
    // Qt stores dots per metre, so 3.5 per millimetre becomes 3500.
    EXPECT_EQ(raster.GetQImage()->dotsPerMeterX(), 3500);
    EXPECT_DOUBLE_EQ(raster.GetDotsPerMmX(), 3.5);
    // Setting 7 has no effect on a picture: its value still follows from the device's dots per
    // inch divided by 25.4.
    picture.SetDotsPerMmX(7);
    EXPECT_DOUBLE_EQ(picture.GetDotsPerMmX(), picture.GetPicture()->physicalDpiX() / 25.4) << "pictures keep theirs";
    raster.ConvertToPremultiplied();
    EXPECT_EQ(raster.GetQImage()->format(), QImage::Format_ARGB32_Premultiplied);
}

// Saves a picture, which has no raster image at first, and checks the size of what was written.
TEST(GuiBitmap, SaveWritesTheImageAtItsOwnSizeOrScaled)
{
    const GuiBitmap picture =
        PictureBitmap(QRect(0, 0, 30, 20), [](QPainter& painter) { painter.fillRect(0, 0, 30, 20, Qt::red); });
    struct Case
    {
        const char* name;
        int width;
        int height;
        // Only the case with both sides positive is scaled. With 15 and -1 the width is ignored as
        // well, and the file keeps 30 x 20.
        QSize written;
    } cases[] = {
        {"own.png", 0, 0, QSize(30, 20)}, {"half.png", 15, -1, QSize(30, 20)}, {"scaled.png", 9, 4, QSize(9, 4)}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const DiskFile file = TempFile(c.name);
        ASSERT_TRUE(picture.Save(file, BITMAP_FILE_FORMAT_PNG, c.width, c.height));
        // The size is read back from the file itself, so it proves what was written.
        EXPECT_EQ(QImageReader(ToQString(file.GetPath())).size(), c.written);
    }
    // With nothing to save, the call reports false.
    EXPECT_FALSE(
        GuiBitmap(static_cast<GuiBitmapImp*>(nullptr)).Save(TempFile("none.png"), BITMAP_FILE_FORMAT_PNG, 0, 0));

    const Kel::StringList readable = GuiBitmap::GetReadableImageFormats();
    const Kel::StringList writable = GuiBitmap::GetWritableImageFormats();
    const auto holds = [](const Kel::StringList& list, const wchar_t* name) {
        for (size_t i = 0; i < list.GetCount(); ++i)
            if (list.GetAt(i) == Kel::String(name))
                return true;
        return false;
    };
    EXPECT_TRUE(holds(readable, L"png"));
    EXPECT_TRUE(holds(readable, L"svg"));
    EXPECT_TRUE(holds(writable, L"tiff"));
}
