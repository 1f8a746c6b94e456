/*
 * Supplies what controls share unless they override it: the parent pointer, an empty selection,
 * and placement that turns a rectangle's edges into a position and a size.
 */
#include "Gui/Controls/GuiControlWindow.h"

#include <algorithm>
#include <climits>
#include <cstdint>

namespace {

// right - left without overflow; a span beyond int is cut to INT_MAX.
int Span(int32_t from, int32_t to)
{
    // Widening before the subtraction is essential: from -2000000000 to 2000000000 is 4000000000,
    // which doesn't fit an int and is cut to 2147483647.
    return static_cast<int>(std::min<int64_t>(int64_t(to) - from, INT_MAX));
}

} // namespace

GuiControlWindow::GuiControlWindow() : m_Parent(nullptr)
{
}

GuiControlWindow::GuiControlWindow(GuiWindow* parent, const ControlId& id) : EventWindow(parent, id), m_Parent(parent)
{
}

GuiControlWindow::GuiControlWindow(GuiWindow* parent, const GuiWidgetHandle& widget, const ControlId& id) :
    EventWindow(parent, widget, id),
    m_Parent(parent)
{
}

void GuiControlWindow::GetSelection(int& first, int& last)
{
    first = -1;
    last = -1;
}

GuiRect GuiControlWindow::GetItemRect()
{
    return GetClientRect();
}

void GuiControlWindow::SetItemRect(const GuiRect& rect)
{
    // Right and bottom are exclusive: left 10 and right 110 give a width of 100.
    GetPositioner()->SetFrameRect(rect.m_Left, rect.m_Top, Span(rect.m_Left, rect.m_Right),
                                  Span(rect.m_Top, rect.m_Bottom));
}
