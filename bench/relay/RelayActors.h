#pragma once

// The actors of the relay benchmark, each a process of its own on a loopback
// address of its own: a teacher that sends one file to a class through a relay,
// and students that each take it and compare it byte for byte with the frame the
// teacher sent (built by the test support, apart from the server's code). The
// same actors serve both relays: to the real server they speak as program copies
// do (datagrams, then the stream link when the server offers the file); to the
// plain relay they only connect, the teacher to send and the students to take.

#include "ChildProcess.h"

#include <cstdint>
#include <netinet/in.h>
#include <string>
#include <vector>

namespace Bench {

enum class RelayKind
{
    SERVER, // the real server: SendFiles, offers, the stream link
    PLAIN   // the plain relay: one connection each
};

// A moment of the machine's monotonic clock, the same in every process.
int64_t MonotonicNanoseconds();

// What a student got: when its frame's last byte came, how many bytes came, and
// whether they were the teacher's frame exactly.
struct StudentOutcome
{
    int64_t doneNs = 0;
    uint64_t bytes = 0;
    int whole = 0;
};

class RelayStudent
{
public:
    // Joins the server, or connects to the plain relay, from ip; frame: what the
    // teacher sends (shared with the process, never copied).
    RelayStudent(RelayKind kind, const sockaddr_in& relay, uint32_t ip, const std::string& frame);
    // Its client id once it joined the server, 0 once it connected to the plain
    // relay; -1 when it could not.
    int WaitReady(int milliseconds);
    // Waits for the frame: false when none came.
    bool WaitOutcome(StudentOutcome& outcome, int milliseconds);

private:
    ChildProcess m_Process;
};

class RelayTeacher
{
public:
    // Joins the server and takes the teacher role (the students' ids are given to
    // Go), or does nothing yet for the plain relay.
    RelayTeacher(RelayKind kind, const sockaddr_in& relay, uint32_t ip, const std::string& frame);
    bool WaitReady(int milliseconds);
    // Starts the sending: the server is asked to take the file for the students'
    // ids (none for the plain relay), then the frame goes over the connection.
    bool Go(const std::vector<int>& studentIds);
    // When it started, once it sent everything; false when it failed.
    bool WaitSent(int64_t& startNs, int milliseconds);

private:
    ChildProcess m_Process;
};

} // namespace Bench
