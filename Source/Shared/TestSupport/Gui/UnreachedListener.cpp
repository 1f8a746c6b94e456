/*
 * Counts the connections that reached a loopback port by making one more and accepting from the
 * queue until that one turns up. Counting uses up the accepted connections, so a later call counts
 * those made since.
 */
#include "TestSupport/Gui/UnreachedListener.h"

#include <QHostAddress>
#include <QTcpSocket>

namespace {

// A bound for a loaded machine: a loopback connection is made at once.
const int kProbeWaitMs = 10000;

} // namespace

namespace TestSupport {

UnreachedListener::UnreachedListener()
{
    m_Server.listen(QHostAddress::LocalHost, 0);
}

QString UnreachedListener::HttpUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1/").arg(m_Server.serverPort());
}

int UnreachedListener::ConnectionsBeforeProbe()
{
    QTcpSocket probe;
    probe.connectToHost(QHostAddress::LocalHost, m_Server.serverPort());
    if (!probe.waitForConnected(kProbeWaitMs))
        return -1;
    int before = 0;
    for (;;)
    {
        if (!m_Server.hasPendingConnections() && !m_Server.waitForNewConnection(kProbeWaitMs))
            return -1;
        QTcpSocket* accepted = m_Server.nextPendingConnection();
        // The probe's local port is the peer port its accepted end reports, which tells it from
        // the others.
        const bool isProbe = accepted->peerPort() == probe.localPort();
        delete accepted;
        if (isProbe)
            return before;
        ++before;
    }
}

} // namespace TestSupport
