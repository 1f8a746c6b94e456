/*
 * Reads and changes the geometry of a window's widget, translating between Qt's parent-relative
 * positions, screen coordinates and outer sizes with frame. No widget pointer is kept: each call
 * asks the window again, so a widget replaced or deleted in between is noticed. Outer sizes come
 * from Qt while the widget is shown and from the window's border and title-bar metrics while a
 * window is hidden; SetFrameRect and CenterOnPrimaryScreen build on these. Rectangles given as
 * text end in SetRect, which does the range checks.
 */
#include "Gui/Windows/GuiWindowPositioner.h"

#include "Gui/Windows/GuiRectText.h"
#include "Gui/Windows/GuiScreens.h"
#include "Gui/Windows/GuiWindow.h"

#include <QLayout>
#include <QSizeGrip>
#include <QVariant>
#include <QWidget>
#include <climits>
#include <cstdint>

namespace {

const char* const kTopExtendWidthProperty = "TopExtendWidth";

// A 0 maximum means no limit.
int MaximumOrUnlimited(int size)
{
    // Passing 0 on to Qt would pin the widget to no size at all; QWIDGETSIZE_MAX is Qt's own value
    // for an unrestricted widget.
    return size == 0 ? QWIDGETSIZE_MAX : size;
}

} // namespace

GuiWindowPositioner::GuiWindowPositioner(GuiWindow* window) : m_Window(window)
{
}

QWidget* GuiWindowPositioner::GetQWidget() const
{
    // Null when the window has no widget, so every caller has to test the result before using it.
    return m_Window->GetWidget().Get();
}

void GuiWindowPositioner::GetPosition(int& x, int& y) const
{
    QWidget* widget = GetQWidget();
    x = widget ? widget->x() : 0;
    y = widget ? widget->y() : 0;
}

void GuiWindowPositioner::GetGlobalPosition(int& x, int& y) const
{
    QWidget* widget = GetQWidget();
    QPoint position = widget ? widget->pos() : QPoint();
    // Only a real child has a position relative to its parent. A window with a parent, such as a
    // dialog, already reports screen coordinates, and mapping those would add the parent's offset
    // twice.
    if (widget && !widget->isWindow() && widget->parentWidget() != nullptr)
        position = widget->parentWidget()->mapToGlobal(position);
    x = position.x();
    y = position.y();
}

GuiRect GuiWindowPositioner::GetRect() const
{
    QWidget* widget = GetQWidget();
    return widget ? FromQRect(widget->geometry()) : GuiRect();
}

GuiRect GuiWindowPositioner::GetFrameRect() const
{
    QWidget* widget = GetQWidget();
    if (widget == nullptr)
        return GuiRect();
    const QRect frame = widget->frameGeometry();
    QPoint topLeft = frame.topLeft();
    if (!widget->isWindow() && widget->parentWidget() != nullptr)
        topLeft = widget->parentWidget()->mapToGlobal(topLeft);
    // Qt does not yet know the frame of a window that was never shown, so its frameGeometry would
    // be too small. A hidden child has no frame and needs no estimate.
    const bool hiddenWindow = !widget->isVisible() && (widget->isWindow() || widget->windowType() == Qt::SubWindow);
    // Right and bottom are left plus width and top plus height, one past the last pixel, unlike
    // QRect::right and QRect::bottom.
    if (!hiddenWindow)
        return GuiRect(topLeft.x(), topLeft.y(), topLeft.x() + frame.width(), topLeft.y() + frame.height());
    const int border = m_Window->GetFrameBorderWidth();
    // Example: a 400 x 300 widget with border 4 and title bar 22 gives 408 x 330; the border
    // counts on both sides, the title bar once.
    return GuiRect(topLeft.x(), topLeft.y(), topLeft.x() + widget->width() + 2 * border,
                   topLeft.y() + widget->height() + m_Window->GetTitleBarHeight() + 2 * border);
}

