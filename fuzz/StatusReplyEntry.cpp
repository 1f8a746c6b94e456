#include "FuzzEntries.h"

#include "Protocol/QVMessageTags.h"
#include "Protocol/QVServerAddress.h"
#include "Protocol/QVServerStatus.h"
#include "Protocol/QuorvisManagerClient.h"
#include "TestSupport/RawUdpPeer.h"

#include <string>
#include <thread>

namespace {

// A datagram record: a 16-bit big-endian length, then the bytes.
const size_t kRecordHeaderSize = 2;
// The manager's request reaches the peer at once; this bounds a run that went wrong.
const int kRequestWaitMs = 5000;
// Each wait of the reader for its next datagram; the run ends with an end marker.
const int kReplySeconds = 1;

} // namespace

namespace FuzzEntries {

int StatusReply(const uint8_t* data, size_t size)
{
    TestSupport::RawUdpPeer server("127.0.0.1");
    QuorvisManagerClient manager{QVServerAddress("127.0.0.1:" + std::to_string(server.Port()))};
    // The answer goes once the request has come: the reader drops what waited before it.
    std::thread answer([&] {
        TestSupport::Datagram request;
        if (!server.ReceiveTag(QVTag::StatusRequest, request, kRequestWaitMs))
            return;
        size_t offset = 0;
        while (offset + kRecordHeaderSize <= size)
        {
            size_t length = (size_t(data[offset]) << 8) | data[offset + 1];
            offset += kRecordHeaderSize;
            if (length > size - offset)
                length = size - offset;
            server.SendBytes(std::string(reinterpret_cast<const char*>(data + offset), length), request.from);
            offset += length;
        }
        server.Send({QVTag::Acknowledgement}, request.from);
    });
    QVServerStatus status;
    const Error result = manager.GetStatus(status, kReplySeconds);
    answer.join();

    // A valid status is a header of this protocol and a running state with at most
    // the records it counts; a read that failed may leave one (its records short of the
    // count, past it, or ended early), never one of another protocol or stopped.
    const bool addsUp = status.m_Valid == 1 &&
                        static_cast<long long>(status.m_Clients.size()) <= status.m_ClientCount &&
                        (status.m_Protocol == QVProtocol::kProtocolVersion || status.m_Protocol == 0) &&
                        status.m_State != SERVER_STOPPED;
    if (result.IsError() && status.m_Valid != 0 && !addsUp)
        Fail("status_reply", "a failed read left a valid status that does not add up");
    if (!result.IsError() && (!addsUp || static_cast<long long>(status.m_Clients.size()) != status.m_ClientCount))
        Fail("status_reply", "a read that succeeded has a status that does not add up");
    return 0;
}

} // namespace FuzzEntries
