// ApplicationFileListEvent: a file handed to the application as a whole (the
// application event that the system's file-open event stands beside), on an event type
// of our own that Qt registers on first use.
#pragma once

#include <QEvent>
#include <QString>

class ApplicationFileListEvent : public QEvent
{
public:
    explicit ApplicationFileListEvent(const QString& file);

    const QString& file() const { return m_File; }

    static QEvent::Type GetEventType();

private:
    QString m_File;
};
