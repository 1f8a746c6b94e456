#pragma once

#include "Utils/Network/KNIPAddr.h"
#include "Utils/Network/KNPacket.h"
#include "Utils/Network/KNSocket.h"

// An IPv4 socket. All operations block unless said otherwise; failures raise
// KNException. Sends never raise SIGPIPE: a peer that went away is an exception.
class KNIPSocket : public KNSocket
{
public:
    // Binds to the address when one is given; a failed bind closes the socket
    // before the exception leaves.
    KNIPSocket(int type, int protocol, const KNIPAddr* bindAddress);

    // Stream sockets set SO_REUSEADDR first (a port held by a closing connection
    // can be bound again); datagram sockets do not, so a port in use fails.
    // "bind" on failure.
    void Bind(const KNIPAddr& address);

    virtual void Listen(int backlog);
    // Waits for a connection on this listening socket. On success the object
    // becomes the connection (the listening descriptor is closed) and the peer
    // receives the peer's address; false when accept fails.
    virtual bool Accept(KNIPAddr& peer);
    // Connects within timeoutSeconds. A refusal, an unreachable peer and a time-out
    // raise "connect"; the socket is blocking again afterwards.
    void Connect(const KNIPAddr& address, int timeoutSeconds);

    bool SetNonBlocking();
    bool SetBlocking();

    // Sends the packet's bytes (to the destination, or on the connection when null)
    // and returns the count the system took.
    virtual long Send(const KNPacket& packet, const KNIPAddr* destination);
    // Reads at most the packet's capacity; the count is stored in the packet and
    // returned. A count of 0 (closed stream or empty datagram) raises "recv".
    virtual long Receive(KNPacket& packet, KNIPAddr* sender);

private:
    bool SetFlag(bool nonBlocking);
};
