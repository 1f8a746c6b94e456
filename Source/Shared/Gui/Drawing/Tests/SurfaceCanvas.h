// A white image memory surface to paint on in the surface tests, and the checks on
// its pixels that those tests share.
#pragma once

#include "Gui/Drawing/MemorySurface.h"
#include "Gui/Drawing/QtMemorySurface.h"
#include "Gui/Drawing/QtSurface.h"
#include "TestSupport/Gui/PixelHelpers.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>
#include <memory>

namespace SurfaceTests {

const GuiColor kWhite(0xFFFFFFFFu);
const GuiColor kBlack(0xFF000000u);
const GuiColor kRed(0xFFFF0000u);
const GuiColor kBlue(0xFF0000FFu);
const QRgb kWhitePixel = 0xFFFFFFFFu;
const QRgb kBlackPixel = 0xFF000000u;
const QRgb kRedPixel = 0xFFFF0000u;
const QRgb kBluePixel = 0xFF0000FFu;

class Canvas
{
public:
    explicit Canvas(int width = 100, int height = 100, GuiColor background = kWhite) :
        m_Memory(static_cast<QtMemorySurface*>(MemorySurface::CreateImageSurface(width, height)))
    {
        EXPECT_TRUE(m_Memory) << "no image surface of " << width << " by " << height;
        m_Memory->GetImage()->fill(ToQRgb(background));
    }

    QtSurface& Surface() const { return *static_cast<QtSurface*>(m_Memory->GetSurface()); }
    QPainter& Painter() const { return *Surface().GetPainter(); }
    QtMemorySurface& Memory() const { return *m_Memory; }
    // The picture as it stands now (a copy of its own).
    QImage Snapshot() const { return m_Memory->GetImage()->copy(); }
    // Live: reflects later painting.
    const QImage& Image() const { return *m_Memory->GetImage(); }
    // The smallest rectangle of pixels that are not white.
    QRect Ink() const { return TestSupport::InkBounds(Image(), kWhitePixel); }
    // Turns pen snapping on (and antialiasing with it).
    void SnapPens() const
    {
        int quality = 1;
        Surface().SetOption(SURFACE_OPTION_QUALITY, &quality);
    }

private:
    std::unique_ptr<QtMemorySurface> m_Memory;
};

// 0 for white up to 255 for black: how much ink a grey pixel holds.
inline int InkOf(QRgb pixel)
{
    return 255 - qGray(pixel);
}

} // namespace SurfaceTests
