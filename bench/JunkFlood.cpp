#include "JunkFlood.h"

#include "BenchSockets.h"

#include <algorithm>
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
const unsigned kJunkSeed = 7;
const int kReportMarginMs = 10000;

struct FloodResult
{
    long long sent;
    double seconds;
};

FloodResult RunFlood(const sockaddr_in& server, int perSecond, double seconds)
{
    UdpSocket socket(kLoopback);
    std::mt19937 random(kJunkSeed);
    std::vector<unsigned char> junk(kJunkBytes * kDistinctDatagrams);
    for (unsigned char& byte : junk)
        byte = static_cast<unsigned char>(random());
    sockaddr_in to = server;
    std::vector<iovec> vectors(kDistinctDatagrams);
    std::vector<mmsghdr> headers(kDistinctDatagrams);
    for (size_t i = 0; i < kDistinctDatagrams; ++i)
    {
        vectors[i] = {&junk[i * kJunkBytes], kJunkBytes};
        headers[i].msg_hdr.msg_iov = &vectors[i];
        headers[i].msg_hdr.msg_iovlen = 1;
        headers[i].msg_hdr.msg_name = &to;
        headers[i].msg_hdr.msg_namelen = sizeof(to);
    }

    const size_t perSlot = static_cast<size_t>(perSecond) * kSlotMs / 1000;
    FloodResult result = {0, 0};
    size_t next = 0;
    const Clock::time_point start = Clock::now();
    for (long slot = 0; Clock::now() - start < std::chrono::duration<double>(seconds); ++slot)
    {
        for (size_t left = perSlot; left > 0;)
        {
            const size_t chunk = std::min(left, kDistinctDatagrams - next);
            const int sent = ::sendmmsg(socket.Fd(), &headers[next], static_cast<unsigned>(chunk), 0);
            if (sent <= 0)
                break;
            result.sent += sent;
            left -= static_cast<size_t>(sent);
            next = (next + static_cast<size_t>(sent)) % kDistinctDatagrams;
        }
        std::this_thread::sleep_until(start + std::chrono::milliseconds((slot + 1) * kSlotMs));
    }
    result.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    return result;
}
} // namespace

JunkFlood::JunkFlood(const sockaddr_in& server, int perSecond, double seconds) :
    m_Seconds(seconds),
    m_Process([=](int channel) { WriteValue(channel, RunFlood(server, perSecond, seconds)); })
{
}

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
