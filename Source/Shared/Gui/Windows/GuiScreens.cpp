/*
 * Reads the screens from Qt and answers which of them a rectangle or window lies on, and where a
 * window must go to be centred or to keep its title strip reachable. The choice is made on plain
 * rectangles (GetScreenIndexOfRect over a layout, GetCentredPosition, GetTitleBarPosition); the
 * functions that take a GuiWindow feed these rules or similar arithmetic with the current layout
 * and the frame rectangle, then move the window through its positioner. Nothing is cached, so each
 * call sees the screens as they are now.
 */
#include "Gui/Windows/GuiScreens.h"

#include "Gui/Windows/GuiWindow.h"
#include "Gui/Windows/GuiWindowPositioner.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>
#include <cstdint>

namespace {

constexpr double kMillimetresPerInch = 25.4;

// The cast also fails for a plain QCoreApplication, which has no screens to ask for; a null
// instance gives null as well.
QList<QScreen*> GetScreens()
{
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr)
        return {};
    return QGuiApplication::screens();
}

QScreen* GetPrimaryScreen()
{
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr)
        return nullptr;
    return QGuiApplication::primaryScreen();
}

// The width and height both rectangles cover; not above 0 when they do not overlap.
void GetOverlap(const GuiRect& a, const GuiRect& b, int64_t& width, int64_t& height)
{
    // Subtracted in 64 bits, since the distance between two int edges can exceed int.
    width = int64_t(std::min(a.m_Right, b.m_Right)) - std::max(a.m_Left, b.m_Left);
    height = int64_t(std::min(a.m_Bottom, b.m_Bottom)) - std::max(a.m_Top, b.m_Top);
}

int64_t IntersectionArea(const GuiRect& a, const GuiRect& b)
{
    int64_t width = 0;
    int64_t height = 0;
    GetOverlap(a, b, width, height);
    // Both signs are checked before multiplying: for rectangles apart in both directions two
    // negative extents would give a positive area.
    return width > 0 && height > 0 ? width * height : 0;
}

// x reduced into [0, span).
int64_t WrapInto(int64_t x, int64_t span)
{
    // The remainder takes the sign of x: -100 in a span of 1920 leaves -100 and becomes 1820,
    // while 2000 becomes 80. The span must be above 0, which GetTitleBarPosition checks first.
    const int64_t wrapped = x % span;
    return wrapped < 0 ? wrapped + span : wrapped;
}

} // namespace

GuiScreenLayout GetScreenLayout()
{
    GuiScreenLayout layout;
    QScreen* primary = GetPrimaryScreen();
    for (QScreen* screen : GetScreens())
    {
        // The size before the append is the index this screen is about to get.
        if (screen == primary)
            layout.m_Primary = static_cast<int>(layout.m_Screens.size());
        layout.m_Screens.push_back(FromQRect(screen->geometry()));
    }
    return layout;
}

std::vector<GuiRect> GetScreenRects()
{
    return GetScreenLayout().m_Screens;
}

GuiRect GetPrimaryScreenRect()
{
    QScreen* primary = GetPrimaryScreen();
    return primary ? FromQRect(primary->geometry()) : GuiRect();
}

bool GetPrimaryScreenAvailableRect(GuiRect& rect)
{
    QScreen* primary = GetPrimaryScreen();
    if (primary == nullptr)
        return false;
    rect = FromQRect(primary->availableGeometry());
    return true;
}

GuiRect GetAvailableDesktopBounds()
{
    // A null QRect adds nothing to a union, so the origin is not drawn into the box by the
    // starting value.
    QRect bounds;
    for (QScreen* screen : GetScreens())
        bounds = bounds.united(screen->availableGeometry());
    return bounds.isNull() ? GuiRect() : FromQRect(bounds);
}

GuiRect GetPrimaryScreenRectMillimetres()
{
    QScreen* primary = GetPrimaryScreen();
    if (primary == nullptr || primary->logicalDotsPerInchX() <= 0 || primary->logicalDotsPerInchY() <= 0)
        return GuiRect();
    // At 96 dots per inch a screen of 1920 x 1080 at the origin gives 508 x 285: the height of
    // 285.75 is cut. Width and height are truncated apart from the position and then added to it.
    const QRect geometry = primary->geometry();
    const double perDotX = kMillimetresPerInch / primary->logicalDotsPerInchX();
    const double perDotY = kMillimetresPerInch / primary->logicalDotsPerInchY();
    const int left = static_cast<int>(geometry.x() * perDotX);
    const int top = static_cast<int>(geometry.y() * perDotY);
    return GuiRect(left, top, left + static_cast<int>(geometry.width() * perDotX),
                   top + static_cast<int>(geometry.height() * perDotY));
}

