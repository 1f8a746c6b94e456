// QtSurface: pen selection, rectangles, brackets, fills, rounded shapes, circles and lines.
#include "Gui/Drawing/GuiOutlineDesc.h"
#include "Gui/Drawing/GuiShadowDesc.h"
#include "Gui/Drawing/QtSurface.h"

#include <QPainter>
#include <QPainterPath>
#include <QVector>
#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// Draws shapes by mirroring their coordinates, preparing pen and brush, and calling Qt. Stroked
// shapes pass through SelectPen, which may round the width to whole device pixels, change the
// colour or add a pattern; the outline of a rounded shape sets its pen directly. Scope guards hold
// temporary painter changes, so they must be created after the test for a painter and before the
// change they undo. Rounded shapes build one path and use it for shadow, fill and outline in that
// order. Pens and brushes set outside a state guard generally stay on the painter.
const GuiColor kOpaqueBlack(0xFF000000u);
const int kGreyLevels = 256;
const int kBrightestGrey = 255;
// Keeps a dot's pattern finite: a dash of almost nothing, drawn as a round cap.
const double kDotLength = 1e-8;
// A zigzag side has one tooth pair per this many pixels of height, and at least
// kMinZigzagPoints points.
const int kZigzagPitch = 40;
const int kMinZigzagPoints = 7;
// Qt's angles for arcTo: degrees, anticlockwise from three o'clock.
const qreal kLeftPoint = 180;
const qreal kTopPoint = 90;
const qreal kRightPoint = 0;
const qreal kBottomPoint = 270;
// Negative because Qt counts anticlockwise while the outline runs clockwise: up the left side,
// along the top, down the right.
const qreal kQuarterClockwise = -90;

// Switches antialiasing off for its life when asked to; afterwards it is on again if
// the painter had any render hint on before.
class AntialiasingSuspension
{
public:
    // The painter must not be null even when nothing is suspended, because its hints are read
    // either way. They are read before the body switches antialiasing off.
    AntialiasingSuspension(QPainter* painter, bool suspend) :
        m_Painter(suspend ? painter : nullptr),
        m_HadHints(painter->renderHints() != QPainter::RenderHints())
    {
        if (m_Painter)
            m_Painter->setRenderHint(QPainter::Antialiasing, false);
    }
    ~AntialiasingSuspension()
    {
        if (m_Painter)
            m_Painter->setRenderHint(QPainter::Antialiasing, m_HadHints);
    }
    // A copy would set the hint a second time, at the end of its own life.
    AntialiasingSuspension(const AntialiasingSuspension&) = delete;
    AntialiasingSuspension& operator=(const AntialiasingSuspension&) = delete;

private:
    QPainter* m_Painter;
    bool m_HadHints;
};

// The painter's whole state, saved for the guard's life.
class PainterStateGuard
{
public:
    // Qt keeps saved states on a stack, so nested guards must end in reverse order, as block scope
    // ensures.
    explicit PainterStateGuard(QPainter* painter) : m_Painter(painter) { m_Painter->save(); }
    ~PainterStateGuard() { m_Painter->restore(); }
    PainterStateGuard(const PainterStateGuard&) = delete;
    PainterStateGuard& operator=(const PainterStateGuard&) = delete;

private:
    QPainter* m_Painter;
};

bool IsEmpty(int left, int top, int right, int bottom)
{
    // Tested on the unmirrored edges, because MirroredQRect puts top and bottom in order and would
    // turn a reversed rectangle into a drawable one.
    return right <= left || bottom <= top;
}

// A side of n points from (x, fromY) to (x, toY): each step goes one step along the side
// and one across it, inwards (the sign of inward) first, then back out.
void AddZigzag(QPainterPath& path, qreal x, qreal fromY, qreal toY, qreal inward)
{
    // Height 400 gives 10 points, made odd as 11, and a step of 40; height 60 gives 1, raised to
    // 7, and a step of 10. An odd count makes the last point before the end an inward one, so the
    // zigzag finishes back on the side. The minimum also keeps the divisor above 0.
    const int height = static_cast<int>(std::abs(toY - fromY));
    int points = height / kZigzagPitch;
    if (points % 2 == 0)
        ++points;
    points = std::max(points, kMinZigzagPoints);
    const float step = static_cast<float>(height) / static_cast<float>(points - 1);
    const qreal along = toY < fromY ? -step : step;
    for (int i = 1; i < points - 1; ++i)
        path.lineTo(i % 2 ? x + inward * step : x, fromY + along * i);
    // Ends on the exact corner, since the height was cut to a whole number and the steps may fall
    // short of it.
    path.lineTo(x, toY);
}

