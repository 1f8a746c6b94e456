/*
 * Checks how window rectangles are set, read, limited, written as text and fitted to screens. The
 * positioner cases wrap real Qt widgets in a GuiWindow, move them through its positioner and
 * compare the widget's own geometry with the outer frame read back. The screen cases first feed
 * made-up layouts to the plain calculations, then repeat the work on a real window. Expected
 * numbers for shown windows rest on the offscreen platform, with its 800 x 600 screen and 2 pixel
 * frame, so the tests fail on another one. Widgets must be exposed before their frame is measured.
 */
#include "Gui/Windows/GuiRectText.h"
#include "Gui/Windows/GuiScreens.h"
#include "Gui/Windows/GuiWindow.h"
#include "Gui/Windows/GuiWindowPositioner.h"

#include <QStyle>
#include <QStyleOptionTitleBar>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>
#include <ostream>

// For readable failures of the rectangle and point comparisons.
void PrintTo(const GuiRect& rect, std::ostream* out)
{
    *out << "(" << rect.m_Left << "," << rect.m_Top << "," << rect.m_Right << "," << rect.m_Bottom << ")";
}
// GoogleTest finds PrintTo by argument-dependent lookup, so both overloads stand in the global
// namespace with their types; inside the unnamed namespace below they would not be found.
void PrintTo(const GuiPoint& point, std::ostream* out)
{
    *out << "(" << point.m_X << "," << point.m_Y << ")";
}

namespace {

// The offscreen platform draws every window's frame 2 pixels wide on each side.
constexpr int kOffscreenFrame = 2;

GuiRect Frame(const GuiWindow& window)
{
    return window.GetPositioner()->GetFrameRect();
}

} // namespace

TEST(GuiWindowPositioner, FrameRectIsTheOuterSizeShownOrNot)
{
    QWidget shownWidget;
    GuiWindow shown{GuiWidgetHandle(&shownWidget)};
    shownWidget.resize(300, 200);
    shownWidget.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&shownWidget));
    // Takes left, top, width and height, while GuiRect holds the right and bottom edges: 100 + 700
    // = 800 and 100 + 450 = 550. The widget gets what the frame leaves, 696 x 446.
    shown.GetPositioner()->SetFrameRect(100, 100, 700, 450);
    EXPECT_EQ(shownWidget.size(), QSize(700 - 2 * kOffscreenFrame, 450 - 2 * kOffscreenFrame));
    EXPECT_EQ(Frame(shown), GuiRect(100, 100, 800, 550));

    // Not shown: the frame is estimated from the style, and read back the same way.
    QWidget hiddenWidget;
    GuiWindow hidden{GuiWidgetHandle(&hiddenWidget)};
    hidden.GetPositioner()->SetFrameRect(100, 100, 700, 450);
    QStyleOptionTitleBar option;
    option.initFrom(&hiddenWidget);
    const int border = hiddenWidget.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, &hiddenWidget);
    // This must stay the same estimate as the positioner's: a border on each side, and above the
    // content the style's title bar height less 4.
    const int titleBar = hiddenWidget.style()->pixelMetric(QStyle::PM_TitleBarHeight, &option, &hiddenWidget) - 4;
    EXPECT_EQ(hiddenWidget.size(), QSize(700 - 2 * border, 450 - titleBar - 2 * border));
    EXPECT_EQ(Frame(hidden), GuiRect(100, 100, 800, 550));

    hidden.GetPositioner()->SetFrameRect(5, 6, 0, 450);
    EXPECT_EQ(hiddenWidget.pos(), QPoint(5, 6));
    EXPECT_EQ(hiddenWidget.size(), QSize(700 - 2 * border, 450 - titleBar - 2 * border)) << "a 0 width only moves";

    // A hidden child: its frame geometry, mapped to the screen.
    auto* child = new QWidget(&shownWidget);
    // The position is relative to the parent's content, and a child has no frame of its own, so
    // its outer size is just 30 x 40.
    child->setGeometry(10, 20, 30, 40);
    child->hide();
    GuiWindow childWindow{GuiWidgetHandle(child)};
    const QPoint origin = shownWidget.mapToGlobal(QPoint(10, 20));
    EXPECT_EQ(Frame(childWindow), GuiRect(origin.x(), origin.y(), origin.x() + 30, origin.y() + 40));
    int x = 0;
    int y = 0;
    childWindow.GetPositioner()->GetGlobalPosition(x, y);
    EXPECT_EQ(QPoint(x, y), origin);
    // The global target is turned back into the parent's coordinates: 10 + 5 = 15 and 20 + 7 = 27.
    childWindow.GetPositioner()->MoveGlobal(origin.x() + 5, origin.y() + 7);
    EXPECT_EQ(child->pos(), QPoint(15, 27));
}

