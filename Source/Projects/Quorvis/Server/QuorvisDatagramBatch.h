#pragma once

// Datagrams in batches: one recvmmsg reads what waits (QVReceiveBatch), one
// sendmmsg sends the replies gathered meanwhile. Both work on a socket descriptor
// they do not own, with buffers of their own made once, so that no datagram costs
// an allocation. Each reply leaves from the local address it is given (the socket
// listens on every address, and a peer takes answers only from the address it
// asked).

#include "Protocol/QVMessageTags.h"
#include "Protocol/QVReceiveBatch.h"
#include "Utils/Network/KNIPAddr.h"

#include <cstdint>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <vector>

class QuorvisSendBatch
{
public:
    // Replies gathered before they go out in one call.
    static constexpr int kSlots = 64;

    QuorvisSendBatch();
    QuorvisSendBatch(const QuorvisSendBatch&) = delete;
    QuorvisSendBatch& operator=(const QuorvisSendBatch&) = delete;

    // The room a header needs to name the local address a datagram leaves from.
    static constexpr size_t kSourceBytes = CMSG_SPACE(sizeof(in_pktinfo));

    // Packs the message for the address into the next slot (a full batch is sent
    // first), to leave from the local address from (0: the one the system picks):
    // the packed length, or -1 for a message that does not fit one datagram
    // (refused, never cut).
    long Add(int descriptor, const KNIPAddr& to, uint32_t from, const std::string& tag,
             const std::vector<std::string>& arguments);
    // Sends what was gathered; a message the system refuses is dropped, the others go.
    void Flush(int descriptor);
    bool IsEmpty() const { return m_Count == 0; }

    // Makes the header name the local address from (0: none, the system picks),
    // in control, which holds kSourceBytes.
    static void SetSource(msghdr& header, unsigned char* control, uint32_t from);

private:
    unsigned char m_Bytes[kSlots][QVProtocol::kMaxDatagramBytes];
    alignas(cmsghdr) unsigned char m_Source[kSlots][kSourceBytes];
    sockaddr_in m_To[kSlots];
    iovec m_Vectors[kSlots];
    mmsghdr m_Headers[kSlots];
    int m_Count = 0;
};

// The server reads its socket in batches of 64 datagrams.
using QuorvisReceiveBatch = QVReceiveBatch<64>;
