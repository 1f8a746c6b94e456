#pragma once

// Reads a server's answer to a status request off the management client's socket:
// the header, a record per client and the end marker. The datagrams are copied
// out as fast as they come, several of the server's bursts a call, and decoded
// only once the reply is over, so that the socket's buffer empties however long
// decoding takes. What it reads is bounded: no more records than the header counts
// (nor than a server holds), no more bytes than kMaxReplyBytes, no datagram cut
// short, no wait past the reading's deadline; a record that comes twice counts once,
// and one past the header's count ends the reading with the counted ones, said.

#include "Protocol/QVReceiveBatch.h"
#include "Utils/Network/KNIPAddr.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

class QuorvisClientBase;
class QVServerStatus;

class QVStatusReplyReader
{
public:
    // Datagrams read in one call: four of the server's largest bursts.
    static constexpr int kBatchSlots = 4 * QVProtocol::kStatusRecordsPerBurst;
    // Once every record the header counts came, the end marker (or a record past the
    // count) is looked for this long at most: it follows the last record at once.
    static constexpr uint64_t kEndLookMs = 200;
    // Room kept for each record the header counts when it comes (most records are
    // shorter), so that copying the reply out rarely grows its buffer while it comes.
    static constexpr size_t kRecordBytesReserved = 128;
    // The raw records of one reply: room for a full server's records at the longest
    // a server writes them (about 1.1 KB with its texts cut to 255 bytes each).
    static constexpr size_t kMaxReplyBytes = 128u * 1024u * 1024u;

    // How a reading ended.
    enum Ending
    {
        ENDED,     // the end marker came, or every record the header counts
        QUIET,     // nothing for the quiet spell, or the reply's share of time ran out
        TIMED_OUT, // the deadline passed
        CANCELLED, // the client was aborted
        REFUSED,   // the reply broke a bound or cannot be read: Reply::problem says how
    };

    // How long a reading waits: quietMs for the reply to start, and quietMs between
    // its datagrams once it has (a server that is slow to send a long reply is not
    // given up while it sends). recordsPerSecond is the slowest pace the request's
    // deadline allows for (AllowanceMs). onStart (when set) is called once, when the
    // reply's first datagram comes, with the records it may bring (the header's count,
    // or the most a header may count when something else came first), and may move
    // the request's deadline.
    struct Timing
    {
        uint64_t quietMs = 0;
        uint64_t recordsPerSecond = 0;
        std::function<void(long long)> onStart;

        uint64_t AllowanceMs(long long records) const;
    };

    // One reply as it came.
    struct Reply
    {
        Ending ending = QUIET;
        // Anything of a reply came: a header, a record or an end marker.
        bool anything = false;
        bool hasHeader = false;
        std::vector<std::string> header;
        // The records the header counts (QVProtocol::kMaxClients before it came).
        long long announced = QVProtocol::kMaxClients;
        // The records' datagrams back to back, and where each ends.
        std::string records;
        std::vector<size_t> recordEnds;
        std::unordered_set<long long> ids;
        // The end marker came (ENDED may also mean every counted record came).
        bool endSeen = false;
        // A record came past the header's count (the reading ended at it).
        bool beyondCount = false;
        std::vector<std::string> endArguments;
        std::string problem;

        size_t Count() const { return recordEnds.size(); }
        // Every record the header counts came (the end marker may have been lost).
        bool IsComplete() const { return hasHeader && static_cast<long long>(Count()) == announced; }
        // Whether this reply is worth more than the other: a whole one more than any
        // that is not, whatever their counts; then one past its count, one with a
        // header, anything; between two alike, the one with more records, else this
        // (the newer) one.
        bool IsBetterThan(const Reply& other) const;
    };

    // The client's socket (descriptor) and the server's address; the client's wait
    // (so that Abort ends a reading) and its queue (for what follows the end marker).
    QVStatusReplyReader(QuorvisClientBase& client, int descriptor, const KNIPAddr& server);
    ~QVStatusReplyReader();

    // Reads one reply: until its end marker (or every record it counts and a short look
    // for the marker), a record past its count, a quiet spell of the timing, the
    // request's deadlineMs (millisecond clock), Abort, or a bound broken. On a socket
    // that asked before (fresh false), what comes before the header belongs to the
    // earlier reply and is dropped: a reply asked for again is read apart.
    Reply Read(bool fresh, const Timing& timing, uint64_t& deadlineMs);
    // Drops what waits on the socket (at most a full reply's worth).
    void DropWaiting();
    // Fills the status from a reply: the header, then each record. Empty when read;
    // otherwise what cannot be read, the status's records then being those before it.
    static std::string Decode(const Reply& reply, QVServerStatus& status);

private:
    // Takes one datagram of the reply; false when the reading ends with it.
    bool Take(Reply& reply, bool fresh, const unsigned char* bytes, size_t length,
              const std::function<void(long long)>& onStart);
    static void Start(Reply& reply, const std::function<void(long long)>& onStart);

    using Batch = QVReceiveBatch<kBatchSlots>;
    QuorvisClientBase& m_Client;
    int m_Descriptor;
    KNIPAddr m_Server;
    std::unique_ptr<Batch> m_Batch;
};
