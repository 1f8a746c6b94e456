/*
 * Counts what the started transfers hold and decides from those counts whether another may start.
 * Gather comes first: it empties the lists and hands each started transfer to Take. A transfer
 * started after that must be passed to Take as well, or the next answers rest on old counts.
 * Blocker makes the decision for both MayStart and WhyWaiting, so the two agree.
 */
#include "Projects/Quorvis/Server/QuorvisRelayOccupancy.h"

#include "Projects/Quorvis/Server/QuorvisManagerLink.h"
#include "Projects/Quorvis/Server/QuorvisRelayDelivery.h"
#include "Projects/Quorvis/Server/QuorvisRelayTransfer.h"

#include <algorithm>

QuorvisRelayOccupancy::QuorvisRelayOccupancy(size_t maxOpen, size_t senderShare) :
    m_MaxOpen(maxOpen),
    m_SenderShare(senderShare)
{
}

void QuorvisRelayOccupancy::Gather(const std::vector<std::unique_ptr<QuorvisRelayTransfer>>& transfers)
{
    m_Awaited.clear();
    m_SenderOpen.clear();
    m_BusyTargets.clear();
    m_Open = 0;
    m_ManagerLink = false;
    for (const std::unique_ptr<QuorvisRelayTransfer>& transfer : transfers)
        if (transfer->IsStarted())
            Take(*transfer);
    // A copy, because later calls of Take add to m_Awaited but must not change what was gathered.
    // Sorting makes it independent of the order of the transfers; an address awaited by two
    // transfers stands in it twice.
    m_GatheredAwaited.assign(m_Awaited.begin(), m_Awaited.end());
    std::sort(m_GatheredAwaited.begin(), m_GatheredAwaited.end());
}

void QuorvisRelayOccupancy::Take(const QuorvisRelayTransfer& transfer)
{
    if (transfer.AwaitsConnection())
        m_Awaited.push_back(transfer.GetPeer().GetAddress());
    // A manager's link holds its address, noted above, but returns before the counts, so it uses
    // up neither an open place nor a sender's share.
    if (dynamic_cast<const QuorvisManagerLink*>(&transfer))
    {
        m_ManagerLink = true;
        return;
    }
    ++m_Open;
    const int senderId = transfer.GetSenderId();
    const auto share = std::find_if(m_SenderOpen.begin(), m_SenderOpen.end(),
                                    [senderId](const std::pair<int, size_t>& s) { return s.first == senderId; });
    // Transfers without a sender report the id 0 and are counted together under it.
    if (share == m_SenderOpen.end())
        m_SenderOpen.emplace_back(senderId, 1);
    else
        ++share->second;
    if (const QuorvisRelayDelivery* delivery = dynamic_cast<const QuorvisRelayDelivery*>(&transfer))
        m_BusyTargets.push_back(delivery->GetTargetId());
}

bool QuorvisRelayOccupancy::IsAwaitedFrom(uint32_t address) const
{
    return std::find(m_Awaited.begin(), m_Awaited.end(), address) != m_Awaited.end();
}

size_t QuorvisRelayOccupancy::SenderOpen(int senderId) const
{
    const auto share = std::find_if(m_SenderOpen.begin(), m_SenderOpen.end(),
                                    [senderId](const std::pair<int, size_t>& s) { return s.first == senderId; });
    return share == m_SenderOpen.end() ? 0 : share->second;
}

// The first obstacle found is the one WhyWaiting names, so the order of the checks matters. With a
// share of 2, a sender with two transfers open gets SENDER_SHARE for a third, but ALL_OPEN if the
// relay is full as well. TARGET_BUSY concerns deliveries alone; an upload passes that check.
QuorvisRelayOccupancy::Block QuorvisRelayOccupancy::Blocker(const QuorvisRelayTransfer& transfer) const
{
    if (IsAwaitedFrom(transfer.GetPeer().GetAddress()))
        return ADDRESS_AWAITED;
    // A request to be refused opens no link: only its address must be free.
    if (const QuorvisManagerLink* link = dynamic_cast<const QuorvisManagerLink*>(&transfer))
        return m_ManagerLink && link->GetRefusal().message.empty() ? MANAGER_LINK_OPEN : NONE;
    if (IsFull())
        return ALL_OPEN;
    if (HoldsShare(transfer.GetSenderId()))
        return SENDER_SHARE;
    const QuorvisRelayDelivery* delivery = dynamic_cast<const QuorvisRelayDelivery*>(&transfer);
    if (delivery &&
        std::find(m_BusyTargets.begin(), m_BusyTargets.end(), delivery->GetTargetId()) != m_BusyTargets.end())
        return TARGET_BUSY;
    return NONE;
}

std::string QuorvisRelayOccupancy::WhyWaiting(const QuorvisRelayTransfer& transfer) const
{
    switch (Blocker(transfer))
    {
        case ADDRESS_AWAITED: return "another transfer awaits a connection from this address";
        case MANAGER_LINK_OPEN: return "another manager's link is open";
        case ALL_OPEN: return std::to_string(m_MaxOpen) + " transfers are open";
        case SENDER_SHARE: return "the sender holds " + std::to_string(m_SenderShare) + " transfers";
        case TARGET_BUSY: return "the client takes another delivery";
        case NONE: break;
    }
    return std::string();
}
