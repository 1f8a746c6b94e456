#pragma once

// The word that ends a client's requests from another thread: once raised, every
// wait made through the signal wakes at once and stays awake, so that a request
// running when it was raised, and every one started later, ends without waiting
// out its time-out. Raising is safe from any thread at any time; the waits wake
// because they poll the signal's event beside their socket.

#include "Utils/Network/StreamWaiter.h"
#include "Utils/NonCopyable.h"
#include "Utils/OwnedDescriptor.h"

#include <atomic>
#include <cstdint>

class QVAbortSignal : public NonCopyable
{
public:
    enum Wait
    {
        WAIT_READY,     // the descriptor is ready (an error or hang-up counts)
        WAIT_TIMED_OUT, // the deadline passed first
        WAIT_ABORTED,   // the signal was raised (also before the wait began)
    };

    QVAbortSignal();

    // For good: nothing lowers it again.
    void Raise();
    bool IsRaised() const { return m_Raised.load(std::memory_order_acquire); }

    // Waits until the descriptor is ready for the poll events, the millisecond
    // clock (GetMillisecondClock) reaches deadlineMs, or the signal is raised.
    Wait WaitReady(int descriptor, short events, uint64_t deadlineMs) const;
    // The same wait for the framed stream transfer: ready or not.
    StreamWaiter& GetStreamWaiter() { return m_StreamWaiter; }

private:
    class SignalWaiter : public StreamWaiter
    {
    public:
        explicit SignalWaiter(const QVAbortSignal& signal) : m_Signal(signal) {}
        bool WaitReady(int descriptor, short events, uint64_t deadlineMs) override
        {
            return m_Signal.WaitReady(descriptor, events, deadlineMs) == WAIT_READY;
        }

    private:
        const QVAbortSignal& m_Signal;
    };

    std::atomic<bool> m_Raised{false};
    // An eventfd, readable once raised (never read back down).
    OwnedDescriptor m_Event;
    SignalWaiter m_StreamWaiter{*this};
};
