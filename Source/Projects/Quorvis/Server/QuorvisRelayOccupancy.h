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
    // Whether the sender holds its share of the transfers open.
    bool HoldsShare(int senderId) const { return SenderOpen(senderId) >= m_SenderShare; }
    // Whether the transfer may start now: the relay asks this of every delivery
    // that waits, and only needs the why of a refused request.
    bool MayStart(const QuorvisRelayTransfer& transfer) const { return Blocker(transfer) == NONE; }
    // Why the transfer cannot start now; empty when it can.
    std::string WhyWaiting(const QuorvisRelayTransfer& transfer) const;
    // The addresses a connection was awaited from when gathered, in order: they
    // change as transfers start, take their connections and end.
    const std::vector<uint32_t>& GetAwaited() const { return m_GatheredAwaited; }

private:
    enum Block
    {
        NONE,
        ADDRESS_AWAITED,
        MANAGER_LINK_OPEN,
        ALL_OPEN,
        SENDER_SHARE,
        TARGET_BUSY
    };
    Block Blocker(const QuorvisRelayTransfer& transfer) const;
    size_t SenderOpen(int senderId) const;

    size_t m_MaxOpen;
    size_t m_SenderShare;
    std::vector<uint32_t> m_Awaited;
    std::vector<uint32_t> m_GatheredAwaited;
    std::vector<std::pair<int, size_t>> m_SenderOpen;
    std::vector<int> m_BusyTargets;
    size_t m_Open = 0;
    bool m_ManagerLink = false;
};
