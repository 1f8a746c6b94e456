/*
 * Applies mouse tracking and the rounded mask to the window's widget, which is looked up at each
 * call, so a replaced widget is found too.
 */
#include "Gui/Windows/EventWindowImp.h"

#include "Gui/Windows/EventWindow.h"
#include "Gui/Windows/QtWidgetUtilities.h"

#include <QWidget>

EventWindowImp::EventWindowImp(EventWindow* window) : m_Listener(window), m_Window(window), m_BasePaintSeen(false)
{
    SetMouseTracking(true);
}

void EventWindowImp::SetMouseTracking(bool on)
{
    if (QWidget* widget = GetQWidget(m_Window))
        widget->setAttribute(Qt::WA_MouseTracking, on);
}

void EventWindowImp::ApplyRoundedMask()
{
    ::ApplyRoundedMask(GetQWidget(m_Window));
}
