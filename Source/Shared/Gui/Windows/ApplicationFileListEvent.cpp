/*
 * Carries one file path through Qt's event system.
 */
#include "Gui/Windows/ApplicationFileListEvent.h"

ApplicationFileListEvent::ApplicationFileListEvent(const QString& file) : QEvent(GetEventType()), m_File(file)
{
}

QEvent::Type ApplicationFileListEvent::GetEventType()
{
    // The static keeps one registered number, so type comparisons elsewhere match.
    static const QEvent::Type type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}
