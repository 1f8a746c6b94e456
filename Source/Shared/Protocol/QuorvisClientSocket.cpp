#include "Protocol/QuorvisClientSocket.h"

#include "Utils/Network/SimpleTCPSocket.h"

QuorvisClientSocket::QuorvisClientSocket(const QVServerAddress& server) :
    m_ServerAddress(server.GetHost().c_str(), server.GetPort())
{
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
