#pragma once

#include "Utils/Network/KNIPSocket.h"

#include <cstddef>
#include <vector>

// What the two simple sockets share: waiting, one capped send, one receive.
namespace SimpleSocketCommon {
// Readable within the time-out (read and exception sets); KNException passes through.
bool WaitForData(KNIPSocket& socket, int timeoutSeconds);

// One Send of at most KNPacket::kCapacity bytes; the count handed over, or -1 when
// the socket layer raised. An empty datagram is sent when sendEmpty is true.
int SendCapped(KNIPSocket& socket, const void* bytes, size_t length, const KNIPAddr* destination, bool sendEmpty);

// Waits, then one Receive into bytes: its length, 0 (bytes emptied) when nothing
// came in time, -1 (bytes left as they were) when the socket layer raised.
int ReceiveOnce(KNIPSocket& socket, std::vector<unsigned char>& bytes, KNIPAddr* sender, int timeoutSeconds);
} // namespace SimpleSocketCommon
