/*
 * Holds one entry for each sender, with that sender's deliveries in a deque, and the order of the
 * entries is the order of turns. A caller walks the ids from GetSenders, takes deliveries out
 * through Of, reports a start with Served, and calls DropEmpty at the end. Until then a sender
 * whose deliveries were all taken keeps its entry, and IsEmpty returns false.
 */
#include "Projects/Quorvis/Server/QuorvisRelayQueue.h"

#include <algorithm>

std::list<QuorvisRelayQueue::Sender>::iterator QuorvisRelayQueue::Find(int senderId)
{
    return std::find_if(m_Senders.begin(), m_Senders.end(), [senderId](const Sender& s) { return s.id == senderId; });
}

std::list<QuorvisRelayQueue::Sender>::const_iterator QuorvisRelayQueue::Find(int senderId) const
{
    return std::find_if(m_Senders.begin(), m_Senders.end(), [senderId](const Sender& s) { return s.id == senderId; });
}

std::list<QuorvisRelayQueue::Sender>::iterator QuorvisRelayQueue::FindOrAdd(int senderId)
{
    const auto sender = Find(senderId);
    // A sender new to the queue has had no turn lately: it comes first.
    return sender != m_Senders.end() ? sender : m_Senders.insert(m_Senders.begin(), Sender{senderId, Deliveries()});
}

void QuorvisRelayQueue::Add(std::unique_ptr<QuorvisRelayDelivery> delivery)
{
    const auto sender = FindOrAdd(delivery->GetSenderId());
    sender->deliveries.push_back(std::move(delivery));
}

void QuorvisRelayQueue::PutBack(std::unique_ptr<QuorvisRelayDelivery> delivery)
{
    const auto sender = FindOrAdd(delivery->GetSenderId());
    sender->deliveries.push_front(std::move(delivery));
}

size_t QuorvisRelayQueue::GetCount() const
{
    size_t count = 0;
    for (const Sender& sender : m_Senders)
        count += sender.deliveries.size();
    return count;
}

size_t QuorvisRelayQueue::GetCount(int senderId) const
{
    const auto sender = Find(senderId);
    return sender == m_Senders.end() ? 0 : sender->deliveries.size();
}

std::vector<int> QuorvisRelayQueue::GetSenders() const
{
    // The ids are copied, so Served may reorder the entries while the caller walks them.
    std::vector<int> ids;
    for (const Sender& sender : m_Senders)
        ids.push_back(sender.id);
    return ids;
}

QuorvisRelayQueue::Deliveries& QuorvisRelayQueue::Of(int senderId)
{
    const auto sender = Find(senderId);
    if (sender != m_Senders.end())
        return sender->deliveries;
    // m_None is shared by all unknown senders, so anything a caller left in it is cleared first.
    m_None.clear();
    return m_None;
}

void QuorvisRelayQueue::Served(int senderId)
{
    const auto sender = Find(senderId);
    // Senders 3, 5, 7 become 5, 7, 3 after Served(3). splice relinks the entry without moving its
    // deliveries, so a reference from Of stays valid.
    if (sender != m_Senders.end())
        m_Senders.splice(m_Senders.end(), m_Senders, sender);
}

void QuorvisRelayQueue::DropEmpty()
{
    // This destroys the entries, so references from Of to emptied senders end here.
    m_Senders.remove_if([](const Sender& s) { return s.deliveries.empty(); });
    m_None.clear();
}
