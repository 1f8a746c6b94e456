/*
 * Hands m_Socket to the SimpleSocketCommon helpers for waiting, sending and receiving, adding a
 * size check before each send and a conversion to text after a receive. Both text receivers go
 * through ReceiveBytes and pass its result on unchanged.
 */
#include "Utils/Network/SimpleUDPSocket.h"

#include "Utils/Network/SimpleSocketCommon.h"

#include <sys/socket.h>

SimpleUDPSocket::SimpleUDPSocket() : m_Bound(false), m_Address(), m_Socket(nullptr)
{
}

// Members are initialised in declaration order, so m_Address must stay declared before m_Socket,
// whose constructor takes its address.
SimpleUDPSocket::SimpleUDPSocket(uint16_t port) : m_Bound(true), m_Address(port), m_Socket(&m_Address)
{
}

bool SimpleUDPSocket::WaitForData(int timeoutSeconds)
{
    return SimpleSocketCommon::WaitForData(m_Socket, timeoutSeconds);
}

int SimpleUDPSocket::SendBytes(const std::string& bytes, const KNIPAddr* destination)
{
    // Checked before the capped send, so that too long a datagram is refused whole: 4096 bytes
    // pass, 4097 return -1.
    if (bytes.size() > kMaxDatagram)
        return -1;
    return SimpleSocketCommon::SendCapped(m_Socket, bytes.data(), bytes.size(), destination, true);
}

int SimpleUDPSocket::SendBytes(const std::vector<unsigned char>& bytes, const KNIPAddr* destination)
{
    if (bytes.size() > kMaxDatagram)
        return -1;
    return SimpleSocketCommon::SendCapped(m_Socket, bytes.data(), bytes.size(), destination, false);
}

int SimpleUDPSocket::ReceiveBytes(std::vector<unsigned char>& bytes, KNIPAddr* sender, int timeoutSeconds)
{
    return SimpleSocketCommon::ReceiveOnce(m_Socket, bytes, sender, timeoutSeconds);
}

int SimpleUDPSocket::ReceiveString(std::string& text, KNIPAddr* sender, int timeoutSeconds)
{
    std::vector<unsigned char> bytes;
    const int result = ReceiveBytes(bytes, sender, timeoutSeconds);
    // After -1 the local vector is still empty, so a failure clears the caller's text too.
    text.assign(bytes.begin(), bytes.end());
    return result;
}

int SimpleUDPSocket::ReceiveStrings(std::vector<std::string>& texts, KNIPAddr* sender, int timeoutSeconds)
{
    std::vector<unsigned char> bytes;
    const int result = ReceiveBytes(bytes, sender, timeoutSeconds);
    if (result <= 0)
        return result;
    size_t start = 0;
    // Each NUL closes a piece, even an empty one: the four bytes 'a', 0, 0, 'b' append "a" and "",
    // and the check after the loop adds "b".
    for (size_t i = 0; i < bytes.size(); ++i)
    {
        if (bytes[i] == 0)
        {
            texts.emplace_back(bytes.begin() + static_cast<std::ptrdiff_t>(start),
                               bytes.begin() + static_cast<std::ptrdiff_t>(i));
            start = i + 1;
        }
    }
    // A datagram ending in NUL leaves start equal to the size, so no extra empty text is appended.
    if (start < bytes.size())
        texts.emplace_back(bytes.begin() + static_cast<std::ptrdiff_t>(start), bytes.end());
    // Still the datagram's length in bytes, not the number of texts appended.
    return result;
}

void SimpleUDPSocket::EnableBroadcast()
{
    m_Socket.SetOption(SO_BROADCAST, 1);
}
