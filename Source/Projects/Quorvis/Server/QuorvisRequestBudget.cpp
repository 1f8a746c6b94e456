/*
 * Limits work per second with token buckets, one held by each client entry and one for each pool.
 * Admit tops up the buckets and says whether a request may go on; Charge takes the cost
 * afterwards, without a floor, so a debt carries over to later requests. Both must be given the
 * same entry and pool.
 */
#include "Projects/Quorvis/Server/QuorvisRequestBudget.h"

#include <algorithm>

namespace {
const uint64_t kMillisecondsPerSecond = 1000;
// Longer than any debt takes to repay; keeps the product within 64 bits.
const uint64_t kLongestRefillMs = 3600 * kMillisecondsPerSecond;

const long long kPoolUnits[QuorvisRequestBudget::kPoolCount] = {
    10 * QuorvisRequestBudget::kEntryUnitsPerSecond,       // TEACHERS
    15 * QuorvisRequestBudget::kEntryUnitsPerSecond,       // CLIENTS
    10000 * (1 + QuorvisRequestBudget::kUnitsPerDatagram), // STRANGERS
};
} // namespace

long long QuorvisRequestBudget::PoolUnitsPerSecond(Pool pool)
{
    return kPoolUnits[pool];
}

QuorvisRequestBudget::QuorvisRequestBudget()
{
    for (int pool = 0; pool < kPoolCount; ++pool)
        m_Pools[pool].units = kPoolUnits[pool];
}

void QuorvisRequestBudget::Refill(Allowance& bucket, long long perSecond, uint64_t nowMs)
{
    if (nowMs <= bucket.filledMs)
        return;
    const uint64_t elapsed = std::min<uint64_t>(nowMs - bucket.filledMs, kLongestRefillMs);
    // Cut to one second's worth, so idle time saves up nothing more: an entry at -50000 is back at
    // 50000 after 1000 ms.
    bucket.units = std::min(perSecond, bucket.units + perSecond * static_cast<long long>(elapsed) /
                                                          static_cast<long long>(kMillisecondsPerSecond));
    bucket.filledMs = nowMs;
}

QuorvisRequestBudget::Verdict QuorvisRequestBudget::Admit(Allowance* entry, Pool pool, uint64_t nowMs)
{
    if (entry)
    {
        Refill(*entry, kEntryUnitsPerSecond, nowMs);
        // A spent entry is turned away before its pool is refilled or read.
        if (entry->units <= 0)
            return SENDER_SPENT;
    }
    Refill(m_Pools[pool], kPoolUnits[pool], nowMs);
    return m_Pools[pool].units > 0 ? SPENT : POOL_SPENT;
}

void QuorvisRequestBudget::Charge(Allowance* entry, Pool pool, long long cost)
{
    if (entry)
        entry->units -= cost;
    m_Pools[pool].units -= cost;
}
