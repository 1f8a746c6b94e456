#pragma once

// What the relay's started transfers take, gathered each time the relay looks
// for transfers whose turn has come: the addresses a connection is awaited from,
// the transfers open (a manager's link not counted), each sender's share of them,
// the targets that take a delivery, and whether a manager's link is open. Its
// lists keep their room from one gathering to the next: the run loop gathers
// often, and an allocation each time would cost under a flood.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class QuorvisRelayTransfer;

class QuorvisRelayOccupancy
{
public:
    // maxOpen: the transfers open at once; senderShare: one sender's share of them.
    QuorvisRelayOccupancy(size_t maxOpen, size_t senderShare);

    // Forgets what was gathered, then takes every started transfer.
    void Gather(const std::vector<std::unique_ptr<QuorvisRelayTransfer>>& transfers);
    // Counts a transfer that has just started.
    void Take(const QuorvisRelayTransfer& transfer);

    bool IsAwaitedFrom(uint32_t address) const;
    bool IsFull() const { return m_Open >= m_MaxOpen; }
    // Why the transfer cannot start now; empty when it can.
    std::string WhyWaiting(const QuorvisRelayTransfer& transfer) const;

private:
    size_t SenderOpen(int senderId) const;

    size_t m_MaxOpen;
    size_t m_SenderShare;
    std::vector<uint32_t> m_Awaited;
    std::vector<std::pair<int, size_t>> m_SenderOpen;
    std::vector<int> m_BusyTargets;
    size_t m_Open = 0;
    bool m_ManagerLink = false;
};
