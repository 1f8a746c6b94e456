#pragma once

// The start lines of new clients whose address (or the server) started more
// sessions this minute than the log writes one by one: held until the client
// has stayed one poll interval, then written late; a client that leaves sooner
// is only counted. So a crowd that joins and leaves at once cannot fill the log,
// and every client that stays is still written. Times are server times.
//
// A crowd of 100,000 is held in one array in the order held, which is the order
// of the ids (the client list hands them out growing) and of the times: nothing
// is allocated per client, and what the crowd took goes with it. Its late lines
// are written a step's share at a time.

#include "Protocol/QVMessageTags.h"

#include <cstddef>
#include <deque>
#include <utility>
#include <vector>

class QuorvisHeldStarts
{
public:
    // One poll interval: a client that stays this long is written.
    static constexpr int kHoldSeconds = QVProtocol::kPollMinSeconds;
    // Late starts taken at once: a step's log lines stay a few hundred kilobytes
    // while 10,000 clients a second come due (steps come every 50 ms).
    static constexpr size_t kMostDueAtOnce = 2000;

    void Hold(int clientId, int now);
    // Ends the hold of the client: true when its lines were held, with the time
    // it started.
    bool Release(int clientId, int& startedAt);
    // The clients held since kHoldSeconds or more (id and start), no longer held;
    // at most kMostDueAtOnce, the others at the next call.
    void TakeDue(int now, std::vector<std::pair<int, int>>& due);
    void Clear();
    // Clients held now.
    size_t GetCount() const { return m_Count; }

private:
    struct Held
    {
        int clientId;
        int startedAt;
        bool released;
    };
    // The entry of the client, or end.
    std::deque<Held>::iterator Find(int clientId);

    // In the order held; a client released meanwhile stays here, marked, until its
    // time comes and is then skipped.
    std::deque<Held> m_Order;
    size_t m_Count = 0;
    // Ids came growing, as the client list hands them out: found by halving. Only
    // after one that did not are they searched one by one.
    bool m_IdsGrow = true;
};