// The outline of FillRoundedShape on the box (L, T, W, H).
QPainterPath RoundedShapeOutline(const QRect& box, int radius, int kind)
{
    if (kind < SHAPE_ROUNDED || kind > SHAPE_TORN_BOTH)
        kind = SHAPE_ROUNDED;
    // The far edges are computed as left + width and top + height, because QRect's right() and
    // bottom() lie one less.
    const qreal left = box.left();
    const qreal top = box.top();
    const qreal width = box.width();
    const qreal height = box.height();
    const bool rounded = radius != 0;
    // This comes to twice the radius, the full size of the corner ellipse: width 100 and radius 10
    // give 10 / 50 * 100 = 20. A zero width would divide by zero.
    const float ellipseWidth = width ? radius / (static_cast<float>(width) / 2) * static_cast<float>(width) : 0;
    const float ellipseHeight = height ? radius / (static_cast<float>(height) / 2) * static_cast<float>(height) : 0;
    // Radius 0 turns the one-sided torn kinds into plain rectangles, but a shape torn on both
    // sides stays torn.
    const bool tornLeft = kind == SHAPE_TORN_BOTH || (rounded && kind == SHAPE_TORN_LEFT_ROUNDED_RIGHT);
    const bool tornRight = kind == SHAPE_TORN_BOTH || (rounded && kind == SHAPE_ROUNDED_LEFT_TORN_RIGHT);
    const bool squareRight = kind == SHAPE_ROUNDED_LEFT || !rounded;
    const bool squareBottomLeft =
        kind == SHAPE_ROUNDED_RIGHT || kind == SHAPE_TORN_LEFT_ROUNDED_RIGHT || kind == SHAPE_TORN_BOTH || !rounded;

    QPainterPath path;
    // A rounded outline starts where the top-left arc begins, one radius below the corner.
    path.moveTo(left, rounded ? top + ellipseHeight / 2 : top);
    // Left side, going up.
    if (kind == SHAPE_ROUNDED_RIGHT)
        path.lineTo(left, top);
    else if (tornLeft)
    {
        // Replaces the start set above, as nothing has been drawn from it: a torn left side runs
        // from the bottom up.
        path.moveTo(left, top + height);
        AddZigzag(path, left, top + height, top, 1);
    }
    else if (rounded)
        path.arcTo(QRectF(left, top, ellipseWidth, ellipseHeight), kLeftPoint, kQuarterClockwise);
    else
        path.lineTo(left, top);
    // Top and right side.
    if (tornRight)
    {
        path.lineTo(left + width, top);
        AddZigzag(path, left + width, top, top + height, -1);
    }
    else if (squareRight)
    {
        path.lineTo(left + width, top);
        path.lineTo(left + width, top + height);
    }
    else
    {
        // arcTo first draws a straight line from the current point to the start of the arc, which
        // supplies the top, right and bottom edges between the corners.
        path.arcTo(QRectF(left + width - ellipseWidth, top, ellipseWidth, ellipseHeight), kTopPoint, kQuarterClockwise);
        path.arcTo(QRectF(left + width - ellipseWidth, top + height - ellipseHeight, ellipseWidth, ellipseHeight),
                   kRightPoint, kQuarterClockwise);
    }
    // Bottom and the bottom-left corner.
    if (squareBottomLeft)
        path.lineTo(left, top + height);
    else
        path.arcTo(QRectF(left, top + height - ellipseHeight, ellipseWidth, ellipseHeight), kBottomPoint,
                   kQuarterClockwise);
    // Draws what is left of the left side, from the end of the bottom-left corner back to the
    // start.
    path.closeSubpath();
    return path;
}

} // namespace