void GuiWindowPositioner::GetFrameExtents(int& extraWidth, int& extraHeight) const
{
    QWidget* widget = GetQWidget();
    // The outputs are left as they were, so the caller has to initialise them first, as
    // SetFrameRect does.
    if (widget == nullptr)
        return;
    if (widget->isVisible())
    {
        const QRect frame = widget->frameGeometry();
        extraWidth = frame.width() - widget->width();
        extraHeight = frame.height() - widget->height();
        return;
    }
    const int border = m_Window->GetFrameBorderWidth();
    extraWidth = 2 * border;
    extraHeight = m_Window->GetTitleBarHeight() + 2 * border;
}

void GuiWindowPositioner::GetSizeHint(int& width, int& height) const
{
    QWidget* widget = GetQWidget();
    // A widget without a layout or a hint of its own answers (-1, -1) in Qt, and that is passed on
    // unchanged.
    const QSize hint = widget ? widget->sizeHint() : QSize(0, 0);
    width = hint.width();
    height = hint.height();
}

GuiRect GuiWindowPositioner::GetGeometryRect() const
{
    QWidget* widget = GetQWidget();
    if (widget == nullptr)
        return GuiRect();
    bool ok = false;
    int band = widget->property(kTopExtendWidthProperty).toInt(&ok);
    if (!ok)
        band = 0;
    // The band lowers the top edge only. With y 100, height 300 and band 20 the rectangle runs
    // from 120 to 400, so it is 280 high.
    return GuiRect(widget->x(), widget->y() + band, widget->x() + widget->width(), widget->y() + widget->height());
}

Kel::String GuiWindowPositioner::GetGeometryText() const
{
    return FormatRectText(GetGeometryRect());
}

void GuiWindowPositioner::Move(int x, int y)
{
    if (QWidget* widget = GetQWidget())
        widget->move(x, y);
}

void GuiWindowPositioner::MoveGlobal(int x, int y)
{
    QWidget* widget = GetQWidget();
    if (widget == nullptr)
        return;
    if (widget->parent() == nullptr)
    {
        widget->move(x, y);
        return;
    }
    int globalX = 0;
    int globalY = 0;
    GetGlobalPosition(globalX, globalY);
    // The distance still to go on the screen is added to the parent-relative position. A child at
    // (10, 10) seen at (110, 60) and sent to (150, 80) moves to (50, 30) in its parent.
    widget->move(widget->pos() + QPoint(x, y) - QPoint(globalX, globalY));
}

void GuiWindowPositioner::SetSize(int width, int height)
{
    if (QWidget* widget = GetQWidget())
        widget->resize(width, height);
}

void GuiWindowPositioner::SetFrameRect(int x, int y, int width, int height)
{
    QWidget* widget = GetQWidget();
    if (widget == nullptr)
        return;
    int extraWidth = 0;
    int extraHeight = 0;
    GetFrameExtents(extraWidth, extraHeight);
    widget->move(x, y);
    // The caller gives the outer size, while resize takes the inner one: 408 x 330 with extents 8
    // and 30 becomes 400 x 300. A width or height below 1 means move only.
    if (width >= 1 && height >= 1)
        widget->resize(width - extraWidth, height - extraHeight);
}

void GuiWindowPositioner::SetRect(const GuiRect& rect, bool keepOnScreen)
{
    QWidget* widget = GetQWidget();
    // Subtracted in 64 bits, because edges far apart, such as -2000000000 and 2000000000, would
    // overflow int. The check below makes the later casts back to int lossless.
    const int64_t width = int64_t(rect.m_Right) - rect.m_Left;
    const int64_t height = int64_t(rect.m_Bottom) - rect.m_Top;
    if (widget == nullptr || width <= 0 || height <= 0 || width > INT_MAX || height > INT_MAX)
        return;
    QPoint topLeft(rect.m_Left, rect.m_Top);
    if (keepOnScreen)
    {
        const GuiRect bounds = GetAvailableDesktopBounds();
        // Only the top-left corner is tested, so the rectangle may still reach past the right or
        // bottom edge. Those edges are exclusive: with bounds 0 to 1920, x 1920 is already
        // outside. One coordinate outside resets both.
        if (topLeft.x() < bounds.m_Left || topLeft.x() >= bounds.m_Right || topLeft.y() < bounds.m_Top ||
            topLeft.y() >= bounds.m_Bottom)
            topLeft = QPoint(bounds.m_Left, bounds.m_Top);
    }
    widget->move(topLeft);
    widget->resize(static_cast<int>(width), static_cast<int>(height));
}

