#pragma once

// Keeps senders from growing the log at will, and never hides a client's line
// behind a stranger's. A line's sender is a stranger (no client entry) or a
// client (an entry of the list); each is counted by its IPv4 address, whatever
// its ports: a peer can take a new port for every datagram.
//
// A line of a limited kind is written while its sender's budget for the minute
// lasts (one line for most kinds, more for the kinds of ordinary traffic) and the
// kind's budget over all strangers, or over all clients: strangers and clients
// are counted in tables and budgets of their own, so that no stranger (a forged
// sender) takes a client's place or spends what clients may write. Further lines
// of that minute are only counted, and the counts are written when the minute is
// over: strangers' per kind, over all strangers (a summary), a client's with its
// own address. A line that names a uid, a licence or a management request is
// never limited: its writer does not ask here.
//
// An accepted send of files writes lines as long as it lasts (its upload, and
// each target's delivery): its sender's sends are written in full while the
// bytes they wrote stay within kPushLogBytesPerSecond (and kPushLogBurstBytes at
// once); beyond that a send is only counted, with its lines, and summarised once
// a minute with its sender. Times are server times (whole seconds).

#include "Projects/Quorvis/Server/QuorvisLogger.h"
#include "Protocol/QVMessageTags.h"
#include "Utils/Network/KNIPAddr.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

// The lines of one accepted send of files: its sender (the upload's peer), and
// whether they are written (QuorvisLogLimiter::AdmitPush) or only counted.
struct QuorvisSendLog
{
    KNIPAddr sender;
    bool written = true;
};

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
        // had stayed one poll interval, when its start's lines were held. Counted
        // over all senders as a stranger's: such clients join in crowds.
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
        // A classroom request dropped: its sender's budget, or its pool's, is spent.
        REQUEST_OVER_BUDGET,
        KIND_COUNT
    };
    // Who writes a line.
    enum Sender
    {
        STRANGER, // no entry of the client list
        CLIENT    // an entry of the client list
    };
    // Repeats are counted for this long before their count is written.
    static constexpr int kWindowSeconds = 60;
    // Strangers counted one by one in a minute; the lines of further strangers are
    // counted together, and the first of them is told with the busiest addresses.
    static constexpr size_t kMaxCountedSenders = 4096;
    // Clients' kinds and addresses counted one by one in a minute: a place needs an
    // entry of the list, so only a crowd of entries on tens of thousands of
    // addresses fills it (a count line each, some 6 MB, at the minute's end).
    static constexpr size_t kMaxCountedClientLines = 65536;
    // How many addresses a full table's line names.
    static constexpr size_t kBusiestNamed = 5;

    // A school day: the log keeps the day's lines whatever one sender sends.
    static constexpr int kSchoolDaySeconds = 8 * 3600;
    // The bytes of the kept history: what a sender must write to replace it (the
    // moved files; the current one may be all but full).
    static constexpr long long kKeptHistoryBytes =
        static_cast<long long>(QuorvisLogger::kKeptFiles) * QuorvisLogger::kMaxFileBytes;
    // What one sender's accepted sends of files write to the log in a second, on
    // average: at this pace they fill half the kept history in a school day, so
    // that with the burst below and the lines of sends under way (at most a few
    // MB) no sender replaces it in less than a day. Some eleven sends to thirty
    // students a minute.
    static constexpr long long kPushLogBytesPerSecond = kKeptHistoryBytes / (2 * kSchoolDaySeconds);
    // What they may write at once: a class's worth of sends, seven to thirty
    // students each.
    static constexpr long long kPushLogBurstBytes = 64 * 1024;

    enum Verdict
    {
        WRITE,     // within its sender's budget (and, for a stranger, its kind's) this minute
        COUNTED,   // beyond a budget, or a line of a sender beyond its table: only counted
        TABLE_FULL // as COUNTED, and the first line the table had no room for this minute
    };

    // The minute's count of one kind: lines not written, from how many senders,
    // and the sender of most of them (its port 0 when they came from several). A
    // client's count is its own (one sender).
    struct Count
    {
        Kind kind;
        int level;
        unsigned long long lines;
        size_t senders;
        KNIPAddr busiest;
        Sender from;
    };
    // The minute's accepted sends of one sender that were not written: how many
    // and their lines (its port 0 when they came from several).
    struct PushCount
    {
        KNIPAddr sender;
        unsigned long long sends;
        unsigned long long lines;
    };

    // The fixed text a kind's count is written with (never what a sender wrote).
    static const char* Describe(Kind kind);
    // Lines of the kind one sender may write in a minute, and all strangers (or
    // all clients) together (0: no bound but the table's).
    static unsigned BudgetPerSender(Kind kind);
    static unsigned BudgetOverall(Kind kind);

    // What a minute counted and did not write.
    struct Minute
    {
        // Strangers' per kind, then each client's by kind and address.
        std::vector<Count> counts;
        // Lines of senders beyond the strangers' table and beyond the clients'.
        unsigned long long strangersBeyond = 0;
        unsigned long long clientsBeyond = 0;
        // Accepted sends not written, by sender.
        std::vector<PushCount> sends;
    };

    Verdict Admit(Kind kind, const KNIPAddr& sender, Sender from, int level, int now);
    // Once the minute is over (or at once with force): what it counted; a new
    // minute begins. Nothing when it is not over.
    Minute TakeCounts(int now, bool force);
    // The addresses whose lines came most often this minute (written and counted)
    // among the strangers or the clients, most first, each with its number of lines.
    std::vector<std::pair<uint32_t, uint64_t>> GetBusiestAddresses(Sender from) const;

    // Whether an accepted send of the sender's is written in full (true) or only
    // counted: its sender's sends wrote no more than their share.
    bool AdmitPush(const KNIPAddr& sender, int now);
    // A line of a send written in full: its bytes are taken from its sender's share.
    void ChargePushLine(const KNIPAddr& sender, size_t bytes, int now);
    // A line of a send that is only counted.
    void CountPushLine(const KNIPAddr& sender, int now);

private:
    struct Seen
    {
        int level;
        unsigned written;
        unsigned long long repeats;
        // The port of the sender's first line; 0 once another port wrote too.
        uint16_t port;
    };
    using Table = std::unordered_map<uint64_t, Seen>;
    // A sender's share of the log for its sends of files, and the minute's sends
    // and lines not written.
    struct PushShare
    {
        long long bytes;
        int filled;
        unsigned long long sendsCounted;
        unsigned long long linesCounted;
        uint16_t port;
    };
    // The kind and the address in one key.
    static uint64_t KeyOf(Kind kind, uint32_t address);
    // Opens a minute when none is open.
    void OpenWindow(int now);
    // Adds what the seconds since it was last filled bring, up to the burst.
    static void Refill(PushShare& share, int now);
    // The share of the sender's address, filled by the time since it was last.
    PushShare& ShareOf(const KNIPAddr& sender, int now);

    Table m_Strangers;
    Table m_Clients;
    // Lines of each kind written this minute: strangers', clients'.
    unsigned m_WrittenOfKind[2][KIND_COUNT] = {};
    unsigned long long m_StrangersBeyond = 0;
    unsigned long long m_ClientsBeyond = 0;
    std::unordered_map<uint32_t, PushShare> m_PushShares;
    int m_WindowStart = 0;
    bool m_WindowOpen = false;
};