QRect QtSurface::MirroredQRect(int left, int top, int right, int bottom) const
{
    top = Scaler().MirrorY(top);
    bottom = Scaler().MirrorY(bottom);
    if (top > bottom)
        std::swap(top, bottom);
    return ToQRect(GuiRect(left, top, right, bottom));
}

bool QtSurface::SnapsPen(const GuiPen& pen) const
{
    // Decides only whether antialiasing is suspended; SelectPen makes its own test before it
    // rounds the width.
    return m_SnapPens && !pen.IsHairline();
}

void QtSurface::SelectPen(const GuiPen& pen, bool forbidSnapping)
{
    // A transparent override keeps the pen's own colour, and gap 0 means no pattern.
    SelectPen(pen, forbidSnapping, GuiColor::GetTransparent(), 0, 0);
}

void QtSurface::SelectPen(const GuiPen& pen, bool forbidSnapping, GuiColor override, int dash, int gap)
{
    const QPen* qtPen = pen.GetQPen();
    if (!m_Painter || !qtPen)
        return;
    // The chosen pen stays on the painter after the call. A caller that must not disturb the
    // previous one saves it first, as DrawLine does.
    bool overrides = !override.IsTransparent() && override != pen.GetColor();
    GuiColor color = overrides ? override : pen.GetColor();
    qreal width = qtPen->widthF();
    const bool snaps = !forbidSnapping && !qtPen->isCosmetic();
    if (snaps)
    {
        // The scale counts logical units per device pixel. At scale 2 a pen of width 5 covers 2.5
        // pixels, is cut to 2 and becomes 4 units wide. Below one pixel the width becomes 0, which
        // Qt draws as a one-pixel line.
        const double covered = pen.GetWidth() / Scaler().GetScaleY();
        const int wholePixels = QtScaler::TruncateToInt(covered);
        // A black pen thinner than a pixel keeps its weight as a lighter grey.
        if (wholePixels == 0 && color == kOpaqueBlack)
        {
            // A quarter of a pixel gives 256 - 64 = 192. The limit catches coverage so small that
            // the product is cut to 0 and the level would be 256.
            const int level = std::min(kBrightestGrey, kGreyLevels - QtScaler::TruncateToInt(covered * kGreyLevels));
            color = GuiColor(level, level, level);
            overrides = true;
        }
        width = wholePixels * Scaler().GetScaleY();
    }
    const bool dashes = gap > 0 && dash != 0;
    // A pen cut to width 0 gets no dots, since a dot is nothing but the round cap and takes its
    // size from the width.
    const bool dots = gap > 0 && dash == 0 && width > 0;
    // With nothing to change, the pen's own QPen is used without making a copy.
    if (!overrides && !dashes && !dots && !snaps)
    {
        m_Painter->setPen(*qtPen);
        return;
    }
    QPen changed(*qtPen);
    if (overrides)
        changed.setColor(ToQColor(color));
    changed.setWidthF(width);
    const qreal ownWidth = pen.GetWidth();
    if ((dashes || dots) && ownWidth > 0)
    {
        // Qt counts patterns in pen widths.
        if (dots)
        {
            changed.setCapStyle(Qt::RoundCap);
            // The pattern repeats after the gap plus one dot: gap 4 and width 2 give about 3 pen
            // widths, or 6 units from centre to centre, which leaves 4 clear between the caps.
            changed.setDashPattern({kDotLength, (gap + ownWidth) / (ownWidth - kDotLength)});
        }
        else
            changed.setDashPattern({dash / ownWidth, gap / ownWidth});
    }
    m_Painter->setPen(changed);
}

