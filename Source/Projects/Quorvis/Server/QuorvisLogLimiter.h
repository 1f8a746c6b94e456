#pragma once

// Keeps outside senders from growing the log at will: a line of a limited kind
// (refused senders, unknown clients, refused requests) is written once per
// sender (address and port) and minute; its repeats in that minute are only
// counted, and the counts are written, per kind, when the minute is over. A line
// that names a uid, a licence or a management request is never limited: its
// writer does not ask here. Times are server times (whole seconds).

#include "Utils/Network/KNIPAddr.h"

#include <cstdint>
#include <string>
#include <unordered_map>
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
        UNKNOWN_LIVE_CLIENT,
        CLIENT_ALIVE,
        ADD_REQUEST,
        PROTOCOL_REFUSED,
        ADDRESS_FULL,
        CLIENT_LIST_FULL,
        SAME_SENDER_RESTART,
        TRANSFER_REFUSED,
        RECEIPT_FAILED,
        STREAM_LINK_REFUSED,
        STRANGER_REQUEST,
        KIND_COUNT
    };
    // Repeats are counted for this long before their count is written.
    static constexpr int kWindowSeconds = 60;
    // Senders counted one by one in a minute; the lines of further senders are
    // counted together, and the first of them is told with the busiest addresses.
    static constexpr size_t kMaxCountedSenders = 4096;
    // How many addresses such a line names.
    static constexpr size_t kBusiestNamed = 5;

    enum Verdict
    {
        WRITE,     // the first of its kind from the sender this minute
        COUNTED,   // a repeat, or a line of a sender beyond the table: only counted
        TABLE_FULL // as COUNTED, and the first line the table had no room for this minute
    };

    // The minute's count of one kind: lines not written, from how many senders,
    // and the sender of most of them.
    struct Count
    {
        Kind kind;
        int level;
        unsigned long long lines;
        size_t senders;
        KNIPAddr busiest;
    };

    // The fixed text a kind's count is written with (never what a sender wrote).
    static const char* Describe(Kind kind);

    Verdict Admit(Kind kind, const KNIPAddr& sender, int level, int now);
    // Once the minute is over (or at once with force): the counts of that minute,
    // per kind with lines counted, and the lines of senders beyond the table; a
    // new minute begins.
    std::vector<Count> TakeCounts(int now, bool force, unsigned long long& beyondTable);
    // The addresses whose lines came most often this minute (written and counted),
    // most first, each with its number of lines.
    std::vector<std::pair<uint32_t, uint64_t>> GetBusiestAddresses() const;

private:
    struct Seen
    {
        int level;
        unsigned long long repeats;
    };
    // The kind, the address and the port in one key.
    static uint64_t KeyOf(Kind kind, const KNIPAddr& sender);

    std::unordered_map<uint64_t, Seen> m_Seen;
    unsigned long long m_BeyondTable = 0;
    int m_WindowStart = 0;
    bool m_WindowOpen = false;
};
