#pragma once

// How a stream waits for its socket within a deadline. The stream's own default
// waits on the socket alone; an owner with other work to do meanwhile (the
// server keeps answering on its datagram socket) supplies its own.

#include <cstdint>

class StreamWaiter
{
public:
    virtual ~StreamWaiter() = default;

    // Waits until the descriptor is ready for the poll events (POLLIN or POLLOUT;
    // an error or a hang-up counts as ready) or the millisecond clock
    // (GetMillisecondClock) reaches deadlineMs. True when it is ready; false when
    // the time is up or the waiter gives up for a reason of its own.
    virtual bool WaitReady(int descriptor, short events, uint64_t deadlineMs) = 0;
};
