/*
 * Reserves one event type number from Qt on the first call and returns that same number
 * afterwards.
 */
#include "Gui/Windows/VisibilityChangedQEvent.h"

QEvent::Type VisibilityChangedQEvent::GetType()
{
    static const QEvent::Type type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}
