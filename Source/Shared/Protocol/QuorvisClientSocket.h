#pragma once

// The transport of one client: the server's resolved address, the datagram
// socket, and the stream socket that file streams and log transfers make on
// demand.

#include "Protocol/QVServerAddress.h"
#include "Utils/Network/KNIPAddr.h"
#include "Utils/Network/SimpleUDPSocket.h"
#include "Utils/NonCopyable.h"
#include "Utils/TDeleterHelper.h"

class SimpleTCPSocket;

class QuorvisClientSocket : public NonCopyable
{
public:
    // Resolves the server (a dotted quad directly, else a name look-up) and makes
    // an unbound datagram socket. A failed look-up or socket raises KNException.
    explicit QuorvisClientSocket(const QVServerAddress& server);
    // The same for a server already resolved.
    explicit QuorvisClientSocket(const KNIPAddr& server);
    // The stream socket goes first, then the datagram socket.
    ~QuorvisClientSocket();

    const KNIPAddr& GetServerAddress() const { return m_ServerAddress; }
    SimpleUDPSocket& GetDatagramSocket() { return m_DatagramSocket; }
    // Null until EnsureStreamSocket makes it.
    SimpleTCPSocket* GetStreamSocket() const;
    // Makes the (unconnected) stream socket when there is none.
    void EnsureStreamSocket();
    void DeleteStreamSocket();
    // Takes a local port now, one no other socket holds, rather than at the first
    // send. KNException "bind" when the system has none.
    void BindLocalPort();

private:
    KNIPAddr m_ServerAddress;
    SimpleUDPSocket m_DatagramSocket;
    // Declared last: destroyed before the datagram socket.
    TDeleterHelper<SimpleTCPSocket> m_StreamSocket;
};
