#pragma once

// What the classroom requests whose work grows with their size (ids to look up,
// records to list, notices to send) may cost the server's one thread in a
// second, charged to who spends it. Each client entry (an address and port) has
// an allowance of its own, and draws on a pool with the entries of its kind: the
// teachers', or the other clients'. A sender that is no client entry draws on the
// strangers' pool alone, which no client's request ever touches. So a crowd of
// strangers, or a process beside a client on its computer, never spends what a
// client gets, and clients without the role never spend what teachers get.
//
// A request is handled while its allowance and its pool hold something; its cost
// may then take them below nothing, so that a costly request (the list of a full
// server) still goes through and its sender waits for the next. A request beyond
// either is dropped unanswered before any of its work, so that a flood of them
// costs little more than reading it.
//
// Costs are in units of about one id read and looked up.

#include <cstdint>

class QuorvisRequestBudget
{
public:
    // A datagram sent costs about as much as fifty ids looked up.
    static constexpr long long kUnitsPerDatagram = 50;
    // One client entry: a teacher's request naming a room of students many times a
    // second, or the list of 100,000 clients once a second.
    static constexpr long long kEntryUnitsPerSecond = 100000;

    enum Pool
    {
        TEACHERS, // entries that hold the teacher role
        CLIENTS,  // the other entries
        STRANGERS // senders that are no client entry
    };
    static constexpr int kPoolCount = 3;
    // What each pool gives in a second: ten teachers at their entries' rate; fifteen
    // other clients at theirs; some ten thousand answers to strangers (a refusal of
    // the role, a count of no stopped requests). Together a small share of a core (a
    // unit takes some tens of nanoseconds).
    static long long PoolUnitsPerSecond(Pool pool);

    // An entry's own budget: full when made, refilled as time passes.
    struct Allowance
    {
        long long units = kEntryUnitsPerSecond;
        uint64_t filledMs = 0;
    };

    enum Verdict
    {
        SPENT,        // may go on: its allowance and its pool hold something
        SENDER_SPENT, // dropped: the entry's allowance is spent
        POOL_SPENT    // dropped: the pool is spent
    };

    QuorvisRequestBudget();
    // Whether a request of the entry (null for a stranger) may go on, before any of
    // its work. nowMs: the millisecond clock.
    Verdict Admit(Allowance* entry, Pool pool, uint64_t nowMs);
    // Takes the cost of a request that was admitted from the entry's allowance (null
    // for a stranger) and its pool.
    void Charge(Allowance* entry, Pool pool, long long cost);

private:
    // Adds what the time since the last fill brings, up to one second's worth.
    static void Refill(Allowance& bucket, long long perSecond, uint64_t nowMs);

    Allowance m_Pools[kPoolCount];
};
