// The rectangles and points of the drawing interface, in logical units. A GuiRect is
// half-open: right and bottom are one past the last column and row, so its width is
// right - left and a rectangle whose right equals its left is empty. A window's client
// rectangle is (0, 0, width, height). Qt's QRect keeps inclusive corners instead.
#pragma once

#include <QRect>
#include <cstdint>

struct GuiRect
{
    GuiRect() = default;
    GuiRect(int32_t left, int32_t top, int32_t right, int32_t bottom) :
        m_Left(left),
        m_Top(top),
        m_Right(right),
        m_Bottom(bottom)
    {
    }

    bool operator==(const GuiRect& other) const
    {
        return m_Left == other.m_Left && m_Top == other.m_Top && m_Right == other.m_Right && m_Bottom == other.m_Bottom;
    }
    bool operator!=(const GuiRect& other) const { return !(*this == other); }

    int32_t m_Left = 0;
    int32_t m_Top = 0;
    int32_t m_Right = 0;
    int32_t m_Bottom = 0;
};

struct GuiRectF
{
    GuiRectF() = default;
    GuiRectF(double left, double top, double right, double bottom) :
        m_Left(left),
        m_Top(top),
        m_Right(right),
        m_Bottom(bottom)
    {
    }

    double m_Left = 0;
    double m_Top = 0;
    double m_Right = 0;
    double m_Bottom = 0;
};

struct GuiPoint
{
    GuiPoint() = default;
    GuiPoint(int32_t x, int32_t y) : m_X(x), m_Y(y) {}
    bool operator==(const GuiPoint& other) const { return m_X == other.m_X && m_Y == other.m_Y; }

    int32_t m_X = 0;
    int32_t m_Y = 0;
};

struct GuiPointF
{
    GuiPointF() = default;
    GuiPointF(double x, double y) : m_X(x), m_Y(y) {}

    double m_X = 0;
    double m_Y = 0;
};

// (left, top, right + 1, bottom + 1) of the Qt rectangle. At the int limits the edge
// stays at the limit instead of wrapping around, in both directions.
GuiRect FromQRect(const QRect& rect);
// The QRect from (left, top) to (right - 1, bottom - 1).
QRect ToQRect(const GuiRect& rect);
