/*
 * Checks the pixel helpers against tiny images whose pixels are known, so the expected colours,
 * counts and rectangles can be worked out by hand. The second test covers the guard that ties
 * saving an image to the outcome of the test.
 */
#include "TestSupport/Gui/PixelHelpers.h"

#include <QFile>
#include <QPainter>
#include <gtest/gtest.h>

using namespace TestSupport;

namespace {

const QRgb kWhite = 0xFFFFFFFF;
const QRgb kRed = 0xFFFF0000;

// White 20 x 10 with a red 3 x 2 block at (5, 4), painted on a premultiplied image.
QImage Fixture()
{
    QImage image(20, 10, QImage::Format_ARGB32_Premultiplied);
    image.fill(kWhite);
    QPainter painter(&image);
    painter.fillRect(QRect(5, 4, 3, 2), QColor(kRed));
    return image;
}

} // namespace

TEST(PixelHelpers, ReadColoursCountsAndInkOfPaintedImages)
{
    const QImage image = Fixture();
    EXPECT_EQ(ColorAt(image, 5, 4), kRed);
    // The block covers x 5 to 7, so x = 8 is the first column to its right.
    EXPECT_EQ(ColorAt(image, 8, 4), kWhite);
    EXPECT_EQ(ColorAt(image, 20, 0), 0u) << "outside the image";
    EXPECT_EQ(CountPixels(image, kRed), 6);
    EXPECT_EQ(CountDistinctColors(image), 2);
    EXPECT_EQ(InkBounds(image, kWhite), QRect(5, 4, 3, 2));
    QImage blank(4, 4, QImage::Format_ARGB32);
    blank.fill(kWhite);
    EXPECT_TRUE(InkBounds(blank, kWhite).isNull());

    // Half-transparent pixels read back unpremultiplied.
    QImage translucent(1, 1, QImage::Format_ARGB32_Premultiplied);
    translucent.fill(QColor(255, 0, 0, 128));
    EXPECT_EQ(ColorAt(translucent, 0, 0), 0x80FF0000u);

    const testing::AssertionResult wrong = PixelIs(image, 0, 0, kRed);
    EXPECT_FALSE(wrong);
    EXPECT_STREQ(wrong.message(), "pixel (0, 0) is #FFFFFFFF, expected #FFFF0000");
    EXPECT_TRUE(PixelIs(image, 6, 5, kRed));
}

TEST(PixelHelpers, SavesTheImageOnlyWhenTheTestFailed)
{
    const QImage image = Fixture();
    std::string path;
    {
        SaveImageOnFailure guard(image, "fixture");
        path = guard.Path();
        // Removes what an earlier failed run may have left, which would make the last check fail.
        // The guard goes at the end of this block, before that check.
        QFile::remove(QString::fromStdString(path));
    }
    EXPECT_NE(path.find("/test-images/PixelHelpers.SavesTheImageOnlyWhenTheTestFailed-fixture.png"), std::string::npos)
        << path;
    EXPECT_FALSE(QFile::exists(QString::fromStdString(path)));
}
