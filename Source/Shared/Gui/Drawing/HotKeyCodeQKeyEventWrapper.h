// HotKeyCodeQKeyEventWrapper: the copy of the Qt key event a hot key was made from, so
// the handlers that receive the hot key can still hand the event to Qt. Owned by its
// hot key.
#pragma once

#include "Gui/Drawing/IHotKeyCodeData.h"
#include "Utils/TOwnedPtr.h"

class QKeyEvent;

class HotKeyCodeQKeyEventWrapper : public IHotKeyCodeData
{
public:
    // Copies the event's type, key, modifiers, native codes, text, auto-repeat flag,
    // repeat count, time stamp and accepted flag.
    explicit HotKeyCodeQKeyEventWrapper(const QKeyEvent& event);

    bool IsOwned() const override { return true; }
    // A new wrapper over a new copy of the event.
    IHotKeyCodeData* Clone() const override;

    // The copy, owned by the wrapper.
    QKeyEvent* GetEvent() const { return m_Event.Get(); }

private:
    TOwnedPtr<QKeyEvent> m_Event;
};
