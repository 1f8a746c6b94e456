// GuiFont's text measurement: each call builds its QFontMetricsF, with the surface's
// paint device where the operation takes a surface.
#include "Gui/Drawing/GuiFont.h"

#include "Gui/Drawing/GuiFontImp.h"
#include "Gui/Drawing/GuiSurface.h"
#include "Gui/Drawing/PaintDeviceHandle.h"
#include "Gui/Drawing/QtStringBridge.h"

#include <QFontMetricsF>
#include <algorithm>
#include <cmath>

namespace {

const wchar_t kDigitSample[] = L"3";
const wchar_t kXHeightSample[] = L"x";

QFontMetricsF MetricsOn(const QFont& font, GuiSurface& surface)
{
    // The paint device lets Qt measure for that device's resolution instead of the default one.
    return QFontMetricsF(font, surface.GetPaintDevice().GetDevice());
}

int Truncated(double value)
{
    // Drops the fraction towards zero, so 10.9 gives 10 and -0.7 gives 0.
    return static_cast<int>(value);
}

} // namespace

GuiTextSize GuiFont::MeasureText(const Kel::String& text, double& left, double& overhang) const
{
    left = 0;
    overhang = 0;
    if (!m_Imp || text.IsEmpty())
        return GuiTextSize();
    const QFontMetricsF metrics(*m_Imp->m_QFont);
    const QString qtText = ToQString(text);
    const QRectF ink = metrics.tightBoundingRect(qtText);
    const double width = metrics.horizontalAdvance(qtText);
    // Both values are positive when ink sticks out of the advance box. Ink from x = -1 with width
    // 12 over an advance of 10 gives left 1 and overhang -1 + 12 - 10 = 1; a negative overhang
    // means the ink stops short of the advance.
    left = -ink.x();
    overhang = (ink.x() + ink.width()) - width;
    GuiTextSize size;
    size.m_Width = width;
    size.m_Height = ink.height();
    return size;
}

GuiTextMetrics GuiFont::GetTextMetrics(const Kel::String& text) const
{
    GuiTextMetrics result;
    result.m_Width = MeasureText(text, result.m_Left, result.m_Overhang).m_Width;
    return result;
}

GuiTextMetrics GuiFont::GetTextBoundingMetrics(GuiSurface& surface, const Kel::String& text) const
{
    GuiTextMetrics result;
    if (!m_Imp)
        return result;
    const QFontMetricsF metrics = MetricsOn(*m_Imp->m_QFont, surface);
    const QString qtText = ToQString(text);
    // This is Qt's bounding rectangle, not the tight ink one, and left below is its x unchanged,
    // where MeasureText negates it.
    const QRectF logical = metrics.boundingRect(qtText);
    result.m_Width = metrics.horizontalAdvance(qtText);
    result.m_Left = logical.x();
    result.m_Overhang = logical.x() + logical.width() - result.m_Width;
    return result;
}

void GuiFont::GetTextExtent(GuiSurface& surface, const Kel::String& text, int size[2], int& left, int& overhang) const
{
    size[0] = size[1] = left = overhang = 0;
    if (!m_Imp)
        return;
    const QFontMetricsF metrics = MetricsOn(*m_Imp->m_QFont, surface);
    const QString qtText = ToQString(text);
    const QRectF ink = metrics.tightBoundingRect(qtText);
    const double width = metrics.horizontalAdvance(qtText);
    size[0] = Truncated(width);
    size[1] = Truncated(ink.height());
    left = Truncated(ink.x());
    // The subtraction is done in full precision and only the result truncated, so overhang can
    // differ from a sum of the truncated values.
    overhang = Truncated(ink.x() + ink.width() - width);
}

void GuiFont::GetTextVerticalExtent(GuiSurface& surface, const Kel::String& text, int& top, int& bottom) const
{
    if (!m_Imp)
    {
        // The caller's bottom is read here, so it must be initialised; the extent is then zero.
        top = bottom;
        return;
    }
    const QFontMetricsF metrics = MetricsOn(*m_Imp->m_QFont, surface);
    const QRectF ink = metrics.tightBoundingRect(ToQString(text));
    // Qt's y grows downwards from the baseline, while these results grow upwards. Ink at y = -9
    // with height 12 gives top 9 and bottom -3.
    top = Truncated(-ink.y());
    bottom = Truncated(-(ink.y() + ink.height()));
    if (m_Imp->m_Underline)
    {
        // The underline's lower edge, as a height above the baseline: line width 1 at position 2
        // gives -0.5 - 2 = -2.5, rounded to -3. The smaller value wins, so the underline can only
        // extend the extent downwards.
        const int underline = static_cast<int>(std::round(-(metrics.lineWidth() / 2) - metrics.underlinePos()));
        bottom = std::min(bottom, underline);
    }
}

int GuiFont::GetTextHeight(GuiSurface& surface, const Kel::String& text) const
{
    if (!m_Imp)
        return 0;
    int top = 0;
    int bottom = 0;
    GetTextVerticalExtent(surface, text, top, bottom);
    return top - bottom;
}

int GuiFont::CachedHeight(GuiSurface& surface, const wchar_t* sample, int32_t GuiFontImp::*cache) const
{
    if (!m_Imp)
        return 0;
    // Zero means not measured yet, so a sample that measures 0 is measured again on each call. The
    // result sits in the shared record: the first surface asked decides it for every font on that
    // record, and an underline counts towards the height.
    if (m_Imp->*cache == 0)
        m_Imp->*cache = GetTextHeight(surface, sample);
    return m_Imp->*cache;
}

int GuiFont::GetDigitHeight(GuiSurface& surface) const
{
    return CachedHeight(surface, kDigitSample, &GuiFontImp::m_DigitHeight);
}

int GuiFont::GetXHeight(GuiSurface& surface) const
{
    return CachedHeight(surface, kXHeightSample, &GuiFontImp::m_XHeight);
}

void GuiFont::GetCharBounds(uint16_t character, int& left, int& bottom, int& right, int& top) const
{
    left = bottom = right = top = 0;
    if (!m_Imp)
        return;
    const QFontMetricsF metrics(*m_Imp->m_QFont);
    // One UTF-16 unit is measured, so half of a surrogate pair cannot stand for its character. Top
    // and bottom grow upwards as in GetTextVerticalExtent, but an underline is not counted.
    const QRectF ink = metrics.tightBoundingRect(QString(QChar(character)));
    left = Truncated(ink.x());
    right = Truncated(ink.x() + ink.width());
    top = Truncated(-ink.y());
    bottom = Truncated(-(ink.y() + ink.height()));
}