void QtSurface::DrawRectangle(int left, int top, int right, int bottom, const GuiPen& pen)
{
    if (!m_Painter || pen.IsNull() || IsEmpty(left, top, right, bottom))
        return;
    // Lives to the end of the function, so the drawing below still runs without antialiasing.
    AntialiasingSuspension suspension(m_Painter, SnapsPen(pen));
    SelectPen(pen, !m_SnapPens);
    m_Painter->setBrush(Qt::NoBrush);
    // Qt strokes a rectangle along its far edges, one pixel outside the half-open
    // rectangle: the far edges move one device pixel in.
    const QRect box = MirroredQRect(left, top, right, bottom);
    // At scale 1 a box from 10 to 20 gives an outline from 10 to 19, whose one-pixel stroke covers
    // pixels 10 to 19. A box narrower than one device pixel is held at width 0 instead of turning
    // negative.
    const QRectF outline(box.left(), box.top(), std::max(0.0, box.width() - Scaler().GetScaleX()),
                         std::max(0.0, box.height() - Scaler().GetScaleY()));
    m_Painter->drawRects(&outline, 1);
}

void QtSurface::DrawBracket(int left, int top, int right, int bottom, const GuiPen& pen, bool openRight)
{
    if (!m_Painter || pen.IsNull() || IsEmpty(left, top, right, bottom))
        return;
    AntialiasingSuspension suspension(m_Painter, SnapsPen(pen));
    SelectPen(pen, !m_SnapPens);
    m_Painter->setBrush(Qt::NoBrush);
    const qreal y0 = Scaler().MirrorY(top);
    const qreal y1 = Scaler().MirrorY(bottom);
    // The path starts and ends on the open side, which gets no line: for a left bracket from 0 to
    // 5 it runs from x 5 to 0, down the side at 0, and back to 5.
    const qreal open = openRight ? right : left;
    const qreal closed = openRight ? left : right;
    QPainterPath path;
    path.moveTo(open, y0);
    path.lineTo(closed, y0);
    path.lineTo(closed, y1);
    path.lineTo(open, y1);
    m_Painter->drawPath(path);
}

void QtSurface::DrawLeftBracket(int left, int top, int right, int bottom, const GuiPen& pen)
{
    DrawBracket(left, top, right, bottom, pen, true);
}

void QtSurface::DrawRightBracket(int left, int top, int right, int bottom, const GuiPen& pen)
{
    DrawBracket(left, top, right, bottom, pen, false);
}

void QtSurface::FillRect(const GuiRect& rect, GuiColor color, bool)
{
    if (!m_Painter || color.IsTransparent() || IsEmpty(rect.m_Left, rect.m_Top, rect.m_Right, rect.m_Bottom))
        return;
    // fillRect takes the colour directly, so the painter's pen and brush stay as they were.
    m_Painter->fillRect(MirroredQRect(rect.m_Left, rect.m_Top, rect.m_Right, rect.m_Bottom), ToQColor(color));
}

void QtSurface::FillRectF(const GuiRectF& rect, GuiColor color, bool)
{
    // Written so that NaN edges count as empty too.
    if (!m_Painter || color.IsTransparent() || !(rect.m_Right > rect.m_Left) || !(rect.m_Bottom > rect.m_Top))
        return;
    double top = Scaler().MirrorY(rect.m_Top);
    double bottom = Scaler().MirrorY(rect.m_Bottom);
    if (top > bottom)
        std::swap(top, bottom);
    // Position and size are cut separately: edges 1.6 and 4.4 give x 1 and width 2, from 2.8. A
    // side shorter than 1 becomes 0.
    const int x = QtScaler::TruncateToInt(rect.m_Left);
    const int y = QtScaler::TruncateToInt(top);
    const int width = QtScaler::TruncateToInt(rect.m_Right - rect.m_Left);
    const int height = QtScaler::TruncateToInt(bottom - top);
    m_Painter->fillRect(QRect(x, y, width, height), ToQColor(color));
}

