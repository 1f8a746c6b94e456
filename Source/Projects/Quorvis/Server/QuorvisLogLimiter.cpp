#include "Projects/Quorvis/Server/QuorvisLogLimiter.h"

#include <algorithm>
#include <map>
#include <utility>

namespace {
// A key: the kind above the 32 bits of the address.
const int kKindShift = 32;
const uint64_t kAddressMask = 0xFFFFFFFF;

// Lines of a kind written in a minute over all strangers, and again over all
// clients: with every kind of line at its bound, a minute of floods from forged
// sources writes a few MB at most, while one room's worth of ordinary traffic is
// far below it.
const unsigned kOverall = 1024;
// A room behind one address translator starts this many copies in a minute (or
// confirms a file sent to all of them) and still has every line written at once.
const unsigned kRoomPerAddress = 64;
// A teacher's requests for files and stops in a minute, each written.
const unsigned kRequestsPerAddress = 20;

struct KindRow
{
    const char* description;
    unsigned perSender;
    unsigned overall;
    // Counted over all senders as a stranger's, even a client's.
    bool crowd;
};

const KindRow kKinds[QuorvisLogLimiter::KIND_COUNT] = {
    {"Access control ignored client message", 1, kOverall, false},
    {"Unknown live client at address", 1, kOverall, false},
    {"Session start not written line by line (many starts this minute)", kRoomPerAddress, kOverall, false},
    {"Client that left within a poll interval of its start, not written line by line", 0, 0, true},
    {"Refused client: its protocol version", 1, kOverall, false},
    {"Refused new client: its address holds its share of the list", 1, kOverall, false},
    {"Refused new client: the client list is full", 1, kOverall, false},
    {"Restart from the address of a client: the entry is taken over", 1, kOverall, false},
    {"Refused file transfer request", 1, kOverall, false},
    {"Client has failed to receive file stream(s)", 1, kOverall, false},
    {"Client has confirmed receipt of file stream(s)", kRoomPerAddress, kOverall, false},
    {"Refused stream link connection from an unexpected address", 1, kOverall, false},
    {"Refused classroom request from a sender without the role it needs", 1, kOverall, false},
    {"Request for files from other clients", kRequestsPerAddress, kOverall, false},
    {"Client has asked server to stop sending it requested files", kRequestsPerAddress, kOverall, false},
    {"Dropped classroom requests beyond what the server gives their sender (or its pool) in a second", 1, kOverall,
     false},
};

bool IsKind(QuorvisLogLimiter::Kind kind)
{
    return kind >= 0 && kind < QuorvisLogLimiter::KIND_COUNT;
}
} // namespace

const char* QuorvisLogLimiter::Describe(Kind kind)
{
    return IsKind(kind) ? kKinds[kind].description : "";
}

unsigned QuorvisLogLimiter::BudgetPerSender(Kind kind)
{
    return IsKind(kind) ? kKinds[kind].perSender : 0;
}

unsigned QuorvisLogLimiter::BudgetOverall(Kind kind)
{
    return IsKind(kind) ? kKinds[kind].overall : 0;
}

uint64_t QuorvisLogLimiter::KeyOf(Kind kind, uint32_t address)
{
    return (static_cast<uint64_t>(kind) << kKindShift) | address;
}

void QuorvisLogLimiter::OpenWindow(int now)
{
    if (m_WindowOpen)
        return;
    m_WindowOpen = true;
    m_WindowStart = now;
}

QuorvisLogLimiter::Verdict QuorvisLogLimiter::Admit(Kind kind, const KNIPAddr& sender, Sender from, int level, int now)
{
    if (!IsKind(kind))
        return COUNTED;
    OpenWindow(now);
    const bool client = from == CLIENT && !kKinds[kind].crowd;
    Table& table = client ? m_Clients : m_Strangers;
    const uint64_t key = KeyOf(kind, sender.GetAddress());
    auto found = table.find(key);
    if (found == table.end())
    {
        if (table.size() >= (client ? kMaxCountedClientLines : kMaxCountedSenders))
            return (client ? m_ClientsBeyond : m_StrangersBeyond)++ == 0 ? TABLE_FULL : COUNTED;
        found = table.emplace(key, Seen{level, 0, 0, sender.GetPort()}).first;
    }
    Seen& seen = found->second;
    if (seen.port != sender.GetPort())
        seen.port = 0;
    unsigned& writtenOfKind = m_WrittenOfKind[client ? CLIENT : STRANGER][kind];
    if (seen.written < BudgetPerSender(kind) && writtenOfKind < BudgetOverall(kind))
    {
        ++seen.written;
        ++writtenOfKind;
        return WRITE;
    }
    ++seen.repeats;
    return COUNTED;
}

