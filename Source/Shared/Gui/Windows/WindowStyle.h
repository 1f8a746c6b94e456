// The framework's window style bits that the overlapped and pop-up windows read; the
// rest go through ToQtWindowFlags (QtWidgetUtilities.h).
#pragma once

enum : unsigned
{
    WINDOW_CAPTION = 0x08,
    WINDOW_TOOL = 0x20,
    WINDOW_FRAME = 0x40,
    WINDOW_FIXED_SIZE = 0x1000,
    // The widget is a top-level QMainWindow.
    WINDOW_MAIN = 0x4000,
    // The widget is a QMainWindow inside its parent widget.
    WINDOW_MAIN_CHILD = 0x8000,
    // With WINDOW_MAIN: a MainWindowWithCustomTitleBar.
    WINDOW_CUSTOM_TITLE_BAR = 0x10000,
};
