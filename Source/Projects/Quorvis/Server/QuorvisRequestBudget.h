#pragma once

// What the classroom requests whose work grows with their size (ids to look up,
// records to list, notices to send) may cost the server's one thread in a
// second: each sender (an IPv4 address, whatever its ports) has a budget, and
// all senders together have one. A request is handled while both hold
// something; its cost may take them below nothing, so that a costly request
// (the list of a full server) still goes through and its sender waits for the
// next. A request beyond either is dropped unanswered before any of its work,
// so that a flood of them costs little more than reading it.
//
// Costs are in units of about one id read and looked up.

#include <cstddef>
#include <cstdint>
#include <unordered_map>

class QuorvisRequestBudget
{
public:
    // A datagram sent costs about as much as fifty ids looked up.
    static constexpr long long kUnitsPerDatagram = 50;
    // One sender: a teacher's request naming a room of students many times a
    // second, or the list of 100,000 clients once a second.
    static constexpr long long kSenderUnitsPerSecond = 100000;
    // All senders: a small share of a core (a unit takes some tens of nanoseconds).
    static constexpr long long kUnitsPerSecond = 3000000;
    // Senders with a budget of their own; further ones share the budget of all.
    static constexpr size_t kMaxSenders = 4096;

    enum Verdict
    {
        SPENT,        // handled: both budgets had something left
        SENDER_SPENT, // dropped: the sender's budget is spent
        ALL_SPENT     // dropped: the budget of all senders is spent
    };

    QuorvisRequestBudget();
    // Takes the cost from the sender's budget and that of all senders, when both
    // have something left. nowMs: the millisecond clock.
    Verdict Spend(uint32_t address, long long cost, uint64_t nowMs);

private:
    struct Bucket
    {
        long long units;
        uint64_t filledMs;
    };
    // Adds what the time since the last fill brings, up to one second's worth.
    static void Refill(Bucket& bucket, long long perSecond, uint64_t nowMs);
    // Forgets the senders whose budget is whole again, at most once a second.
    void ForgetIdle(uint64_t nowMs);

    Bucket m_All;
    std::unordered_map<uint32_t, Bucket> m_Senders;
    uint64_t m_ForgotMs = 0;
};
