#pragma once

// The deliveries that wait for their turn, each sender's apart and in the order
// they came. The senders take turns: the relay looks at them in the order this
// keeps, and a sender whose delivery started goes last, so that one sender's many
// deliveries (to an address that takes one transfer at a time, say) never keep
// another sender's from their turn. A sender is the client whose files they are
// (its client id): each has a share of its own.

#include "Projects/Quorvis/Server/QuorvisRelayDelivery.h"

#include <cstddef>
#include <deque>
#include <list>
#include <memory>
#include <vector>

class QuorvisRelayQueue
{
public:
    using Deliveries = std::deque<std::unique_ptr<QuorvisRelayDelivery>>;

    // Behind the sender's others; a sender new to the queue comes first.
    void Add(std::unique_ptr<QuorvisRelayDelivery> delivery);
    // Before the sender's others: one that had started and must wait again.
    void PutBack(std::unique_ptr<QuorvisRelayDelivery> delivery);

    bool IsEmpty() const { return m_Senders.empty(); }
    // Deliveries waiting, of every sender or of one.
    size_t GetCount() const;
    size_t GetCount(int senderId) const;

    // The senders with deliveries waiting, in their turn, and a sender's deliveries
    // (which the caller may take from); empty when it has none.
    std::vector<int> GetSenders() const;
    Deliveries& Of(int senderId);
    // The sender's turn was taken: it goes last.
    void Served(int senderId);
    // Forgets the senders whose deliveries were all taken.
    void DropEmpty();

    // Every delivery, in no particular order (to end them all).
    template <typename Visit>
    void ForEach(Visit visit)
    {
        for (Sender& sender : m_Senders)
            for (std::unique_ptr<QuorvisRelayDelivery>& delivery : sender.deliveries)
                visit(*delivery);
    }
    void Clear() { m_Senders.clear(); }

private:
    struct Sender
    {
        int id;
        Deliveries deliveries;
    };
    std::list<Sender>::iterator Find(int senderId);
    std::list<Sender>::const_iterator Find(int senderId) const;
    std::list<Sender>::iterator FindOrAdd(int senderId);

    // In their turn; a few at most (those with files under way).
    std::list<Sender> m_Senders;
    Deliveries m_None;
};
