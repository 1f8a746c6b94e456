// QtSurface: the current path, polygons and Bézier curves.
#include "Gui/Drawing/GuiPenCache.h"
#include "Gui/Drawing/QtSurface.h"

#include <QPainter>
#include <QPainterPath>
#include <type_traits>

namespace {

// Curves come in runs of three points: two control points and the end point.
const uint64_t kPointsPerCurve = 3;

// A start point followed by whole curves.
bool IsStrokableCurveCount(uint64_t count)
{
    // The test for 0 must come first: the unsigned 0 - 1 wraps to the largest 64-bit value, which
    // is a multiple of 3 and would pass.
    return count > 0 && (count - 1) % kPointsPerCurve == 0;
}

} // namespace

void QtSurface::BeginPath()
{
    // The path stays current after it is drawn, until the next call here, so it can be filled and
    // then stroked. Polygons and the stroked or filled curves below also start here and so replace
    // a path the caller was building.
    m_Path.Reset(new QPainterPath());
}

void QtSurface::MoveTo(int x, int y)
{
    // Points are mirrored as they enter the path, so a later change of the flip height does not
    // move them.
    if (m_Path.Get())
        m_Path.Get()->moveTo(x, Scaler().MirrorY(y));
}

void QtSurface::MoveToF(double x, double y)
{
    if (m_Path.Get())
        m_Path.Get()->moveTo(x, Scaler().MirrorY(y));
}

void QtSurface::LineTo(int x, int y)
{
    // On a path without a MoveTo, Qt starts the line at (0, 0), which is not mirrored.
    if (m_Path.Get())
        m_Path.Get()->lineTo(x, Scaler().MirrorY(y));
}

void QtSurface::LineToF(double x, double y)
{
    if (m_Path.Get())
        m_Path.Get()->lineTo(x, Scaler().MirrorY(y));
}

void QtSurface::StrokePath(const GuiPen& pen)
{
    if (!m_Painter || !m_Path.Get())
        return;
    SelectPen(pen, true);
    // drawPath also fills with the painter's current brush, so one left by an earlier operation
    // has to be cleared.
    m_Painter->setBrush(Qt::NoBrush);
    m_Painter->drawPath(*m_Path.Get());
}

void QtSurface::FillAndStrokePath(const GuiPen& pen, const GuiBrush& brush)
{
    if (!m_Painter || !m_Path.Get())
        return;
    SelectPen(pen, true);
    const QBrush* qtBrush = brush.GetQBrush();
    // A default QBrush paints nothing, so without a QBrush only the stroke appears.
    m_Painter->setBrush(qtBrush ? *qtBrush : QBrush());
    m_Painter->drawPath(*m_Path.Get());
}

void QtSurface::FillPath(const GuiBrush& brush)
{
    const QBrush* qtBrush = brush.GetQBrush();
    if (!m_Painter || !m_Path.Get() || !qtBrush)
        return;
    m_Painter->fillPath(*m_Path.Get(), *qtBrush);
}

void QtSurface::DrawPolygon(const GuiPointArray& points, const GuiPen& pen, const GuiBrush& brush)
{
    // One empty tool is allowed: the polygon is then only filled or only stroked.
    if ((pen.IsNull() && brush.IsNull()) || points.GetCount() == 0)
        return;
    const GuiPoint* point = points.GetPoints();
    BeginPath();
    MoveTo(point[0].m_X, point[0].m_Y);
    for (uint64_t i = 1; i < points.GetCount(); ++i)
        LineTo(point[i].m_X, point[i].m_Y);
    // A fill closes the shape by itself, but the stroke needs this last side.
    LineTo(point[0].m_X, point[0].m_Y);
    EndPath();
    FillAndStrokePath(pen, brush);
}

template <typename Point>
void QtSurface::AppendBeziers(const Point* points, uint64_t count)
{
    // Needs an existing path and continues from its current point. Six points give two curves,
    // starting at indices 0 and 3.
    QPainterPath& path = *m_Path.Get();
    for (uint64_t i = 0; i + kPointsPerCurve <= count; i += kPointsPerCurve)
        path.cubicTo(points[i].m_X, Scaler().MirrorY(points[i].m_Y), points[i + 1].m_X,
                     Scaler().MirrorY(points[i + 1].m_Y), points[i + 2].m_X, Scaler().MirrorY(points[i + 2].m_Y));
}

void QtSurface::AddBeziers(const GuiPointArray& points)
{
    if (m_Path.Get() && points.GetCount() > 0 && points.GetCount() % kPointsPerCurve == 0)
        AppendBeziers(points.GetPoints(), points.GetCount());
}

void QtSurface::AddBeziersF(const GuiPointFArray& points)
{
    if (m_Path.Get() && points.GetCount() > 0 && points.GetCount() % kPointsPerCurve == 0)
        AppendBeziers(points.GetPoints(), points.GetCount());
}

template <typename Array>
void QtSurface::StrokeBezierArray(const Array& points, const GuiPen& pen)
{
    // A count outside the rule changes nothing, not even the current path.
    if (pen.IsNull() || !IsStrokableCurveCount(points.GetCount()))
        return;
    // SelectPen leaves the finished pen on the painter, where strokePath below picks it up.
    // Without painter the path is still built.
    SelectPen(pen, true);
    BeginPath();
    const auto* point = points.GetPoints();
    // MoveTo takes whole numbers and would drop the fraction of the start point.
    if constexpr (std::is_same_v<Array, GuiPointFArray>)
        MoveToF(point[0].m_X, point[0].m_Y);
    else
        MoveTo(point[0].m_X, point[0].m_Y);
    AppendBeziers(point + 1, points.GetCount() - 1);
    if (m_Painter)
        m_Painter->strokePath(*m_Path.Get(), m_Painter->pen());
    EndPath();
}

void QtSurface::StrokeBeziers(const GuiPointArray& points, const GuiPen& pen)
{
    StrokeBezierArray(points, pen);
}

void QtSurface::StrokeBeziersF(const GuiPointFArray& points, const GuiPen& pen)
{
    StrokeBezierArray(points, pen);
}

void QtSurface::FillBeziers(const GuiPointArray& points, const GuiBrush& brush)
{
    if (brush.IsNull() || !IsStrokableCurveCount(points.GetCount()))
        return;
    const GuiPoint* point = points.GetPoints();
    BeginPath();
    MoveTo(point[0].m_X, point[0].m_Y);
    AppendBeziers(point + 1, points.GetCount() - 1);
    // The outline is stroked in the brush's colour too, so the shape reaches slightly past the
    // curve. The fill joins the last point to the first; the stroke does not.
    FillAndStrokePath(GuiPenCache::GetShared().GetPen(brush.GetColor()), brush);
    EndPath();
}
