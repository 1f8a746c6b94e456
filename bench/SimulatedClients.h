#pragma once

// Simulated program copies for the held-clients runs, in processes of their own
// (a share of the clients each, within the descriptor limit): one socket each, bound on 127.0.0.2 and up at ports above the system's
// ephemeral range (so that no other program on the machine picks one of them).
// They join, then answer every poll as the real client does, within a few
// milliseconds: a process reads its sockets in turns rather than being woken by
// each datagram, whose cost loopback would bill to the server.

#include "ChildProcess.h"

#include <cstdint>
#include <memory>
#include <netinet/in.h>
#include <vector>

namespace Bench {

// The address of the simulated client with that index, and back (-1 for an
// address no simulated client has).
sockaddr_in SimulatedClientAddress(int index);
int SimulatedClientIndex(uint32_t ip, uint16_t port);
// Throws when the system's ephemeral ports reach the clients' ports.
void CheckClientPortsFree();

// A whole school switching on at once rather than one burst: session starts paced to
// this rate, the join over after this long.
constexpr int kSchoolStartsPerSecond = 10000;
constexpr double kSchoolJoinSeconds = 60;

struct ClientsPlan
{
    sockaddr_in server = {};
    int count = 0;
    // Session starts, first ones and repeats together, are paced to this rate; 0
    // sends every first one at once.
    int startsPerSecond = 0;
    // A start with no answer is sent again after the wait a program copy gives it.
    bool repeatStarts = true;
    // The join ends when all joined or after this long; later no start is repeated.
    double joinSeconds = 0;
};

// The plan of a whole school switching on at once.
ClientsPlan SchoolJoinPlan(const sockaddr_in& server, int count);

struct JoinReport
{
    int joined = 0;
    double seconds = 0;
};

// The clients' own view.
struct ClientsReport
{
    long long pollsAnswered = 0;
    // Clients the server admitted (a session reply, or a refusal of a repeated start
    // as a duplicate of the one it holds).
    std::vector<bool> joined;
    // Clients that received a closing notice.
    std::vector<bool> closed;
    double cpuSeconds = 0;
};

class SimulatedClients
{
public:
    // Forks the clients' processes, at most clientsPerProcess clients each (each
    // holds a descriptor per client); each binds its sockets, then starts joining
    // at its share of the rate.
    SimulatedClients(const ClientsPlan& plan, int clientsPerProcess);

    int Processes() const { return static_cast<int>(m_Shares.size()); }
    // The CPU seconds the processes used so far.
    double CpuSeconds() const;
    // Waits for the end of the join: false when a process failed.
    bool WaitJoined(JoinReport& report);
    // The clients' view now: false when a process failed.
    bool Report(ClientsReport& report);

private:
    struct Share
    {
        int first;
        int count;
        std::unique_ptr<ChildProcess> process;
    };

    double m_JoinSeconds;
    std::vector<Share> m_Shares;
};

} // namespace Bench
