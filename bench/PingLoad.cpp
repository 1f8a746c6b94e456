#include "PingLoad.h"

#include "BenchSockets.h"
#include "ChildProcess.h"
#include "ProcStats.h"

#include "Protocol/QVMessageTags.h"
#include "TestSupport/RawUdpPeer.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <unistd.h>

namespace Bench {

namespace {
using Clock = std::chrono::steady_clock;

// PINGs in flight: enough to keep a batching target busy, few enough that no
// receive buffer along the way overflows.
const size_t kWindow = 256;
// A window with no answer for this long is counted lost.
const int kLostAfterMs = 20;
// Answers still welcome after the run, before the rest counts as lost.
const int kLateAnswerWaitMs = 200;
// The client's own receive buffer: room for several windows.
const int kClientReceiveBufferBytes = 4 * 1024 * 1024;
const size_t kAnswerBytes = 512;
// A latency sample waits this long for its answer.
const int kLatencyWaitMs = 1000;
// The child reports within its run time and this margin.
const int kReportMarginMs = 10000;

double SecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

const std::string& PingBytes()
{
    static const std::string bytes = TestSupport::PackMessage({QVTag::Ping});
    return bytes;
}

// The child's side: the measurement itself.
ThroughputRun RunThroughput(const sockaddr_in& target, double seconds)
{
    UdpSocket socket(kLoopback);
    socket.SetReceiveBuffer(kClientReceiveBufferBytes, true);
    DatagramSender sender(target, {PingBytes()}, kWindow);
    ReceiveBatch answers(kWindow, kAnswerBytes);
    const double cpuBefore = CpuSeconds(::getpid());

    ThroughputRun run;
    long long writtenOff = 0;
    const Clock::time_point start = Clock::now();
    while (SecondsSince(start) < seconds)
    {
        const long long inFlight = std::max(0LL, run.sent - run.answered - writtenOff);
        if (inFlight < static_cast<long long>(kWindow))
            run.sent += static_cast<long long>(sender.Send(socket.Fd(), kWindow - static_cast<size_t>(inFlight)));
        if (!socket.WaitReadable(kLostAfterMs))
        {
            writtenOff = run.sent - run.answered;
            continue;
        }
        run.answered += static_cast<long long>(answers.Receive(socket.Fd()));
    }
    run.seconds = SecondsSince(start);
    long long late = 0;
    while (socket.WaitReadable(kLateAnswerWaitMs))
        late += static_cast<long long>(answers.Receive(socket.Fd()));
    run.lost = std::max(0LL, run.sent - run.answered - late);
    run.clientCpuSeconds = CpuSeconds(::getpid()) - cpuBefore;
    return run;
}
} // namespace

ThroughputRun MeasureThroughput(const sockaddr_in& target, double seconds)
{
    ChildProcess client([&](int channel) { WriteValue(channel, RunThroughput(target, seconds)); });
    ThroughputRun run;
    if (!ReadValue(client.Channel(), run, static_cast<int>(seconds * 1000) + kReportMarginMs))
        throw std::runtime_error("the throughput client gave no result");
    client.Wait(kReportMarginMs);
    return run;
}

std::vector<LatencySamples> SampleLatency(const std::vector<sockaddr_in>& targets, int rounds)
{
    std::vector<std::unique_ptr<UdpSocket>> sockets;
    for (size_t i = 0; i < targets.size(); ++i)
        sockets.push_back(std::make_unique<UdpSocket>(kLoopback));
    std::vector<LatencySamples> samples(targets.size());
    for (int round = 0; round < rounds; ++round)
    {
        for (size_t i = 0; i < targets.size(); ++i)
        {
            // An answer that came after its wait ran out must not end the next sample.
            sockets[i]->Drain();
            const Clock::time_point start = Clock::now();
            sockets[i]->Send(targets[i], PingBytes());
            if (sockets[i]->WaitReadable(kLatencyWaitMs) && sockets[i]->Drain() > 0)
                samples[i].microseconds.push_back(SecondsSince(start) * 1e6);
            else
                ++samples[i].lost;
        }
    }
    return samples;
}

} // namespace Bench
