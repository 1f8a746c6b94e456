// How pictures become pixels, shared by the rastering of picture bitmaps, the turned
// copies made for the effect chain, the drawing that centres them again and the SVG
// renderer.
#pragma once

#include <QPainter>
#include <QPolygonF>
#include <QRectF>
#include <QSize>

const QPainter::RenderHints kPictureRenderHints =
    QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform;

// The canvas that holds a w x h rectangle turned about its centre: (w, h) at angle 0 or
// for h 0; otherwise twice the half extents of the turned rectangle, each truncated to a
// whole pixel. Angle in degrees.
QSize RotatedCanvasSize(int width, int height, double degrees);

// The rectangle's corners clockwise from the top-left, for QTransform::quadToQuad.
QPolygonF Corners(const QRectF& rect);
