#include "Projects/Quorvis/Server/QuorvisHeldStarts.h"

void QuorvisHeldStarts::Hold(int clientId, int now)
{
    m_Order.emplace_back(clientId, now);
    m_Held[clientId] = now;
}

bool QuorvisHeldStarts::Release(int clientId, int& startedAt)
{
    const auto found = m_Held.find(clientId);
    if (found == m_Held.end())
        return false;
    startedAt = found->second;
    m_Held.erase(found);
    return true;
}

void QuorvisHeldStarts::TakeDue(int now, std::vector<std::pair<int, int>>& due)
{
    due.clear();
    while (!m_Order.empty() && now - m_Order.front().second >= kHoldSeconds)
    {
        const std::pair<int, int> held = m_Order.front();
        m_Order.pop_front();
        int startedAt = 0;
        // Released meanwhile, or held again since (a new entry cannot take an id).
        const auto found = m_Held.find(held.first);
        if (found == m_Held.end() || found->second != held.second || !Release(held.first, startedAt))
            continue;
        due.push_back(held);
    }
}

void QuorvisHeldStarts::Clear()
{
    m_Order.clear();
    m_Held.clear();
}