void QtSurface::FillRoundedShape(const GuiRect& rect, GuiColor fill, int radius, int shapeKind,
                                 const GuiShadowDesc* shadow, const GuiOutlineDesc* outline)
{
    if (!m_Painter || fill.IsTransparent() || IsEmpty(rect.m_Left, rect.m_Top, rect.m_Right, rect.m_Bottom))
        return;
    // Undoes the pen and brush of the outline when the function ends.
    PainterStateGuard whole(m_Painter);
    const QPainterPath shape =
        RoundedShapeOutline(MirroredQRect(rect.m_Left, rect.m_Top, rect.m_Right, rect.m_Bottom), radius, shapeKind);
    // The caller's clip keeps holding: the shape's own clips are cut from it.
    const Qt::ClipOperation clipOperation = m_Painter->hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip;
    if (shadow && !shadow->IsEmpty())
    {
        PainterStateGuard shadowState(m_Painter);
        const QPointF offset(shadow->GetOffsetX(), shadow->GetOffsetY());
        // The shadow is kept out from under the shape, so a translucent fill does not show it
        // through. The clip must be set before the translation, because it already contains the
        // offset and would otherwise be moved twice.
        m_Painter->setClipPath(shape.translated(offset).subtracted(shape), clipOperation);
        m_Painter->translate(offset);
        m_Painter->fillPath(shape, QBrush(ToQColor(shadow->GetColor())));
    }
    {
        // The clip has to end with this block: the outline is centred on the edge, and its outer
        // half would be cut away.
        PainterStateGuard fillState(m_Painter);
        m_Painter->setClipPath(shape, clipOperation);
        m_Painter->fillPath(shape, QBrush(ToQColor(fill)));
    }
    if (outline && !outline->IsEmpty())
    {
        m_Painter->setPen(QPen(ToQColor(outline->GetColor()), outline->GetWidth()));
        // drawPath would otherwise paint over the fill with the painter's current brush.
        m_Painter->setBrush(Qt::transparent);
        m_Painter->drawPath(shape);
    }
}

void QtSurface::FillCircle(int x, int y, int radius, GuiColor color)
{
    FillCircleAt(x, Scaler().MirrorY(y), radius, color);
}

void QtSurface::FillCircleF(double x, double y, int radius, GuiColor color)
{
    // The centre is mirrored while it still has its fraction, and cut to whole numbers afterwards.
    FillCircleAt(QtScaler::TruncateToInt(x), QtScaler::TruncateToInt(Scaler().MirrorY(y)), radius, color);
}

void QtSurface::FillCircleAt(int x, int mirroredY, int radius, GuiColor color)
{
    if (!m_Painter || color.IsTransparent() || radius <= 0)
        return;
    m_Painter->setBrush(QBrush(ToQColor(color)));
    // No pen: a pen of the transparent colour.
    SelectPen(GuiPen(GuiColor::GetTransparent()), true);
    // The conversion to qreal comes before the subtraction, so a centre near the limits of int
    // cannot overflow.
    m_Painter->drawEllipse(QRectF(qreal(x) - radius, qreal(mirroredY) - radius, 2.0 * radius, 2.0 * radius));
}

void QtSurface::DrawCircle(int x, int y, int radius, const GuiPen& pen)
{
    if (!m_Painter || pen.IsNull() || radius <= 0)
        return;
    m_Painter->setBrush(Qt::NoBrush);
    // Snapping is forbidden, so the circle keeps the pen's exact width and its antialiasing.
    SelectPen(pen, true);
    const qreal centreY = Scaler().MirrorY(y);
    m_Painter->drawEllipse(QRectF(qreal(x) - radius, centreY - radius, 2.0 * radius, 2.0 * radius));
}

void QtSurface::DrawLine(const GuiPen& pen, int x1, int y1, int x2, int y2, GuiColor color, int gap, int dash)
{
    if (!m_Painter || pen.IsNull())
        return;
    // Only horizontal and vertical lines are snapped; a sloping line would look stepped without
    // antialiasing.
    const bool straight = x1 == x2 || y1 == y2;
    // A patterned line keeps antialiasing even when straight, although its width may still be
    // rounded by SelectPen.
    AntialiasingSuspension suspension(m_Painter, SnapsPen(pen) && gap == 0 && dash == 0 && straight);
    const QLine line(x1, Scaler().MirrorY(y1), x2, Scaler().MirrorY(y2));
    const QPen previous = m_Painter->pen();
    // SelectPen takes the dash before the gap, the reverse of this function's own parameters. Both
    // are int, so a mix-up would compile.
    SelectPen(pen, !(m_SnapPens && straight), color, dash, gap);
    m_Painter->drawLines(&line, 1);
    m_Painter->setPen(previous);
}
