#include "Projects/Quorvis/Server/QuorvisLogLimiter.h"

#include <algorithm>
#include <map>

namespace {
// A key: the kind above the 48 bits of address and port.
const int kKindShift = 48;
const int kAddressShift = 16;
const uint64_t kPortMask = 0xFFFF;
const uint64_t kAddressMask = 0xFFFFFFFF;

const char* const kDescriptions[QuorvisLogLimiter::KIND_COUNT] = {
    "Access control ignored client message",
    "Unknown live client at address",
    "Client alive",
    "Client add request",
    "Refused client: its protocol version",
    "Refused new client: its address holds its share of the list",
    "Refused new client: the client list is full",
    "Restart from the address of a client: the entry is taken over",
    "Refused file transfer request",
    "Client has failed to receive file stream(s)",
    "Refused stream link connection from an unexpected address",
    "Refused classroom request from a sender without the role it needs",
};
} // namespace

const char* QuorvisLogLimiter::Describe(Kind kind)
{
    return kind >= 0 && kind < KIND_COUNT ? kDescriptions[kind] : "";
}

uint64_t QuorvisLogLimiter::KeyOf(Kind kind, const KNIPAddr& sender)
{
    return (static_cast<uint64_t>(kind) << kKindShift) | (static_cast<uint64_t>(sender.GetAddress()) << kAddressShift) |
           sender.GetPort();
}

QuorvisLogLimiter::Verdict QuorvisLogLimiter::Admit(Kind kind, const KNIPAddr& sender, int level, int now)
{
    if (!m_WindowOpen)
    {
        m_WindowOpen = true;
        m_WindowStart = now;
    }
    const auto found = m_Seen.find(KeyOf(kind, sender));
    if (found != m_Seen.end())
    {
        ++found->second.repeats;
        return COUNTED;
    }
    if (m_Seen.size() >= kMaxCountedSenders)
        return m_BeyondTable++ == 0 ? TABLE_FULL : COUNTED;
    m_Seen.emplace(KeyOf(kind, sender), Seen{level, 0});
    return WRITE;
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
        const KNIPAddr sender(static_cast<uint32_t>((key >> kAddressShift) & kAddressMask),
                              static_cast<uint16_t>(key & kPortMask));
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
    m_BeyondTable = 0;
    m_WindowOpen = false;
    return counts;
}

std::vector<std::pair<uint32_t, uint64_t>> QuorvisLogLimiter::GetBusiestAddresses() const
{
    std::unordered_map<uint32_t, uint64_t> lines;
    for (const auto& [key, seen] : m_Seen)
        lines[static_cast<uint32_t>((key >> kAddressShift) & kAddressMask)] += seen.repeats + 1;
    std::vector<std::pair<uint32_t, uint64_t>> busiest(lines.begin(), lines.end());
    const size_t named = std::min(kBusiestNamed, busiest.size());
    std::partial_sort(
        busiest.begin(), busiest.begin() + static_cast<std::ptrdiff_t>(named), busiest.end(),
        [](const auto& a, const auto& b) { return a.second != b.second ? a.second > b.second : a.first < b.first; });
    busiest.resize(named);
    return busiest;
}
