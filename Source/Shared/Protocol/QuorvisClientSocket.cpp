/*
 * Holds the sockets and resolved server address of one client. The datagram socket lives as long
 * as the object, while the stream socket is made on demand and can be deleted and made again, so a
 * pointer from GetStreamSocket must not be kept across DeleteStreamSocket.
 */
#include "Protocol/QuorvisClientSocket.h"

#include "Utils/Network/KNException.h"
#include "Utils/Network/SimpleTCPSocket.h"

#include <cerrno>
#include <sys/socket.h>

QuorvisClientSocket::QuorvisClientSocket(const QVServerAddress& server) :
    m_ServerAddress(server.GetHost().c_str(), server.GetPort())
{
}

QuorvisClientSocket::QuorvisClientSocket(const KNIPAddr& server) : m_ServerAddress(server)
{
}

void QuorvisClientSocket::BindLocalPort()
{
    // Without address reuse: the port is this socket's alone.
    const KNIPAddr any(static_cast<uint16_t>(0));
    // Port 0 leaves the choice of a free port to the system.
    if (::bind(m_DatagramSocket.GetSocket().GetDescriptor(), any.GetSockAddr(), KNIPAddr::GetSockAddrSize()) != 0)
        KN_THROW("bind", errno);
}

QuorvisClientSocket::~QuorvisClientSocket()
{
    m_StreamSocket.DeleteObject();
}

SimpleTCPSocket* QuorvisClientSocket::GetStreamSocket() const
{
    return m_StreamSocket.GetObject();
}

void QuorvisClientSocket::EnsureStreamSocket()
{
    if (!m_StreamSocket.GetObject())
        m_StreamSocket.ResetObject(new SimpleTCPSocket());
}

void QuorvisClientSocket::DeleteStreamSocket()
{
    m_StreamSocket.DeleteObject();
}
