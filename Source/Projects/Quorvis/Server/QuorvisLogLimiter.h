#pragma once

// Keeps outside senders from growing the log at will. A sender here is an IPv4
// address, whatever its ports: a peer can take a new port for every datagram. A
// line of a limited kind is written while its sender's budget for the minute lasts
// (one line for most kinds, more for the kinds of ordinary traffic) and, for the
// kinds that ordinary traffic writes, while the kind's budget over all senders
// lasts; further lines of that minute are only counted, and the counts are
// written, per kind, when the minute is over. A line that names a uid, a licence
// or a management request is never limited: its writer does not ask here. Times
// are server times (whole seconds).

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
        // The lines of a session start: "Client alive", the add request, and the
        // lines of the entry it makes or takes over.
        SESSION_START,
        // Never written one by one: a client that left (or went silent) before it
        // had stayed one poll interval, when its start's lines were held.
        SHORT_LIVED_CLIENT,
        PROTOCOL_REFUSED,
        ADDRESS_FULL,
        CLIENT_LIST_FULL,
        SAME_SENDER_RESTART,
        TRANSFER_REFUSED,
        RECEIPT_FAILED,
        RECEIPT_CONFIRMED,
        STREAM_LINK_REFUSED,
        STRANGER_REQUEST,
        // A teacher's accepted request for files, and a client's stop of its requests.
        FILE_REQUEST,
        STOP_REQUEST,
        // A classroom request dropped: its sender's budget, or that of all senders, is spent.
        REQUEST_OVER_BUDGET,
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
        WRITE,     // within its sender's budget (and its kind's) this minute
        COUNTED,   // beyond a budget, or a line of a sender beyond the table: only counted
        TABLE_FULL // as COUNTED, and the first line the table had no room for this minute
    };

    // The minute's count of one kind: lines not written, from how many senders,
    // and the sender of most of them (its port 0 when they came from several).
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
    // Lines of the kind one sender may write in a minute, and all senders together
    // (0: no bound but the table's).
    static unsigned BudgetPerSender(Kind kind);
    static unsigned BudgetOverall(Kind kind);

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
        unsigned written;
        unsigned long long repeats;
        // The port of the sender's first line; 0 once another port wrote too.
        uint16_t port;
    };
    // The kind and the address in one key.
    static uint64_t KeyOf(Kind kind, uint32_t address);
    // Opens a minute when none is open.
    void OpenWindow(int now);

    std::unordered_map<uint64_t, Seen> m_Seen;
    unsigned m_WrittenOfKind[KIND_COUNT] = {};
    unsigned long long m_BeyondTable = 0;
    int m_WindowStart = 0;
    bool m_WindowOpen = false;
};
