#include "Gui/Drawing/HotKeyCodeQKeyEventWrapper.h"

#include <QKeyEvent>

namespace {

// Built field by field: Qt's own copy would also take the "posted" mark of a queued
// event, and deleting such a copy looks for it in the event queue.
QKeyEvent* CopyKeyEvent(const QKeyEvent& event)
{
    auto* copy =
        new QKeyEvent(event.type(), event.key(), event.modifiers(), event.nativeScanCode(), event.nativeVirtualKey(),
                      event.nativeModifiers(), event.text(), event.isAutoRepeat(), static_cast<ushort>(event.count()));
    copy->setTimestamp(event.timestamp());
    copy->setAccepted(event.isAccepted());
    return copy;
}

} // namespace

HotKeyCodeQKeyEventWrapper::HotKeyCodeQKeyEventWrapper(const QKeyEvent& event) : m_Event(CopyKeyEvent(event))
{
}

IHotKeyCodeData* HotKeyCodeQKeyEventWrapper::Clone() const
{
    return new HotKeyCodeQKeyEventWrapper(*m_Event.Get());
}
