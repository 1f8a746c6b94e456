#pragma once

// PING load on the targets (the server and the raw loops): how many answers a
// second each gives, and how long one round trip takes.

#include <netinet/in.h>
#include <vector>

namespace Bench {

struct ThroughputRun
{
    double seconds = 0;
    long long sent = 0;
    // Answers that came within the run.
    long long answered = 0;
    // Sent and never answered, counted after a last wait for late answers.
    long long lost = 0;
    // The CPU the client itself used: near a whole second a second, it was the limit.
    double clientCpuSeconds = 0;
};

// Keeps a window of PINGs in flight to the target for the seconds, from a socket
// of its own, sending and reading in batches (sendmmsg/recvmmsg). A window that
// stays unanswered for a while is counted lost and sent again. Runs in a child
// process; blocks until it ended.
ThroughputRun MeasureThroughput(const sockaddr_in& target, double seconds);

struct LatencySamples
{
    // Round trips in microseconds.
    std::vector<double> microseconds;
    // PINGs with no answer within the wait.
    int lost = 0;
};

// One PING round trip to each target in turn, rounds times, each target from a
// socket of its own: the targets' samples alternate, so that a passing load on the
// machine touches them all alike. The samples in the targets' order.
std::vector<LatencySamples> SampleLatency(const std::vector<sockaddr_in>& targets, int rounds);

} // namespace Bench
