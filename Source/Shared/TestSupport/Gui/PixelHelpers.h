#pragma once

// Checks of real painting by pixel. Colours are non-premultiplied 0xAARRGGBB values
// whatever the image's own format.

#include <QImage>
#include <QRect>
#include <QRgb>
#include <gtest/gtest.h>
#include <string>

namespace TestSupport {

// The colour at (x, y); 0 outside the image.
QRgb ColorAt(const QImage& image, int x, int y);
// How many pixels have exactly that colour.
int CountPixels(const QImage& image, QRgb color);
// How many different colours the image holds.
int CountDistinctColors(const QImage& image);
// The smallest rectangle holding every pixel that is not the background colour;
// a null QRect when there is none.
QRect InkBounds(const QImage& image, QRgb background);

// "#AARRGGBB", for messages.
std::string ColorText(QRgb color);
// For EXPECT_TRUE: the pixel has that colour; the message gives both colours.
testing::AssertionResult PixelIs(const QImage& image, int x, int y, QRgb expected);

// Saves the image as <build>/test-images/<suite>.<test>-<name>.png when the running
// test has failed by the time this guard goes, and says where on standard error. The
// image is read then, so it may still change after the guard is made; it must outlive it.
class SaveImageOnFailure
{
public:
    SaveImageOnFailure(const QImage& image, const std::string& name) : m_Image(image), m_Name(name) {}
    ~SaveImageOnFailure();
    SaveImageOnFailure(const SaveImageOnFailure&) = delete;
    SaveImageOnFailure& operator=(const SaveImageOnFailure&) = delete;

    // Where the image goes (the folder is created).
    std::string Path() const;

private:
    const QImage& m_Image;
    std::string m_Name;
};

} // namespace TestSupport