int GetScreenIndexOfRect(const GuiScreenLayout& layout, const GuiRect& rect)
{
    int best = -1;
    int64_t bestArea = 0;
    for (size_t i = 0; i < layout.m_Screens.size(); ++i)
    {
        const int64_t area = IntersectionArea(layout.m_Screens[i], rect);
        const int index = static_cast<int>(i);
        // A later screen must share strictly more area to win, or the same area if it is the
        // primary. An area of 0 is not above the starting value, so a rectangle that only touches
        // a screen leaves -1.
        if (area > bestArea || (area > 0 && area == bestArea && index == layout.m_Primary))
        {
            best = index;
            bestArea = area;
        }
    }
    return best;
}

int GetScreenIndexOfRect(const GuiRect& rect)
{
    return GetScreenIndexOfRect(GetScreenLayout(), rect);
}

int GetScreenIndexOfWindow(GuiWindow* window)
{
    if (window == nullptr)
        return -1;
    return GetScreenIndexOfRect(window->GetPositioner()->GetFrameRect());
}

bool IsWindowOnAnyScreen(GuiWindow* window)
{
    return GetScreenIndexOfWindow(window) >= 0;
}

bool AreWindowsOnSameScreen(GuiWindow* first, GuiWindow* second)
{
    return GetScreenIndexOfWindow(first) == GetScreenIndexOfWindow(second);
}

GuiPoint GetCentredPosition(const GuiRect& screen, int frameWidth, int frameHeight)
{
    const int64_t width = int64_t(screen.m_Right) - screen.m_Left;
    const int64_t height = int64_t(screen.m_Bottom) - screen.m_Top;
    // Each half is cut on its own: width 100 and frame width 51 give 50 - 25 = 25 from the left
    // edge, where CenterWindowOnScreenOf halves the difference and gets 49 / 2 = 24.
    return GuiPoint(static_cast<int32_t>(screen.m_Left + width / 2 - frameWidth / 2),
                    static_cast<int32_t>(screen.m_Top + height / 2 - frameHeight / 2));
}

bool GetTitleBarPosition(const std::vector<GuiRect>& screens, const GuiRect& titleStrip, int minimumVisible,
                         GuiPoint& topLeft)
{
    for (const GuiRect& screen : screens)
    {
        int64_t width = 0;
        int64_t height = 0;
        GetOverlap(screen, titleStrip, width, height);
        // The overlap must exceed the minimum in both directions on one single screen: with a
        // minimum of 10, 11 pixels are enough and 10 are not. Parts on two screens are not added
        // up.
        if (width > 0 && height > 0 && width > minimumVisible && height > minimumVisible)
            return false;
    }
    if (screens.empty())
        return false;
    const GuiRect& first = screens.front();
    const int64_t width = int64_t(first.m_Right) - first.m_Left;
    const int64_t height = int64_t(first.m_Bottom) - first.m_Top;
    // An empty first screen has no span to wrap into, and a remainder by 0 is undefined, so its
    // corner is used instead.
    if (width > 0 && height > 0)
        topLeft =
            GuiPoint(static_cast<int32_t>(first.m_Left + WrapInto(int64_t(titleStrip.m_Left) - first.m_Left, width)),
                     static_cast<int32_t>(first.m_Top + WrapInto(int64_t(titleStrip.m_Top) - first.m_Top, height)));
    else
        topLeft = GuiPoint(first.m_Left, first.m_Top);
    return !(topLeft == GuiPoint(titleStrip.m_Left, titleStrip.m_Top));
}

void KeepTitleBarOnScreen(GuiWindow* window, int minimumVisible)
{
    if (window == nullptr || !window->GetWidget().IsValid())
        return;
    GuiRect strip = window->GetPositioner()->GetFrameRect();
    // Taking the widget's height off the frame leaves a strip as wide as the frame and as high as
    // what the frame adds.
    strip.m_Bottom -= window->GetHeight();
    GuiPoint topLeft;
    if (GetTitleBarPosition(GetScreenRects(), strip, minimumVisible, topLeft))
        window->GetPositioner()->Move(topLeft.m_X, topLeft.m_Y);
}

bool CenterWindowOnScreenOf(GuiWindow* window, GuiWindow* other)
{
    const GuiScreenLayout layout = GetScreenLayout();
    if (window == nullptr || layout.m_Screens.empty())
        return false;
    // No other window, or one that lies on no screen, leads to the primary screen, and without a
    // primary to the first; the list is not empty at this point.
    int target = other != nullptr ? GetScreenIndexOfWindow(other) : -1;
    if (target < 0)
        target = layout.m_Primary >= 0 ? layout.m_Primary : 0;
    const GuiRect& screen = layout.m_Screens[static_cast<size_t>(target)];
    const GuiRect frame = window->GetPositioner()->GetFrameRect();
    // A frame wider than the screen makes the difference negative and starts left of the screen:
    // 100 against 120 gives -10.
    const int64_t x =
        screen.m_Left + ((int64_t(screen.m_Right) - screen.m_Left) - (int64_t(frame.m_Right) - frame.m_Left)) / 2;
    const int64_t y =
        screen.m_Top + ((int64_t(screen.m_Bottom) - screen.m_Top) - (int64_t(frame.m_Bottom) - frame.m_Top)) / 2;
    window->GetPositioner()->MoveGlobal(static_cast<int>(x), static_cast<int>(y));
    return true;
}
