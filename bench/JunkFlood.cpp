/*
 * Sends a list of datagrams in 10 ms slots from a child process and gives back the rate reached.
 * Without a list it makes 1,024 pseudo-random ones. The child writes a single result when it ends,
 * so there is no ready step, and WaitRate reads that result once.
 */
#include "JunkFlood.h"

#include "BenchSockets.h"

#include <chrono>
#include <random>
#include <thread>
#include <vector>

namespace Bench {

namespace {
using Clock = std::chrono::steady_clock;

const size_t kJunkBytes = 64;
// Distinct junk datagrams, sent in turn.
const size_t kDistinctDatagrams = 1024;
const int kSlotMs = 10;
// A fixed seed gives the same junk in each run, so runs can be compared.
const unsigned kJunkSeed = 7;
const int kReportMarginMs = 10000;

struct FloodResult
{
    long long sent;
    double seconds;
};

std::vector<std::string> Junk()
{
    std::mt19937 random(kJunkSeed);
    std::vector<std::string> junk(kDistinctDatagrams, std::string(kJunkBytes, '\0'));
    for (std::string& datagram : junk)
        for (char& byte : datagram)
            byte = static_cast<char>(random());
    return junk;
}

FloodResult RunFlood(const sockaddr_in& server, const std::vector<std::string>& datagrams, uint32_t ip, int perSecond,
                     double seconds)
{
    UdpSocket socket(ip);
    DatagramSender sender(server, datagrams, kDistinctDatagrams);

    // Rounded down: 50,000 a second gives 500 a slot, and less than 100 gives 0.
    const size_t perSlot = static_cast<size_t>(perSecond) * kSlotMs / 1000;
    FloodResult result = {0, 0};
    const Clock::time_point start = Clock::now();
    for (long slot = 0; Clock::now() - start < std::chrono::duration<double>(seconds); ++slot)
    {
        // Counts what the sender reports as sent, which may be less than the slot's share.
        result.sent += static_cast<long long>(sender.Send(socket.Fd(), perSlot));
        // Answers are not waited for: they are dropped as they come.
        socket.Drain();
        // Sleeps to a time counted from the start, so a late slot is made up for by the next ones.
        std::this_thread::sleep_until(start + std::chrono::milliseconds((slot + 1) * kSlotMs));
    }
    result.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    return result;
}
} // namespace

JunkFlood::JunkFlood(const sockaddr_in& server, int perSecond, double seconds) :
    JunkFlood(server, Junk(), kLoopback, perSecond, seconds)
{
}

// The datagrams are captured by value, so the child does not depend on the caller's list.
JunkFlood::JunkFlood(const sockaddr_in& server, const std::vector<std::string>& datagrams, uint32_t ip, int perSecond,
                     double seconds) :
    m_Seconds(seconds),
    m_Process([=](int channel) { WriteValue(channel, RunFlood(server, datagrams, ip, perSecond, seconds)); })
{
}

// Waits for the flood's length plus 10 s, then divides by the measured time, not the one asked
// for.
double JunkFlood::WaitRate()
{
    FloodResult result = {0, 0};
    if (!ReadValue(m_Process.Channel(), result, static_cast<int>(m_Seconds * 1000) + kReportMarginMs) ||
        result.seconds <= 0)
        return -1;
    m_Process.Wait(kReportMarginMs);
    return static_cast<double>(result.sent) / result.seconds;
}

} // namespace Bench
