// QtSurface: text and single characters.
#include "Gui/Drawing/GuiFont.h"
#include "Gui/Drawing/GuiFontImp.h"
#include "Gui/Drawing/QtStringBridge.h"
#include "Gui/Drawing/QtSurface.h"

#include <QPainter>
#include <QRawFont>

namespace {

// Font angles are in 1/8192 degree; text turns by whole degrees.
const int kAngleUnitsPerDegree = 8192;
// Character scales are in 1/8192 (8192 = 1.0).
const int kUnitScale = 8192;

int WholeDegrees(const GuiFont& font)
{
    return font.GetAngle() / kAngleUnitsPerDegree;
}

} // namespace

void QtSurface::DrawTextAt(int x, int y, const Kel::String& text, int degrees)
{
    const QTransform transform = m_Painter->worldTransform();
    if (degrees != 0)
    {
        // Counter-clockwise on the page: Qt turns clockwise.
        m_Painter->translate(x, y);
        m_Painter->rotate(-degrees);
        m_Painter->translate(-x, -y);
    }
    m_Painter->drawText(x, y, ToQString(text));
    m_Painter->setWorldTransform(transform);
}

bool QtSurface::SelectTextFont(const GuiFont& font, GuiColor color)
{
    if (!m_Painter || color.IsTransparent() || font.IsNull())
        return false;
    SelectPen(GuiPen(color), true);
    m_Painter->setFont(*font.GetQFont());
    return true;
}

void QtSurface::DrawText(int x, int y, const Kel::String& text)
{
    if (!m_Painter || text.IsEmpty())
        return;
    DrawTextAt(x, Scaler().MirrorY(y), text, 0);
}

void QtSurface::DrawTextWithFont(int x, int y, const Kel::String& text, const GuiFont& font, GuiColor color)
{
    if (text.IsEmpty() || !SelectTextFont(font, color))
        return;
    DrawTextAt(x, Scaler().MirrorY(y), text, WholeDegrees(font));
}

void QtSurface::DrawHorizontalText(int x, int y, const Kel::String& text, const GuiFont& font, GuiColor color)
{
    if (text.IsEmpty() || !SelectTextFont(font, color))
        return;
    DrawTextAt(x, Scaler().MirrorY(y), text, 0);
}

void QtSurface::DrawChar(int x, int y, int character, const GuiFont& font, GuiColor color, int scaleX, int scaleY)
{
    if (!m_Painter || color.IsTransparent() || font.IsNull())
        return;
    // The font's own glyphs decide: Qt would otherwise draw the character from another font.
    const QChar unit(static_cast<ushort>(character));
    const QRawFont& glyphs = font.GetImp()->GetRawFont();
    if (glyphs.isValid() && !glyphs.supportsCharacter(unit))
        return;
    SelectTextFont(font, color);
    y = Scaler().MirrorY(y);
    const int degrees = WholeDegrees(font);
    // Qt 5 has no single-glyph path of its own: with or without the fast path a
    // one-character text draws the character.
    const QString text(unit);
    if (scaleX == kUnitScale && scaleY == kUnitScale && degrees == 0)
    {
        m_Painter->drawText(x, y, text);
        return;
    }
    const QTransform transform = m_Painter->worldTransform();
    m_Painter->translate(x, y);
    if (scaleX != kUnitScale || scaleY != kUnitScale)
        m_Painter->scale(qreal(scaleX) / kUnitScale, qreal(scaleY) / kUnitScale);
    if (degrees != 0)
        m_Painter->rotate(-degrees);
    m_Painter->drawText(0, 0, text);
    m_Painter->setWorldTransform(transform);
}
