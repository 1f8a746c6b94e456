/*
 * Switches a widget's Qt signals off and on, the guard remembering in m_Changed whether its own
 * call made the switch, so that among nested guards just the outermost unblocks.
 */
#include "Gui/Controls/WindowSignalBlocker.h"

#include "Gui/Windows/QtWidgetUtilities.h"

#include <QWidget>

bool SetWindowSignalsBlocked(GuiWindow* window, bool block)
{
    QWidget* widget = GetQWidget(window);
    if (widget == nullptr || widget->signalsBlocked() == block)
        return false;
    widget->blockSignals(block);
    return true;
}

WindowSignalBlocker::WindowSignalBlocker(GuiWindow* window) :
    m_Window(window),
    m_Changed(SetWindowSignalsBlocked(window, true))
{
}

WindowSignalBlocker::~WindowSignalBlocker()
{
    if (m_Changed)
        SetWindowSignalsBlocked(m_Window, false);
}
