#pragma once

// A flood of junk datagrams (random bytes, no message) from one allowed client,
// at a steady rate, in a process of its own.

#include "ChildProcess.h"

#include <netinet/in.h>

namespace Bench {

class JunkFlood
{
public:
    // Starts the flood: perSecond datagrams a second for the seconds, paced in
    // short slots and sent in batches.
    JunkFlood(const sockaddr_in& server, int perSecond, double seconds);

    // Waits for its end: the datagrams the kernel took per second, -1 when the
    // process failed.
    double WaitRate();

private:
    double m_Seconds;
    ChildProcess m_Process;
};

} // namespace Bench
