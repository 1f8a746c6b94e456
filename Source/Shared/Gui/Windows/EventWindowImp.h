// EventWindowImp: the Qt side of an EventWindow: its event listener and whether the
// base paint handler ever ran. Only EventWindow uses it.
#pragma once

#include "Gui/Windows/EventWindowListenerQObject.h"

#include <QPointer>

class EventWindow;

class EventWindowImp
{
public:
    // Installs the listener and switches mouse tracking on for the window's widget.
    explicit EventWindowImp(EventWindow* window);
    EventWindowImp(const EventWindowImp&) = delete;
    EventWindowImp& operator=(const EventWindowImp&) = delete;

    EventWindowListenerQObject& GetListener() { return m_Listener; }
    // Null once the window (and with it this part) is gone: a handler may delete it.
    QPointer<QObject> GetLifeGuard() { return QPointer<QObject>(&m_Listener); }

    void SetMouseTracking(bool on);
    void EnableChordClicks(bool on) { m_Listener.EnableChordClicks(on); }
    bool PaintsItself() const { return !m_BasePaintSeen; }
    void SetBasePaintSeen() { m_BasePaintSeen = true; }
    void ApplyRoundedMask();

private:
    EventWindowListenerQObject m_Listener;
    EventWindow* m_Window;
    bool m_BasePaintSeen;
};
