// Without a Qt GUI application there is no desktop to ask.
#include "Gui/Windows/GuiScreens.h"
#include "Gui/Windows/GuiWindow.h"

#include <gtest/gtest.h>

TEST(Screens, WithoutADesktopEveryAnswerIsEmpty)
{
    EXPECT_TRUE(GetScreenRects().empty());
    // A primary index of -1 stands for no screen, like the -1 for the rectangle below.
    EXPECT_EQ(GetScreenLayout().m_Primary, -1);
    EXPECT_EQ(GetPrimaryScreenRect(), GuiRect());
    GuiRect available(1, 2, 3, 4);
    EXPECT_FALSE(GetPrimaryScreenAvailableRect(available));
    EXPECT_EQ(GetAvailableDesktopBounds(), GuiRect());
    EXPECT_EQ(GetPrimaryScreenRectMillimetres(), GuiRect());
    // The rectangle has an area, so the -1 comes from the lack of screens.
    EXPECT_EQ(GetScreenIndexOfRect(GuiRect(0, 0, 100, 100)), -1);
    GuiWindow window;
    EXPECT_FALSE(IsWindowOnAnyScreen(&window));
    EXPECT_FALSE(CenterWindowOnScreenOf(&window, nullptr));
    // This call and the next return nothing to compare; they must simply come back without a
    // desktop or a widget.
    window.GetPositioner()->CenterOnPrimaryScreen();
    KeepTitleBarOnScreen(&window, 20);
}
