#include "Projects/Quorvis/Server/QuorvisRequestBudget.h"

#include <algorithm>

namespace {
const uint64_t kMillisecondsPerSecond = 1000;
// Longer than any debt takes to repay; keeps the product within 64 bits.
const uint64_t kLongestRefillMs = 3600 * kMillisecondsPerSecond;
} // namespace

QuorvisRequestBudget::QuorvisRequestBudget() : m_All{kUnitsPerSecond, 0} {}

void QuorvisRequestBudget::Refill(Bucket& bucket, long long perSecond, uint64_t nowMs)
{
    if (nowMs <= bucket.filledMs)
        return;
    const uint64_t elapsed = std::min<uint64_t>(nowMs - bucket.filledMs, kLongestRefillMs);
    bucket.units = std::min(perSecond, bucket.units + perSecond * static_cast<long long>(elapsed) /
                                                           static_cast<long long>(kMillisecondsPerSecond));
    bucket.filledMs = nowMs;
}

void QuorvisRequestBudget::ForgetIdle(uint64_t nowMs)
{
    if (m_ForgotMs != 0 && nowMs - m_ForgotMs < kMillisecondsPerSecond)
        return;
    m_ForgotMs = nowMs;
    for (auto sender = m_Senders.begin(); sender != m_Senders.end();)
    {
        Refill(sender->second, kSenderUnitsPerSecond, nowMs);
        sender = sender->second.units >= kSenderUnitsPerSecond ? m_Senders.erase(sender) : std::next(sender);
    }
}

QuorvisRequestBudget::Verdict QuorvisRequestBudget::Spend(uint32_t address, long long cost, uint64_t nowMs)
{
    Refill(m_All, kUnitsPerSecond, nowMs);
    if (m_All.units <= 0)
        return ALL_SPENT;
    auto found = m_Senders.find(address);
    if (found == m_Senders.end())
    {
        if (m_Senders.size() >= kMaxSenders)
            ForgetIdle(nowMs);
        if (m_Senders.size() < kMaxSenders)
            found = m_Senders.emplace(address, Bucket{kSenderUnitsPerSecond, nowMs}).first;
    }
    if (found != m_Senders.end())
    {
        Refill(found->second, kSenderUnitsPerSecond, nowMs);
        if (found->second.units <= 0)
            return SENDER_SPENT;
        found->second.units -= cost;
    }
    m_All.units -= cost;
    return SPENT;
}
