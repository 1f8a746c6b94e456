#pragma once

// The classroom file relay of the fake server: installed on a FakeQuorvisServer,
// it takes a sender's streams over a raw TCP link on the server's port number
// and relays them to each recipient (StreamsComing, StreamsReady, one frame per
// stream), and it works through teachers' file requests (FileRequest,
// FileRequestAnswer, FileRequestRejected) one holder at a time.
//
// It listens on the server's port number from construction on: make the server
// with FreeUdpAndTcpPort(). Not covered: the second StreamsComing try of the
// real server.

#include "TestSupport/FakeQuorvisServer.h"
#include "TestSupport/RawTcpLink.h"

#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace TestSupport {

struct RelayedStream
{
    std::string name;
    std::string payload;
};

class FakeStreamRelay
{
public:
    explicit FakeStreamRelay(FakeQuorvisServer& server);
    ~FakeStreamRelay();
    FakeStreamRelay(const FakeStreamRelay&) = delete;
    FakeStreamRelay& operator=(const FakeStreamRelay&) = delete;

    // Every stream taken from a sender, in order (empty or failed ones included).
    std::vector<RelayedStream> Taken() const;
    // The next relay writes its last frame with a wrong digest.
    void CorruptNextRelay();
    // The next relay writes, instead of its first frame, a frame header whose
    // length is over the protocol's limit, and then closes the link.
    void OverlongNextRelay();

private:
    using Args = std::vector<std::string>;
    struct PendingRelay
    {
        int senderId = 0;
        std::string value;
        bool requested = false;
        std::vector<RelayedStream> streams;
    };
    struct PendingRequest
    {
        int requesterId = 0;
        std::string value;
        int holderId = 0;
    };

    void OnSendFiles(const Datagram& d);
    void OnStreamsReady(const Datagram& d);
    void OnRequestFiles(const Datagram& d);
    void OnFileRequestAnswer(const Datagram& d);
    void SendNextRequest();
    bool FindSender(const UdpEndpoint& from, FakeClientEntry& out) const;
    bool EnsureListener();

    FakeQuorvisServer& m_Server;
    mutable std::mutex m_Mutex;
    std::unique_ptr<RawTcpListener> m_Listener;
    std::vector<RelayedStream> m_Taken;
    std::map<int, PendingRelay> m_Pending; // by recipient id
    std::deque<PendingRequest> m_Requests;
    bool m_RequestActive = false;
    bool m_Corrupt = false;
    bool m_Overlong = false;
};

} // namespace TestSupport