void GuiWindowPositioner::SetGeometryFromText(const Kel::String& text, bool keepOnScreen)
{
    // A text that yields a rectangle without area leaves the widget as it is, through the size
    // check in SetRect.
    SetRect(ParseRectText(text), keepOnScreen);
}

void GuiWindowPositioner::SetMinimumSize(int width, int height)
{
    if (QWidget* widget = GetQWidget())
        widget->setMinimumSize(width, height);
}

void GuiWindowPositioner::SetMaximumSize(int width, int height)
{
    if (QWidget* widget = GetQWidget())
        widget->setMaximumSize(MaximumOrUnlimited(width), MaximumOrUnlimited(height));
}

// Mind the order: minimum and maximum width come first, then minimum and maximum height, not width
// and height pairs.
void GuiWindowPositioner::SetSizeLimits(int minimumWidth, int maximumWidth, int minimumHeight, int maximumHeight)
{
    QWidget* widget = GetQWidget();
    if (widget == nullptr)
        return;
    widget->setMinimumSize(minimumWidth, minimumHeight);
    widget->setMaximumSize(MaximumOrUnlimited(maximumWidth), MaximumOrUnlimited(maximumHeight));
    // Also replaces the Fixed policy that an earlier SetFixedSize left behind, so a parent layout
    // may resize the widget again.
    widget->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

void GuiWindowPositioner::SetFixedSize(int width, int height)
{
    QWidget* widget = GetQWidget();
    if (widget == nullptr)
        return;
    widget->setMinimumSize(width, height);
    // Here 0 is taken literally, not as unlimited, since the maximum must equal the minimum.
    widget->setMaximumSize(width, height);
    widget->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void GuiWindowPositioner::EnableLayout()
{
    QWidget* widget = GetQWidget();
    // This only sets the layout's flag; it does not itself arrange the children anew.
    if (widget != nullptr && widget->layout() != nullptr)
        widget->layout()->setEnabled(true);
}

void GuiWindowPositioner::DisableLayout()
{
    QWidget* widget = GetQWidget();
    if (widget != nullptr && widget->layout() != nullptr)
        widget->layout()->setEnabled(false);
}

void GuiWindowPositioner::SetResizable(bool horizontally, bool vertically, bool sizeGrip)
{
    QWidget* widget = GetQWidget();
    if (widget == nullptr)
        return;
    widget->setSizePolicy(horizontally ? QSizePolicy::Preferred : QSizePolicy::Fixed,
                          vertically ? QSizePolicy::Preferred : QSizePolicy::Fixed);
    // SetFixedSize ties the widget to the layout's size hint in both directions at once, so it is
    // used only when neither direction may change.
    if (QLayout* layout = widget->layout())
        layout->setSizeConstraint(horizontally || vertically ? QLayout::SetDefaultConstraint : QLayout::SetFixedSize);
    // The grip alone: changing the window flags would make the window a sub-window here.
    if (sizeGrip)
        (new QSizeGrip(widget))->show();
}

void GuiWindowPositioner::CenterOnPrimaryScreen()
{
    const GuiRect screen = GetPrimaryScreenRect();
    // A rectangle of zeros stands for no screen; centring on it would push the window around the
    // origin.
    if (GetQWidget() == nullptr || screen == GuiRect())
        return;
    const GuiRect frame = GetFrameRect();
    // Centred by the outer size, because moving a window places its frame's corner. A 408 x 330
    // frame on a 1920 x 1080 screen at the origin goes to (756, 375).
    const GuiPoint position = GetCentredPosition(screen, frame.m_Right - frame.m_Left, frame.m_Bottom - frame.m_Top);
    Move(position.m_X, position.m_Y);
}
