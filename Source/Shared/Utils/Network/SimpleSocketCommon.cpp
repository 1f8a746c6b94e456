/*
 * Moves one packet per call and turns the socket layer's exceptions into a result of -1. Receiving
 * waits for readiness first, so a silent peer gives 0 after the time-out instead of blocking in
 * the read.
 */
#include "Utils/Network/SimpleSocketCommon.h"

#include "Utils/Network/KNException.h"

namespace SimpleSocketCommon {
bool WaitForData(KNIPSocket& socket, int timeoutSeconds)
{
    KNSocket* sockets[1] = {&socket};
    unsigned char results[1] = {0};
    KNSocket::Select(KNSocket::SELECT_READ | KNSocket::SELECT_EXCEPTION, 1, sockets, results, timeoutSeconds);
    return results[0] != 0;
}

int SendCapped(KNIPSocket& socket, const void* bytes, size_t length, const KNIPAddr* destination, bool sendEmpty)
{
    if (length == 0 && !sendEmpty)
        return 0;
    if (length > KNPacket::kCapacity)
        length = KNPacket::kCapacity;
    KNPacket packet;
    // Skipped for an empty send, because KNPacket takes a length of 0 as a request to measure the
    // bytes with strlen.
    if (length > 0)
        packet = KNPacket(bytes, length);
    try
    {
        socket.Send(packet, destination);
    }
    catch (const KNException&)
    {
        return -1;
    }
    return static_cast<int>(length);
}

int ReceiveOnce(KNIPSocket& socket, std::vector<unsigned char>& bytes, KNIPAddr* sender, int timeoutSeconds)
{
    try
    {
        if (!WaitForData(socket, timeoutSeconds))
        {
            bytes.clear();
            return 0;
        }
        KNPacket packet;
        const long count = socket.Receive(packet, sender);
        // Assigned only once Receive has returned, which is what keeps the old bytes when it
        // raises.
        bytes.assign(packet.GetData(), packet.GetData() + count);
        return static_cast<int>(count);
    }
    catch (const KNException&)
    {
        return -1;
    }
}
} // namespace SimpleSocketCommon
