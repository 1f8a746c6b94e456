// The screens of the desktop in the framework's terms: rectangles in screen
// coordinates (GuiRect), in Qt's screen order. Without a Qt GUI application or without
// screens every function answers zeros, -1, false or an empty list. The rules that
// pick a screen are also offered over a given list of screens, so that layouts of
// several screens can be reasoned about on any machine. GUI thread only.
#pragma once

#include "Gui/Drawing/GuiRect.h"

#include <vector>

class GuiWindow;

// Screens and which of them is the primary one (-1: none).
struct GuiScreenLayout
{
    std::vector<GuiRect> m_Screens;
    int m_Primary = -1;
};

GuiScreenLayout GetScreenLayout();
std::vector<GuiRect> GetScreenRects();
GuiRect GetPrimaryScreenRect();
// The primary screen without the areas the desktop keeps for itself; false without one.
bool GetPrimaryScreenAvailableRect(GuiRect& rect);
// The bounding box of the available areas of all screens.
GuiRect GetAvailableDesktopBounds();
// The primary screen in millimetres at its logical resolution, edges truncated.
GuiRect GetPrimaryScreenRectMillimetres();

// The screen sharing the largest area with the rectangle; on a tie the earlier screen,
// unless the later one is the primary. -1 when no screen shares any area with it.
int GetScreenIndexOfRect(const GuiScreenLayout& layout, const GuiRect& rect);
int GetScreenIndexOfRect(const GuiRect& rect);
// By the window's frame rectangle (GuiWindowPositioner::GetFrameRect).
int GetScreenIndexOfWindow(GuiWindow* window);
bool IsWindowOnAnyScreen(GuiWindow* window);
// The same screen index (two windows on no screen count as the same).
bool AreWindowsOnSameScreen(GuiWindow* first, GuiWindow* second);

// The top-left that centres a frame of that size on the screen, each half an integer
// division: screen.left + width / 2 - frameWidth / 2 (the same vertically).
GuiPoint GetCentredPosition(const GuiRect& screen, int frameWidth, int frameHeight);

// Where a window's title strip must go so that at least minimumVisible pixels of it in
// both directions lie on a screen: false when it already does (or there is no screen
// to move it to); else the new top-left, wrapped into the first screen.
bool GetTitleBarPosition(const std::vector<GuiRect>& screens, const GuiRect& titleStrip, int minimumVisible,
                         GuiPoint& topLeft);
// Moves the window by GetTitleBarPosition when its title strip (the frame without the
// widget's height) is not visible enough.
void KeepTitleBarOnScreen(GuiWindow* window, int minimumVisible);
// Centres the window's frame on the other window's screen, else on the primary, else
// on the first screen; false when there is no screen or window.
bool CenterWindowOnScreenOf(GuiWindow* window, GuiWindow* other);
