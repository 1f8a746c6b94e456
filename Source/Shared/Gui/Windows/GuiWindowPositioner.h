// GuiWindowPositioner: moves and sizes a window's widget and reads its geometry in the
// framework's terms. Positions are (x, y): screen coordinates for a window, parent
// coordinates for a child. Sizes given to SetFrameRect are outer sizes, frame and
// title bar included; the frame of a window not shown yet is estimated from the
// style's metrics (Qt knows it only once shown). Without a widget readers answer 0 or
// a rectangle of zeros and writers do nothing. Owned by its GuiWindow; GUI thread only.
#pragma once

#include "Gui/Drawing/GuiRect.h"
#include "Utils/KelString.h"
#include "Utils/NonCopyable.h"

class GuiWindow;
class QWidget;

class GuiWindowPositioner : public NonCopyable
{
public:
    // The window is not owned.
    explicit GuiWindowPositioner(GuiWindow* window);

    // The frame's top-left on the screen for a window, the position in the parent for a child.
    void GetPosition(int& x, int& y) const;
    // In screen coordinates: a child's position mapped through its parent.
    void GetGlobalPosition(int& x, int& y) const;
    // The widget's geometry in parent coordinates.
    GuiRect GetRect() const;
    // The outer rectangle in screen coordinates; for a hidden window the widget's size
    // plus the estimated frame.
    GuiRect GetFrameRect() const;
    // Outer size less inner size; estimated for a hidden widget (twice the frame border
    // width, and the title-bar height besides). Both unchanged without widget.
    void GetFrameExtents(int& extraWidth, int& extraHeight) const;
    void GetSizeHint(int& width, int& height) const;
    // (x, y + band, x + width, y + height), the band being the widget's integer
    // "TopExtendWidth" property (0 when absent).
    GuiRect GetGeometryRect() const;
    // GetGeometryRect in the text form of GuiRectText.h.
    Kel::String GetGeometryText() const;

    void Move(int x, int y);
    // Moves so that the position in screen coordinates becomes (x, y).
    void MoveGlobal(int x, int y);
    void SetSize(int width, int height);
    // Moves to (x, y); with width and height both 1 or more, also sizes the widget so
    // that its outer size is width x height.
    void SetFrameRect(int x, int y, int width, int height);
    // Moves and sizes the widget to the rectangle (no frame compensation). Nothing unless
    // width and height are above 0 and within int. keepOnScreen: a top-left outside the
    // available desktop moves to the desktop's top-left, the size kept.
    void SetRect(const GuiRect& rect, bool keepOnScreen);
    // SetRect of the rectangle read from the text form (ParseRectText).
    void SetGeometryFromText(const Kel::String& text, bool keepOnScreen);
    void SetMinimumSize(int width, int height);
    // 0 in either direction means unlimited.
    void SetMaximumSize(int width, int height);
    // Limits (0 maximum: unlimited), then the preferred size policy in both directions.
    void SetSizeLimits(int minimumWidth, int maximumWidth, int minimumHeight, int maximumHeight);
    // Minimum = maximum, fixed size policy in both directions.
    void SetFixedSize(int width, int height);
    void EnableLayout();
    void DisableLayout();
    // Preferred or fixed size policy per direction; a layout gets the default or the
    // fixed-size constraint. sizeGrip adds a size grip child; the window flags stay.
    void SetResizable(bool horizontally, bool vertically, bool sizeGrip);
    // Centres the frame on the primary screen, the screen's origin included. Nothing
    // without a screen.
    void CenterOnPrimaryScreen();

private:
    QWidget* GetQWidget() const;

    GuiWindow* m_Window;
};
