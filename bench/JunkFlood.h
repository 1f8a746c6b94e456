#pragma once

// A flood of datagrams from one address at a steady rate, in a process of its
// own: junk (random bytes, no message) from an allowed client, or the datagrams given.

#include "ChildProcess.h"

#include <cstdint>
#include <netinet/in.h>
#include <string>
#include <vector>

namespace Bench {

class JunkFlood
{
public:
    // Starts the flood: perSecond datagrams a second for the seconds, paced in
    // short slots and sent in batches.
    JunkFlood(const sockaddr_in& server, int perSecond, double seconds);
    // The datagrams given, taken in turn, from the address ip (host order).
    JunkFlood(const sockaddr_in& server, const std::vector<std::string>& datagrams, uint32_t ip, int perSecond,
              double seconds);

    // Waits for its end: the datagrams the kernel took per second, -1 when the
    // process failed.
    double WaitRate();

private:
    double m_Seconds;
    ChildProcess m_Process;
};

} // namespace Bench
