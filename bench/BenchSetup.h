#pragma once

// What every benchmark program of the network side does first, once its options are
// read (BenchOptions.h): the descriptor limit raised for the simulated clients, and a
// line about the machine the figures come from.

#include "TestSupport/QuorvisServerRunner.h"

#include <netinet/in.h>
#include <string>

namespace Bench {

// Raises the descriptor limit to the hard one: how many simulated clients one process
// may hold (at most 10,000). Throws when the limit is too low to hold any.
int ClientsPerProcess();

// The date, the cores and the load average at start, as notes of the report.
void PrintMachine();

// The real server with the benchmarks' settings, started on a free port of 127.0.0.1:
// every loopback address may be a client, the manager sits on 127.0.0.1. Throws when
// it does not start; stopped on destruction.
class ServerUnderTest
{
public:
    // teacherDigest: the stored teacher password's digest; empty leaves the teacher
    // role refused to everyone.
    ServerUnderTest(const std::string& binary, int clientTimeoutSeconds, const std::string& teacherDigest = {});
    ~ServerUnderTest() { m_Runner.Stop(); }

    pid_t Pid() const { return m_Runner.Pid(); }
    // Sends SIGTERM and waits for the server to end: the seconds it took, -1 when
    // it did not end within the runner's bound.
    double SecondsToStop();
    uint16_t Port() const { return m_Runner.Port(); }
    sockaddr_in Address() const;

private:
    TestSupport::QuorvisServerRunner m_Runner;
};

} // namespace Bench
