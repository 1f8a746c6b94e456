/*
 * Builds a main window whose width has a lower limit.
 */
#include "Gui/Windows/MainWindowWithCustomTitleBar.h"

MainWindowWithCustomTitleBar::MainWindowWithCustomTitleBar(QWidget* parent) : QMainWindow(parent, Qt::WindowFlags())
{
    setMinimumWidth(kMinimumWidth);
}