TEST(GuiWindowPositioner, SizeLimits)
{
    QWidget widget;
    GuiWindow window{GuiWidgetHandle(&widget)};
    window.GetPositioner()->SetMaximumSize(0, 300);
    EXPECT_EQ(widget.maximumSize(), QSize(QWIDGETSIZE_MAX, 300)) << "0 allows any width";
    // The order is minimum width, maximum width, minimum height, maximum height, not size by size.
    // The 0 in second place again lifts the limit on the width.
    window.GetPositioner()->SetSizeLimits(10, 0, 20, 400);
    EXPECT_EQ(widget.minimumSize(), QSize(10, 20));
    EXPECT_EQ(widget.maximumSize(), QSize(QWIDGETSIZE_MAX, 400));
    // Sets both limits to one size, replacing the earlier ones, and makes the horizontal policy
    // Fixed too.
    window.GetPositioner()->SetFixedSize(50, 60);
    EXPECT_EQ(widget.minimumSize(), QSize(50, 60));
    EXPECT_EQ(widget.maximumSize(), QSize(50, 60));
    EXPECT_EQ(widget.sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
}

TEST(GuiWindowPositioner, GeometryTextRoundTrip)
{
    // The text holds two corners, left and top then right and bottom, not a position and a size.
    EXPECT_EQ(FormatRectText(GuiRect(10, 20, 110, 220)), Kel::String(L"[(10,20)-(110,220)]"));
    struct Case
    {
        const wchar_t* text;
        GuiRect rect;
    } cases[] = {
        {L"[(10,20)-(110,220)]", {10, 20, 110, 220}},
        {L"[(-5,-6)-(7,8)]", {-5, -6, 7, 8}},
        {L"[(10,20)", {10, 20, 0, 0}},                    // the first eight characters
        {L"<{10;20]=[110/220>", {10, 20, 110, 220}},      // separators are skipped, whatever they are
        {L"[(a,20)-(110,220)]", {0, 0, 0, 0}},            // from the first bad number on, 0
        {L"[(10,99999999999)-(110,220)]", {10, 0, 0, 0}}, // beyond int
        {L"[(10,-2147483648)-(1,2)]", {10, INT32_MIN, 1, 2}},
        {L"", {0, 0, 0, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(QString::fromWCharArray(c.text).toStdString());
        // The parser reports no failure: numbers read before a bad one are kept and the rest are
        // 0, so a caller can't tell a broken text from real zeros by the result alone.
        EXPECT_EQ(ParseRectText(c.text), c.rect);
    }

    QWidget widget;
    widget.setGeometry(1, 2, 3, 4);
    // Read back by GetGeometryText, which adds it to the top edge: 20 + 15 = 35, with the bottom
    // still 220. The widget's geometry is not changed by it.
    widget.setProperty("TopExtendWidth", 15);
    GuiWindow window{GuiWidgetHandle(&widget)};
    window.GetPositioner()->SetGeometryFromText(L"[(10,20)-(110,220)]", false);
    EXPECT_EQ(widget.geometry(), QRect(10, 20, 100, 200));
    EXPECT_EQ(window.GetPositioner()->GetGeometryText(), Kel::String(L"[(10,35)-(110,220)]")) << "less the top band";
    // Texts that must leave the widget alone: an incomplete one, a number beyond int, a right edge
    // left of the left edge (40 < 50), and edges that fit int but lie 4000000000 apart, a width
    // that does not.
    for (const wchar_t* refused :
         {L"[(10,20)", L"[(10,99999999999)-(110,220)]", L"[(50,50)-(40,60)]", L"[(-2000000000,0)-(2000000000,10)]"})
    {
        SCOPED_TRACE(QString::fromWCharArray(refused).toStdString());
        window.GetPositioner()->SetGeometryFromText(refused, false);
        EXPECT_EQ(widget.geometry(), QRect(10, 20, 100, 200));
    }

    // The rectangle is 100 x 50 and lies wholly off the desktop, beyond its top left, so it lands
    // in that corner.
    window.GetPositioner()->SetRect(GuiRect(-5000, -5000, -4900, -4950), true);
    const GuiRect bounds = GetAvailableDesktopBounds();
    EXPECT_EQ(widget.geometry(), QRect(bounds.m_Left, bounds.m_Top, 100, 50)) << "brought to the desktop, size kept";
}

TEST(Screens, ScreenOfARectangle)
{
    // A secondary screen listed first, the primary to its right.
    const GuiScreenLayout sideBySide{{{0, 0, 1920, 1080}, {1920, 0, 3840, 1080}}, 1};
    // Same screens as above with the other one primary, so the two even splits differ in nothing
    // but who wins the tie.
    const GuiScreenLayout primaryFirst{{{0, 0, 1920, 1080}, {1920, 0, 3840, 1080}}, 0};
    struct Case
    {
        const char* trace;
        // A reference is enough even for the temporary layout in the last case: brace
        // initialisation of an aggregate keeps it alive as long as the array.
        const GuiScreenLayout& layout;
        GuiRect rect;
        int screen;
    } cases[] = {
        {"split evenly: the primary", sideBySide, {1820, 100, 2020, 200}, 1},
        {"split evenly, primary first: it stays", primaryFirst, {1820, 100, 2020, 200}, 0},
        {"mostly on the first", sideBySide, {1800, 100, 1950, 200}, 0},
        {"on no screen", sideBySide, {4000, 0, 4100, 100}, -1},
        {"touching an edge only", sideBySide, {3840, 0, 3900, 100}, -1},
        {"empty rectangle", sideBySide, {100, 100, 100, 200}, -1},
        {"no screens", GuiScreenLayout(), {0, 0, 10, 10}, -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.trace);
        // The largest overlap wins. From 1820 to 2020 is 100 pixels on either side of 1920, a tie
        // for the primary; from 1800 to 1950 is 120 against 30. Touching an edge or having no
        // width gives no overlap and so -1.
        EXPECT_EQ(GetScreenIndexOfRect(c.layout, c.rect), c.screen);
    }
}

TEST(Screens, CentringAndTheOffscreenDesktop)
{
    // The primary screen at (1920, 0): its origin counts.
    EXPECT_EQ(GetCentredPosition(GuiRect(1920, 0, 3840, 1080), 800, 600), GuiPoint(2480, 240));

    // The offscreen platform has one 800 x 600 screen at 100 dots per inch.
    ASSERT_EQ(GetScreenRects().size(), 1u);
    EXPECT_EQ(GetPrimaryScreenRect(), GuiRect(0, 0, 800, 600));
    // 800 dots at 100 per inch are 8 inches or 203.2 mm, and 600 are 152.4 mm; both lose their
    // fraction.
    EXPECT_EQ(GetPrimaryScreenRectMillimetres(), GuiRect(0, 0, 203, 152));
    GuiRect available;
    EXPECT_TRUE(GetPrimaryScreenAvailableRect(available));
    EXPECT_EQ(available, GuiRect(0, 0, 800, 600));

    QWidget widget;
    widget.resize(400, 300);
    widget.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
    GuiWindow window{GuiWidgetHandle(&widget)};
    window.GetPositioner()->CenterOnPrimaryScreen();
    // The frame is centred, not the content: 400 x 300 with 2 pixels around is 404 x 304, so left
    // is (800 - 404) / 2 = 198 and top (600 - 304) / 2 = 148.
    EXPECT_EQ(Frame(window), GuiRect(198, 148, 602, 452));
    EXPECT_TRUE(IsWindowOnAnyScreen(&window));

    window.GetPositioner()->Move(-1000, -1000);
    EXPECT_FALSE(IsWindowOnAnyScreen(&window));
    GuiWindow none;
    EXPECT_TRUE(AreWindowsOnSameScreen(&window, &none)) << "both on no screen";
    // The other window is on no screen, yet the call succeeds and centres on the one screen there
    // is.
    EXPECT_TRUE(CenterWindowOnScreenOf(&window, &none));
    EXPECT_EQ(Frame(window), GuiRect(198, 148, 602, 452));
    EXPECT_FALSE(CenterWindowOnScreenOf(nullptr, &window));
}

TEST(Screens, TitleBarBroughtBackOnScreen)
{
    const std::vector<GuiRect> screens = {{1920, 0, 3840, 1080}, {0, 0, 1920, 1080}};
    struct Case
    {
        const char* trace;
        GuiRect strip;
        bool moves;
        GuiPoint topLeft;
    } cases[] = {
        {"visible on the second screen", {100, 100, 500, 125}, false, {}},
        {"too little visible", {1910, 1070, 2310, 1095}, true, {1910 + 1920, 1070}},
        {"far off: wrapped into the first screen", {5000, -30, 5400, -5}, true, {3080, 1050}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.trace);
        GuiPoint topLeft;
        // When the strip shows too little, its offset from the first listed screen is wrapped by
        // that screen's size. For (5000, -30): 5000 - 1920 = 3080, less a width of 1920 is 1160,
        // back on the origin 3080; -30 + 1080 = 1050.
        EXPECT_EQ(GetTitleBarPosition(screens, c.strip, 20, topLeft), c.moves);
        if (c.moves)
        {
            EXPECT_EQ(topLeft, c.topLeft);
        }
    }
    GuiPoint unused;
    EXPECT_FALSE(GetTitleBarPosition({}, GuiRect(0, 0, 10, 10), 20, unused));

    QWidget widget;
    widget.resize(200, 100);
    widget.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
    GuiWindow window{GuiWidgetHandle(&widget)};
    // Beyond the 800 x 600 screen on both axes, so the wrap gives 900 - 800 = 100 and 700 - 600 =
    // 100.
    window.GetPositioner()->Move(900, 700);
    KeepTitleBarOnScreen(&window, 20);
    EXPECT_EQ(Frame(window).m_Left, 100);
    EXPECT_EQ(Frame(window).m_Top, 100);
}
