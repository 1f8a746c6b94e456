/*
 * Turns client counts into the log's share, computed afresh on each call; setters compare it
 * before and after to decide on notifying.
 */
#include "Projects/ControlPanel/QVPanelMemoryBudget.h"

#include <algorithm>

void QVPanelMemoryBudget::SetClients(size_t clients, size_t characters)
{
    const double before = GetLogShare();
    m_Clients = clients;
    m_Characters = characters;
    Changed(before);
}

size_t QVPanelMemoryBudget::GetClientBytes() const
{
    return m_Clients * kBytesPerClient + m_Characters * kBytesPerClientCharacter;
}

double QVPanelMemoryBudget::GetLogShare() const
{
    const size_t clients = GetClientBytes();
    // Compared first because the unsigned subtraction would wrap.
    const double left = clients < m_DataBytes ? double(m_DataBytes - clients) : 0.0;
    // 150,000 clients with 37 characters each cost 274,650,000 bytes, leaving 71,380,080 of
    // 346,030,080: a share of about 0.45.
    return std::max(kLeastLogShare, std::min(1.0, left / double(kLogWindowBytes)));
}

void QVPanelMemoryBudget::SetDataBytes(size_t bytes)
{
    const double before = GetLogShare();
    m_DataBytes = bytes;
    Changed(before);
}

void QVPanelMemoryBudget::Changed(double shareBefore)
{
    if (GetLogShare() != shareBefore && m_Listener)
        m_Listener();
}
