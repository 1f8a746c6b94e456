/*
 * Keeps client starts in order of arrival until they are released or fall due. Release only marks
 * an entry, and TakeDue removes it once it reaches the front, so m_Count covers just the
 * unreleased ones. Times passed to Hold must not go backwards, since TakeDue stops at the first
 * entry that is not yet due.
 */
#include "Projects/Quorvis/Server/QuorvisHeldStarts.h"

#include <algorithm>

void QuorvisHeldStarts::Hold(int clientId, int now)
{
    // Ids 5, 9, 7 end the binary search at 7, and so does a repeated id.
    if (!m_Order.empty() && clientId <= m_Order.back().clientId)
        m_IdsGrow = false;
    m_Order.push_back(Held{clientId, now, false});
    ++m_Count;
}

std::deque<QuorvisHeldStarts::Held>::iterator QuorvisHeldStarts::Find(int clientId)
{
    if (!m_IdsGrow)
        return std::find_if(m_Order.begin(), m_Order.end(),
                            [clientId](const Held& held) { return !held.released && held.clientId == clientId; });
    // Released entries keep their ids, so the order still holds for the search.
    const auto found = std::lower_bound(m_Order.begin(), m_Order.end(), clientId,
                                        [](const Held& held, int id) { return held.clientId < id; });
    return found != m_Order.end() && found->clientId == clientId && !found->released ? found : m_Order.end();
}

bool QuorvisHeldStarts::Release(int clientId, int& startedAt)
{
    const auto found = Find(clientId);
    if (found == m_Order.end())
        return false;
    startedAt = found->startedAt;
    found->released = true;
    --m_Count;
    return true;
}

void QuorvisHeldStarts::TakeDue(int now, std::vector<std::pair<int, int>>& due)
{
    due.clear();
    while (!m_Order.empty() && due.size() < kMostDueAtOnce && now - m_Order.front().startedAt >= kHoldSeconds)
    {
        const Held held = m_Order.front();
        m_Order.pop_front();
        // Released entries do not count towards the limit on due ones.
        if (held.released)
            continue;
        --m_Count;
        due.emplace_back(held.clientId, held.startedAt);
    }
    if (m_Order.empty())
    {
        // What a crowd took is given back; the next one may come in order again.
        std::deque<Held>().swap(m_Order);
        m_IdsGrow = true;
    }
}

void QuorvisHeldStarts::Clear()
{
    std::deque<Held>().swap(m_Order);
    m_Count = 0;
    m_IdsGrow = true;
}
