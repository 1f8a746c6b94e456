#pragma once

// A real teacher under floods it did not send: a copy that reads as the
// protocol's copies do (TestSupport::StrictCopy) and a student of its, each on a
// loopback address of its own, in a process of their own, ask a round of the
// teacher's requests again and again while strangers on many addresses, or
// another port of the teacher's own address, flood the server with the costliest
// classroom requests. The figures: how many of the teacher's lists, notices,
// file requests and sends of files were answered.

#include "ChildProcess.h"

#include <cstdint>
#include <netinet/in.h>
#include <string>

namespace Bench {

struct TeacherFigures
{
    // Rounds begun while the flood lasted; of them, the requests answered.
    int rounds = 0;
    int lists = 0;
    int notices = 0;
    int fileRequests = 0;
    int sends = 0;
};

class TeacherRounds
{
public:
    // Joins the teacher on teacherIp (it takes the role with the digest) and the
    // student on studentIp, then begins a round every intervalMs, rounds times: a
    // list of the students, a notice to the student (answered once it arrives),
    // a request for its files and a send of a file to it. Only rounds begun
    // within the seconds after WaitReady count.
    TeacherRounds(const sockaddr_in& server, uint32_t teacherIp, uint32_t studentIp, const std::string& digest,
                  int rounds, int intervalMs, double seconds);

    // Waits until both have joined and the teacher has the role; false when not.
    bool WaitReady();
    // Tells it to begin its rounds.
    bool Begin();
    // Waits for its end: false when the process failed.
    bool Wait(TeacherFigures& figures);

private:
    int m_Rounds;
    int m_IntervalMs;
    ChildProcess m_Process;
};

// The teacher under each flood, on a server of its own: the figures printed.
void MeasureTeacherUnderFloods(const std::string& binary);

} // namespace Bench
