#include "Protocol/QVAbortSignal.h"

#include "Utils/TimeServices.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

QVAbortSignal::QVAbortSignal() : m_Event(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
{
}

void QVAbortSignal::Raise()
{
    m_Raised.store(true, std::memory_order_release);
    if (m_Event.IsOpen())
    {
        const uint64_t one = 1;
        // A counter already at its top is readable anyway: the result does not matter.
        [[maybe_unused]] const ssize_t written = ::write(m_Event.Get(), &one, sizeof(one));
    }
}

QVAbortSignal::Wait QVAbortSignal::WaitReady(int descriptor, short events, uint64_t deadlineMs) const
{
    pollfd entries[2] = {{descriptor, events, 0}, {m_Event.Get(), POLLIN, 0}};
    // Without its event (the system refused one) the signal is still looked at
    // between slices of this length.
    constexpr uint64_t kSliceWithoutEventMs = 20;
    const nfds_t count = m_Event.IsOpen() ? 2 : 1;
    for (;;)
    {
        if (IsRaised())
            return WAIT_ABORTED;
        const uint64_t now = GetMillisecondClock();
        if (now >= deadlineMs)
            return WAIT_TIMED_OUT;
        uint64_t waitMs = deadlineMs - now;
        if (count == 1)
            waitMs = std::min(waitMs, kSliceWithoutEventMs);
        const int ready = ::poll(entries, count, static_cast<int>(std::min<uint64_t>(waitMs, INT_MAX)));
        if (ready < 0 && errno != EINTR)
            return WAIT_READY; // the read that follows says what is wrong
        if (ready > 0 && entries[1].revents != 0)
            return WAIT_ABORTED;
        if (ready > 0 && entries[0].revents != 0)
            return WAIT_READY;
    }
}
