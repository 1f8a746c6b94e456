#pragma once

#include "Utils/Network/KNIPAddr.h"
#include "Utils/Network/KNUDPSocket.h"

#include <cstdint>
#include <string>
#include <vector>

// The datagram transport of the protocol: one datagram of at most 4096 bytes per
// send or receive. Plain sends and receives report socket failures as -1.
class SimpleUDPSocket
{
public:
    static constexpr size_t kMaxDatagram = KNPacket::kCapacity;

    // Unbound: the system picks the local port on the first send.
    SimpleUDPSocket();
    // Bound to the port on all local addresses, without address reuse, so a port
    // that another socket holds fails with KNException "bind".
    explicit SimpleUDPSocket(uint16_t port);

    // True when a datagram can be read within the time-out (0 looks without waiting).
    bool WaitForData(int timeoutSeconds);

    // One datagram to the destination. Returns the count sent, -1 when the socket
    // layer failed or the bytes exceed kMaxDatagram (nothing is sent then: a
    // datagram is never cut). Empty bytes return 0: the string form sends an empty
    // datagram, the vector form nothing.
    int SendBytes(const std::string& bytes, const KNIPAddr* destination);
    int SendBytes(const std::vector<unsigned char>& bytes, const KNIPAddr* destination);

    // One datagram and its sender: its length; 0 with bytes emptied when nothing
    // came in time; -1 with bytes untouched when the socket layer failed.
    int ReceiveBytes(std::vector<unsigned char>& bytes, KNIPAddr* sender, int timeoutSeconds);
    // As ReceiveBytes; the text is empty after 0 or -1.
    int ReceiveString(std::string& text, KNIPAddr* sender, int timeoutSeconds);
    // As ReceiveBytes, then appends each NUL-terminated piece of the datagram (a
    // last piece without NUL ends at the datagram's end). The vector is not cleared.
    int ReceiveStrings(std::vector<std::string>& texts, KNIPAddr* sender, int timeoutSeconds);

    // SO_BROADCAST; KNException passes through.
    void EnableBroadcast();

    bool IsBound() const { return m_Bound; }
    bool IsOpen() const { return m_Socket.IsOpen(); }
    const KNIPAddr& GetAddress() const { return m_Address; }
    KNUDPSocket& GetSocket() { return m_Socket; }

private:
    bool m_Bound;
    KNIPAddr m_Address;
    KNUDPSocket m_Socket;
};
