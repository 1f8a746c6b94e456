#pragma once

// The start lines of new clients whose address (or the server) started more
// sessions this minute than the log writes one by one: held until the client
// has stayed one poll interval, then written late; a client that leaves sooner
// is only counted. So a crowd that joins and leaves at once cannot fill the log,
// and every client that stays is still written. Times are server times.

#include "Protocol/QVMessageTags.h"

#include <deque>
#include <unordered_map>
#include <utility>
#include <vector>

class QuorvisHeldStarts
{
public:
    // One poll interval: a client that stays this long is written.
    static constexpr int kHoldSeconds = QVProtocol::kPollMinSeconds;

    void Hold(int clientId, int now);
    // Ends the hold of the client: true when its lines were held, with the time
    // it started.
    bool Release(int clientId, int& startedAt);
    // The clients held since kHoldSeconds or more (id and start), no longer held.
    void TakeDue(int now, std::vector<std::pair<int, int>>& due);
    void Clear();

private:
    // In the order held, which is the order of their times; a client released
    // meanwhile stays here until its time comes and is then skipped.
    std::deque<std::pair<int, int>> m_Order;
    std::unordered_map<int, int> m_Held;
};
