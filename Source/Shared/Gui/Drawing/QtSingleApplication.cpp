/*
 * Leaves all single-instance work to a channel made in the constructor and passes the channel's
 * MessageReceived on as this class's own signal.
 */
#include "Gui/Drawing/QtSingleApplication.h"

#include "Gui/Drawing/QtSingleInstanceChannel.h"

QtSingleApplication::QtSingleApplication(const QString& id, int& argc, char** argv) :
    QApplication(argc, argv),
    m_Id(id),
    m_Channel(new QtSingleInstanceChannel(id))
{
    connect(m_Channel.Get(), &QtSingleInstanceChannel::MessageReceived, this, &QtSingleApplication::messageReceived);
}

// Defaulted here because the header only declares the channel type, and deleting it needs the full
// definition.
QtSingleApplication::~QtSingleApplication() = default;

bool QtSingleApplication::isRunning() const
{
    return m_Channel.Get()->IsRunning();
}

bool QtSingleApplication::sendMessage(const QString& message, int timeoutMs)
{
    return m_Channel.Get()->SendMessage(message, timeoutMs);
}
