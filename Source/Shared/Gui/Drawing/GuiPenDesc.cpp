/*
 * Compares descriptions field by field, moving on only when the earlier fields tie.
 */
#include "Gui/Drawing/GuiPenDesc.h"

#include <cmath>

bool GuiPenDesc::operator<(const GuiPenDesc& other) const
{
    if (m_Color != other.m_Color)
        return m_Color < other.m_Color;
    const bool notNumber = std::isnan(m_Width);
    const bool otherNotNumber = std::isnan(other.m_Width);
    // A NaN compares false both ways with <, which would make it equivalent to every number and
    // break the ordering.
    if (notNumber != otherNotNumber)
        return otherNotNumber;
    if (!notNumber && m_Width != other.m_Width)
        return m_Width < other.m_Width;
    return m_Hairline < other.m_Hairline;
}
