// The point sequences of the path operations: GuiPointArray of int points and
// GuiPointFArray of double points, in logical units.
#pragma once

#include "Gui/Drawing/GuiRect.h"

#include <cstdint>
#include <initializer_list>
#include <vector>

template <typename Point>
class TGuiPointArray
{
public:
    TGuiPointArray() = default;
    TGuiPointArray(std::initializer_list<Point> points) : m_Points(points) {}
    TGuiPointArray(const Point* points, uint64_t count) : m_Points(points, points + count) {}

    void Append(const Point& point) { m_Points.push_back(point); }
    // The first point; null when there is none.
    const Point* GetPoints() const { return m_Points.empty() ? nullptr : m_Points.data(); }
    uint64_t GetCount() const { return m_Points.size(); }

private:
    std::vector<Point> m_Points;
};

using GuiPointArray = TGuiPointArray<GuiPoint>;
using GuiPointFArray = TGuiPointArray<GuiPointF>;
