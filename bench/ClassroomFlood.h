#pragma once

// A flood of classroom requests at a steady rate, in a process of its own: from a
// program copy that has joined (and taken the teacher role when asked to), each
// of its datagrams sent in turn; or joins and exits, each pair from a fresh
// socket (a new port) on one of several addresses, as forged sources would send
// them. Answers are read and dropped as they come.

#include "ChildProcess.h"

#include <cstdint>
#include <netinet/in.h>
#include <string>
#include <vector>

namespace Bench {

class ClassroomFlood
{
public:
    // From a copy on ip: joins, takes the teacher role with the digest (none when
    // empty), then sends the messages in turn, perSecond datagrams a second for
    // the seconds.
    ClassroomFlood(const sockaddr_in& server, uint32_t ip, const std::string& teacherDigest,
                   const std::vector<std::vector<std::string>>& messages, int perSecond, double seconds);
    // Joins and exits from fresh sockets on addresses firstIp and the addresses
    // after it: perSecond datagrams a second (half of them joins).
    ClassroomFlood(const sockaddr_in& server, uint32_t firstIp, int addresses, int perSecond, double seconds);
    // From strangers (senders that never joined), one socket on each of the
    // addresses firstIp and after it: the messages in turn, each from the next
    // socket, perSecond datagrams a second in all.
    ClassroomFlood(const sockaddr_in& server, uint32_t firstIp, int addresses,
                   const std::vector<std::vector<std::string>>& messages, int perSecond, double seconds);

    // Waits until it has joined (and has the role): false when it could not.
    bool WaitReady();
    // Waits for its end: the datagrams the kernel took per second, -1 when the
    // process failed.
    double WaitRate();

private:
    double m_Seconds;
    ChildProcess m_Process;
};

} // namespace Bench
