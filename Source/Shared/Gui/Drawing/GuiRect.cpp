/*
 * Converts between half-open GuiRect edges and QRect's inclusive corners, doing the one-unit shift
 * in 64 bits so it cannot overflow before clamping.
 */
#include "Gui/Drawing/GuiRect.h"

#include <limits>

namespace {

int32_t Clamped(int64_t value)
{
    if (value > std::numeric_limits<int32_t>::max())
        return std::numeric_limits<int32_t>::max();
    if (value < std::numeric_limits<int32_t>::min())
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

} // namespace

GuiRect FromQRect(const QRect& rect)
{
    return GuiRect(rect.left(), rect.top(), Clamped(int64_t(rect.right()) + 1), Clamped(int64_t(rect.bottom()) + 1));
}

QRect ToQRect(const GuiRect& rect)
{
    // The empty GuiRect (5, 5, 5, 5) becomes corners (5, 5) and (4, 4), which QRect reports as
    // width 0.
    return QRect(QPoint(rect.m_Left, rect.m_Top),
                 QPoint(Clamped(int64_t(rect.m_Right) - 1), Clamped(int64_t(rect.m_Bottom) - 1)));
}
