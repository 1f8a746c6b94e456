/*
 * Reads images pixel by pixel in one common format, so tests can compare exact colours. Counting
 * and bounds go through ForEachPixel, which converts the whole image once, while ColorAt converts
 * a single pixel. SaveImageOnFailure works from its destructor and writes the image only if the
 * current test has failed by then.
 */
#include "TestSupport/Gui/PixelHelpers.h"

#include "TestSupport/Gui/GuiTestEnvironment.h"

#include <cstdio>
#include <iostream>
#include <unordered_set>

namespace TestSupport {

namespace {

// One format to read from, so premultiplied or indexed images give plain colours.
QImage Readable(const QImage& image)
{
    return image.format() == QImage::Format_ARGB32 ? image : image.convertToFormat(QImage::Format_ARGB32);
}

template <typename Visit>
void ForEachPixel(const QImage& image, Visit visit)
{
    // Kept in a local for the whole walk, since the line pointers below point into its data.
    const QImage readable = Readable(image);
    for (int y = 0; y < readable.height(); ++y)
    {
        const QRgb* line = reinterpret_cast<const QRgb*>(readable.constScanLine(y));
        for (int x = 0; x < readable.width(); ++x)
            visit(x, y, line[x]);
    }
}

} // namespace

QRgb ColorAt(const QImage& image, int x, int y)
{
    if (!image.valid(x, y))
        return 0;
    // Copying out one pixel first avoids converting the whole image for it.
    return Readable(image.copy(x, y, 1, 1)).pixel(0, 0);
}

int CountPixels(const QImage& image, QRgb color)
{
    int count = 0;
    ForEachPixel(image, [&](int, int, QRgb pixel) { count += pixel == color ? 1 : 0; });
    return count;
}

int CountDistinctColors(const QImage& image)
{
    std::unordered_set<QRgb> colors;
    ForEachPixel(image, [&](int, int, QRgb pixel) { colors.insert(pixel); });
    return static_cast<int>(colors.size());
}

QRect InkBounds(const QImage& image, QRgb background)
{
    QRect bounds;
    ForEachPixel(image, [&](int x, int y, QRgb pixel) {
        // Uniting with a null rectangle gives the other one, so the first hit starts the bounds.
        // Ink at (2, 3) and (5, 4) gives a rectangle at (2, 3), 4 wide and 2 high.
        if (pixel != background)
            bounds |= QRect(x, y, 1, 1);
    });
    return bounds;
}

std::string ColorText(QRgb color)
{
    // '#', eight digits and the terminator need 10 of the 16 bytes. Opaque red gives "#FFFF0000".
    char text[16];
    std::snprintf(text, sizeof text, "#%08X", static_cast<unsigned>(color));
    return text;
}

testing::AssertionResult PixelIs(const QImage& image, int x, int y, QRgb expected)
{
    const QRgb actual = ColorAt(image, x, y);
    if (actual == expected)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is " << ColorText(actual) << ", expected "
                                       << ColorText(expected);
}

std::string SaveImageOnFailure::Path() const
{
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    std::string name = test ? std::string(test->test_suite_name()) + "." + test->name() : std::string("unknown");
    // Parameterized tests have '/' in their names, which would otherwise be read as folders in the
    // path.
    for (char& c : name)
        if (c == '/')
            c = '_';
    return GetArtifactPath("test-images", name + "-" + m_Name + ".png");
}

SaveImageOnFailure::~SaveImageOnFailure()
{
    if (!testing::Test::HasFailure())
        return;
    const std::string path = Path();
    if (m_Image.save(QString::fromStdString(path), "PNG"))
        std::cerr << "image saved: " << path << "\n";
    else
        std::cerr << "image could not be saved: " << path << "\n";
}

} // namespace TestSupport
