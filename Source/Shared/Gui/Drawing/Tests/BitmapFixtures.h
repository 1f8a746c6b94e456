// Small bitmaps and files that the bitmap tests draw, change and load.
#pragma once

#include "Gui/Drawing/GuiBitmap.h"
#include "Gui/Drawing/GuiBitmapImp.h"
#include "Gui/Drawing/QtStringBridge.h"
#include "Gui/GuiServices/DiskFile.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPicture>
#include <functional>
#include <gtest/gtest.h>
#include <string>

namespace BitmapFixtures {

// A raster bitmap holding a copy of the image.
inline GuiBitmap RasterBitmap(const QImage& image)
{
    return GuiBitmap(new GuiBitmapImp(new QImage(image)));
}

// A width x height ARGB32 image painted pixel by pixel.
inline QImage PaintedImage(int width, int height, const std::function<QRgb(int x, int y)>& colour,
                           QImage::Format format = QImage::Format_ARGB32)
{
    QImage image(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, colour(x, y));
    return format == QImage::Format_ARGB32 ? image : image.convertToFormat(format);
}

// A picture bitmap of the recorded drawing, its bounding rectangle given.
inline GuiBitmap PictureBitmap(const QRect& bounds, const std::function<void(QPainter&)>& draw)
{
    QPicture* picture = new QPicture();
    picture->setBoundingRect(bounds);
    QPainter painter(picture);
    draw(painter);
    painter.end();
    return GuiBitmap(new GuiBitmapImp(picture));
}

// A file of that name in the test's temporary folder.
inline DiskFile TempFile(const std::string& name)
{
    return DiskFile(FromQString(QDir::temp().filePath(QString::fromStdString(name))));
}

inline DiskFile WriteTempFile(const std::string& name, const QByteArray& bytes)
{
    const DiskFile file = TempFile(name);
    QFile out(ToQString(file.GetPath()));
    EXPECT_TRUE(out.open(QIODevice::WriteOnly)) << name;
    out.write(bytes);
    return file;
}

inline QByteArray ReadResource(const char* path)
{
    QFile in(QString::fromLatin1(path));
    EXPECT_TRUE(in.open(QIODevice::ReadOnly)) << path;
    return in.readAll();
}

} // namespace BitmapFixtures