QuorvisLogLimiter::Minute QuorvisLogLimiter::TakeCounts(int now, bool force)
{
    Minute minute;
    if (!m_WindowOpen || (!force && now - m_WindowStart < kWindowSeconds))
        return minute;
    std::vector<Count>& counts = minute.counts;
    // Strangers' per kind, in kind order, so that the count lines come out in one
    // order every time.
    std::map<int, std::pair<Count, unsigned long long>> byKind;
    for (const auto& [key, seen] : m_Strangers)
    {
        if (seen.repeats == 0)
            continue;
        const Kind kind = static_cast<Kind>(key >> kKindShift);
        const KNIPAddr sender(static_cast<uint32_t>(key & kAddressMask), seen.port);
        auto [entry, added] =
            byKind.emplace(kind, std::make_pair(Count{kind, seen.level, 0, 0, sender, STRANGER}, 0ull));
        Count& count = entry->second.first;
        count.lines += seen.repeats;
        ++count.senders;
        if (seen.repeats > entry->second.second)
        {
            entry->second.second = seen.repeats;
            count.busiest = sender;
        }
    }
    for (const auto& [kind, entry] : byKind)
        counts.push_back(entry.first);
    // Each client's of its own, by kind and address.
    std::map<uint64_t, Count> clients;
    for (const auto& [key, seen] : m_Clients)
        if (seen.repeats > 0)
            clients.emplace(key, Count{static_cast<Kind>(key >> kKindShift), seen.level, seen.repeats, 1,
                                       KNIPAddr(static_cast<uint32_t>(key & kAddressMask), seen.port), CLIENT});
    for (const auto& [key, count] : clients)
        counts.push_back(count);
    std::map<uint32_t, PushCount> sends;
    for (auto share = m_PushShares.begin(); share != m_PushShares.end();)
    {
        if (share->second.sendsCounted + share->second.linesCounted > 0)
            sends.emplace(share->first, PushCount{KNIPAddr(share->first, share->second.port),
                                                  share->second.sendsCounted, share->second.linesCounted});
        share->second.sendsCounted = share->second.linesCounted = 0;
        // A share that is whole again is the same as none.
        Refill(share->second, now);
        share = share->second.bytes >= kPushLogBurstBytes ? m_PushShares.erase(share) : std::next(share);
    }
    for (const auto& [address, count] : sends)
        minute.sends.push_back(count);
    minute.strangersBeyond = std::exchange(m_StrangersBeyond, 0);
    minute.clientsBeyond = std::exchange(m_ClientsBeyond, 0);
    m_Strangers.clear();
    m_Clients.clear();
    for (unsigned(&written)[KIND_COUNT] : m_WrittenOfKind)
        std::fill(std::begin(written), std::end(written), 0u);
    m_WindowOpen = false;
    return minute;
}

std::vector<std::pair<uint32_t, uint64_t>> QuorvisLogLimiter::GetBusiestAddresses(Sender from) const
{
    std::unordered_map<uint32_t, uint64_t> lines;
    for (const auto& [key, seen] : from == CLIENT ? m_Clients : m_Strangers)
        lines[static_cast<uint32_t>(key & kAddressMask)] += seen.repeats + seen.written;
    std::vector<std::pair<uint32_t, uint64_t>> busiest(lines.begin(), lines.end());
    const size_t named = std::min(kBusiestNamed, busiest.size());
    std::partial_sort(
        busiest.begin(), busiest.begin() + static_cast<std::ptrdiff_t>(named), busiest.end(),
        [](const auto& a, const auto& b) { return a.second != b.second ? a.second > b.second : a.first < b.first; });
    busiest.resize(named);
    return busiest;
}

void QuorvisLogLimiter::Refill(PushShare& share, int now)
{
    if (now <= share.filled)
        return;
    // Seconds beyond what fills the share add nothing (and cannot overflow).
    const long long seconds = std::min<long long>(now - share.filled, kSchoolDaySeconds);
    share.bytes = std::min(kPushLogBurstBytes, share.bytes + seconds * kPushLogBytesPerSecond);
    share.filled = now;
}

QuorvisLogLimiter::PushShare& QuorvisLogLimiter::ShareOf(const KNIPAddr& sender, int now)
{
    auto [found, added] =
        m_PushShares.emplace(sender.GetAddress(), PushShare{kPushLogBurstBytes, now, 0, 0, sender.GetPort()});
    PushShare& share = found->second;
    if (share.port != sender.GetPort())
        share.port = 0;
    Refill(share, now);
    return share;
}

bool QuorvisLogLimiter::AdmitPush(const KNIPAddr& sender, int now)
{
    PushShare& share = ShareOf(sender, now);
    if (share.bytes > 0)
        return true;
    OpenWindow(now);
    ++share.sendsCounted;
    return false;
}

void QuorvisLogLimiter::ChargePushLine(const KNIPAddr& sender, size_t bytes, int now)
{
    ShareOf(sender, now).bytes -= static_cast<long long>(bytes);
}

void QuorvisLogLimiter::CountPushLine(const KNIPAddr& sender, int now)
{
    OpenWindow(now);
    ++ShareOf(sender, now).linesCounted;
}
