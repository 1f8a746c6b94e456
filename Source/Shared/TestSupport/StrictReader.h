#pragma once

// The reading of a peer written from the protocol's description, not from this
// tree: one UDP socket that knows one server by its address and port. A reply is
// awaited by its tag and taken from the socket; whatever else comes meanwhile is
// put aside in a queue that no later wait searches (the next message handled
// takes the queue's oldest first). Datagrams from any other address or port, and
// tags the peer does not know, are dropped and counted. Nothing is ever drained:
// a stale reply still on the socket is taken as the answer to the next request of
// its tag, as such a peer takes it.
//
// Plain POSIX sockets through RawUdpPeer, so a fault in the project's own
// protocol classes cannot hide behind it. Every operation is thread-safe; the
// owner (StrictCopy, StrictManager) serialises its sessions itself.

#include "TestSupport/RawUdpPeer.h"

#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace TestSupport {

class StrictReader
{
public:
    // At most this many messages are put aside (the protocol's queue bound);
    // beyond it they are dropped and counted.
    static constexpr size_t kMaxPutAside = 1024;
    // The protocol's reply wait.
    static constexpr int kReplyWaitMs = 5000;

    // A socket on ip (a free port) that speaks to server; knownTags are the tags
    // this kind of peer understands.
    StrictReader(const UdpEndpoint& server, const std::string& ip, std::set<std::string> knownTags);
    virtual ~StrictReader() = default;
    StrictReader(const StrictReader&) = delete;
    StrictReader& operator=(const StrictReader&) = delete;

    const UdpEndpoint& Server() const { return m_Server; }
    UdpEndpoint Endpoint() const { return m_Socket->Endpoint(); }
    const std::string& Ip() const { return m_Socket->Ip(); }

    // A socket of its own again, on the same address and a new port, as a peer that
    // closes its socket and makes another (a copy whose session starts again); what
    // was put aside stays. Not while another thread reads or sends.
    void Reopen();

    // One message to the server; false when the socket refused it.
    bool Send(const std::string& tag, const std::vector<std::string>& arguments);
    // Waits up to timeoutMs, reading from the socket only, for a message with the
    // tag; every other message read meanwhile is put aside. True with the reply.
    bool WaitForReply(const std::string& replyTag, Datagram& reply, int timeoutMs);
    // The next message: the oldest one put aside, else the next one kept from the
    // socket within timeoutMs. False when none came.
    bool NextMessage(Datagram& out, int timeoutMs);
    // Whether a message waits in the queue, or on the socket within timeoutMs,
    // without reading it.
    bool HasPending(int timeoutMs = 0) const;

    // What the reader did, for a test to look at.
    std::vector<Datagram> PutAside() const;
    // Every message kept from the socket, in order of arrival.
    std::vector<Datagram> Kept() const;
    size_t CountKept(const std::string& tag) const;
    size_t ForeignDropped() const;
    size_t UnknownDropped() const;
    size_t OverflowDropped() const;

private:
    // One datagram within timeoutMs that the reader keeps; the others are dropped
    // and counted on the way.
    bool ReadKept(Datagram& out, int timeoutMs);

    std::unique_ptr<RawUdpPeer> m_Socket;
    const UdpEndpoint m_Server;
    const std::set<std::string> m_KnownTags;
    mutable std::mutex m_Mutex;
    std::deque<Datagram> m_PutAside;
    std::vector<Datagram> m_Kept;
    size_t m_ForeignDropped = 0;
    size_t m_UnknownDropped = 0;
    size_t m_OverflowDropped = 0;
};

// Milliseconds left until a deadline taken from the steady clock (0 when past).
int MillisecondsUntil(long long deadlineMs);
// The steady clock in milliseconds.
long long SteadyMilliseconds();

} // namespace TestSupport
