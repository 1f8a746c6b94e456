#include "Projects/Quorvis/Server/QuorvisLogLimiter.h"

#include <algorithm>
#include <map>

namespace {
// A key: the kind above the 32 bits of the address.
const int kKindShift = 32;
const uint64_t kAddressMask = 0xFFFFFFFF;

// Lines of a kind written in a minute over all senders: with every kind of
// line at its bound, a minute of floods from forged sources writes a few MB
// at most, while one room's worth of ordinary traffic is far below it.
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
};

const KindRow kKinds[QuorvisLogLimiter::KIND_COUNT] = {
    {"Access control ignored client message", 1, kOverall},
    {"Unknown live client at address", 1, kOverall},
    {"Session start not written line by line (many starts this minute)", kRoomPerAddress, kOverall},
    {"Client that left within a poll interval of its start, not written line by line", 0, 0},
    {"Refused client: its protocol version", 1, kOverall},
    {"Refused new client: its address holds its share of the list", 1, kOverall},
    {"Refused new client: the client list is full", 1, kOverall},
    {"Restart from the address of a client: the entry is taken over", 1, kOverall},
    {"Refused file transfer request", 1, kOverall},
    {"Client has failed to receive file stream(s)", 1, kOverall},
    {"Client has confirmed receipt of file stream(s)", kRoomPerAddress, kOverall},
    {"Refused stream link connection from an unexpected address", 1, kOverall},
    {"Refused classroom request from a sender without the role it needs", 1, kOverall},
    {"Request for files from other clients", kRequestsPerAddress, kOverall},
    {"Client has asked server to stop sending it requested files", kRequestsPerAddress, kOverall},
    {"Dropped classroom requests beyond what the server gives their sender (or all senders) in a second", 1,
     kOverall},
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

QuorvisLogLimiter::Verdict QuorvisLogLimiter::Admit(Kind kind, const KNIPAddr& sender, int level, int now)
{
    if (!IsKind(kind))
        return COUNTED;
    OpenWindow(now);
    const uint64_t key = KeyOf(kind, sender.GetAddress());
    auto found = m_Seen.find(key);
    if (found == m_Seen.end())
    {
        if (m_Seen.size() >= kMaxCountedSenders)
            return m_BeyondTable++ == 0 ? TABLE_FULL : COUNTED;
        found = m_Seen.emplace(key, Seen{level, 0, 0, sender.GetPort()}).first;
    }
    Seen& seen = found->second;
    if (seen.port != sender.GetPort())
        seen.port = 0;
    if (seen.written < BudgetPerSender(kind) && m_WrittenOfKind[kind] < BudgetOverall(kind))
    {
        ++seen.written;
        ++m_WrittenOfKind[kind];
        return WRITE;
    }
    ++seen.repeats;
    return COUNTED;
}

std::vector<QuorvisLogLimiter::Count> QuorvisLogLimiter::TakeCounts(int now, bool force,
                                                                    unsigned long long& beyondTable)
{
    std::vector<Count> counts;
    beyondTable = 0;
    if (!m_WindowOpen || (!force && now - m_WindowStart < kWindowSeconds))
        return counts;
    // In kind order, so that the count lines come out in one order every time.
    std::map<int, std::pair<Count, unsigned long long>> byKind;
    for (const auto& [key, seen] : m_Seen)
    {
        if (seen.repeats == 0)
            continue;
        const Kind kind = static_cast<Kind>(key >> kKindShift);
        const KNIPAddr sender(static_cast<uint32_t>(key & kAddressMask), seen.port);
        auto [entry, added] = byKind.emplace(kind, std::make_pair(Count{kind, seen.level, 0, 0, sender}, 0ull));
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
    beyondTable = m_BeyondTable;
    m_Seen.clear();
    std::fill(std::begin(m_WrittenOfKind), std::end(m_WrittenOfKind), 0u);
    m_BeyondTable = 0;
    m_WindowOpen = false;
    return counts;
}

std::vector<std::pair<uint32_t, uint64_t>> QuorvisLogLimiter::GetBusiestAddresses() const
{
    std::unordered_map<uint32_t, uint64_t> lines;
    for (const auto& [key, seen] : m_Seen)
        lines[static_cast<uint32_t>(key & kAddressMask)] += seen.repeats + seen.written;
    std::vector<std::pair<uint32_t, uint64_t>> busiest(lines.begin(), lines.end());
    const size_t named = std::min(kBusiestNamed, busiest.size());
    std::partial_sort(
        busiest.begin(), busiest.begin() + static_cast<std::ptrdiff_t>(named), busiest.end(),
        [](const auto& a, const auto& b) { return a.second != b.second ? a.second > b.second : a.first < b.first; });
    busiest.resize(named);
    return busiest;
}
