#pragma once

// Keeps outside senders from growing the log at will: a line of a limited kind
// (refused senders, unknown clients, refused requests) is written once per
// sender's address and minute; its repeats in that minute are only counted, and
// the count is written when the minute is over. Times are server times (whole
// seconds).

#include "Utils/Network/KNIPAddr.h"

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

class QuorvisLogLimiter
{
public:
    // The limited kinds of line; the lines of one start or request that belong
    // together share a kind.
    enum Kind
    {
        REFUSED_CLIENT_MESSAGE,
        REFUSED_MANAGEMENT_MESSAGE,
        UNKNOWN_LIVE_CLIENT,
        CLIENT_ALIVE,
        ADD_REQUEST,
        PROTOCOL_REFUSED,
        DUPLICATE_UID,
        CLIENT_LIST_FULL,
        SAME_SENDER_RESTART,
        TRANSFER_REFUSED,
        RECEIPT_FAILED,
        STREAM_LINK_REFUSED
    };
    // Repeats are counted for this long before their count is written.
    static constexpr int kWindowSeconds = 60;
    // Senders counted at once; lines from further senders in the same minute are
    // counted together.
    static constexpr size_t kMaxCountedSenders = 4096;

    // A count to write: the first text of its kind from the sender, and how many
    // more came in the minute.
    struct Repeat
    {
        std::string text;
        KNIPAddr sender;
        int level;
        unsigned count;
    };

    // True when the line is to be written now: the first of its kind from the
    // sender's address in this minute. Otherwise it is counted.
    bool Admit(Kind kind, const KNIPAddr& sender, const std::string& text, int level, int now);
    // Once the minute is over (or at once with force): the counts of that minute,
    // and the lines that could not be counted by sender; a new minute begins.
    std::vector<Repeat> TakeRepeats(int now, bool force, unsigned& uncounted);

private:
    using Key = std::pair<int, uint32_t>;
    std::map<Key, Repeat> m_Seen;
    unsigned m_Uncounted = 0;
    int m_WindowStart = 0;
    bool m_WindowOpen = false;
};
