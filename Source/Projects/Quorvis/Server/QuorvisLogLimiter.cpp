#include "Projects/Quorvis/Server/QuorvisLogLimiter.h"

bool QuorvisLogLimiter::Admit(Kind kind, const KNIPAddr& sender, const std::string& text, int level, int now)
{
    if (!m_WindowOpen)
    {
        m_WindowOpen = true;
        m_WindowStart = now;
    }
    const Key key(kind, sender.GetAddress());
    const auto found = m_Seen.find(key);
    if (found != m_Seen.end())
    {
        ++found->second.count;
        return false;
    }
    if (m_Seen.size() >= kMaxCountedSenders)
    {
        ++m_Uncounted;
        return false;
    }
    m_Seen.emplace(key, Repeat{text, sender, level, 0});
    return true;
}

std::vector<QuorvisLogLimiter::Repeat> QuorvisLogLimiter::TakeRepeats(int now, bool force, unsigned& uncounted)
{
    std::vector<Repeat> repeats;
    uncounted = 0;
    if (!m_WindowOpen || (!force && now - m_WindowStart < kWindowSeconds))
        return repeats;
    for (const auto& [key, repeat] : m_Seen)
        if (repeat.count > 0)
            repeats.push_back(repeat);
    uncounted = m_Uncounted;
    m_Seen.clear();
    m_Uncounted = 0;
    m_WindowOpen = false;
    return repeats;
}
