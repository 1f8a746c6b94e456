#pragma once

// A loopback TCP listener that nothing under test may reach: it accepts connections but
// answers nothing. Whether something connected is asked with a probe of its own, so the
// answer needs no fixed wait: the kernel queues connections in the order they were
// made, and the probe is accepted after every connection made before it. Qt only, GUI
// thread only.

#include <QString>
#include <QTcpServer>

namespace TestSupport {

class UnreachedListener
{
public:
    // Listens on 127.0.0.1 at a free port.
    UnreachedListener();

    bool IsListening() const { return m_Server.isListening(); }
    // "http://127.0.0.1:<port>/".
    QString HttpUrl() const;

    // Connects the probe and accepts up to it: how many connections came before it; -1
    // when the probe itself did not get through.
    int ConnectionsBeforeProbe();

private:
    QTcpServer m_Server;
};

} // namespace TestSupport
