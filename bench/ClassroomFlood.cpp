/*
 * Runs one of three senders in a child process, chosen by the constructor: a joined copy, join and
 * exit pairs, or strangers that never join. The three share one pacing loop, which cuts the run
 * into 10 ms slots and leaves the sending to a callback. The child writes to its channel in a
 * fixed order, first a bool for ready and then the totals; a copy that got no answer stops after
 * the bool. The parent reads in the same order, so WaitReady has to be called once before
 * WaitRate.
 */
#include "ClassroomFlood.h"

#include "BenchSockets.h"

#include "Protocol/QVMessageTags.h"
#include "TestSupport/RawUdpPeer.h"

#include <chrono>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace Bench {

namespace {
using Clock = std::chrono::steady_clock;
using Strings = std::vector<std::string>;

// The pace: a share of the second's datagrams in each slot.
const int kSlotMs = 10;
const size_t kBatch = 256;
// The answers to the join and the role request.
const int kAnswerWaitMs = 5000;
// Added to the flood's own length when the parent waits for the totals, and used again as the wait
// for the process to end.
const int kReportMarginMs = 10000;

// Crosses from the child to the parent, so it holds plain numbers and no pointers.
struct FloodResult
{
    long long sent;
    double seconds;
};

// Reads what comes until a datagram with the tag: its strings, empty when none
// came in time.
Strings AwaitTag(const UdpSocket& socket, const std::string& tag)
{
    std::vector<char> bytes(TestSupport::kRawPeerMaxDatagram);
    const Clock::time_point end = Clock::now() + std::chrono::milliseconds(kAnswerWaitMs);
    // The deadline covers the whole wait: datagrams with other tags are dropped and do not extend
    // it. Waiting in 10 ms pieces lets the loop look at the clock again when nothing arrives.
    while (Clock::now() < end)
    {
        if (!socket.WaitReadable(kSlotMs))
            continue;
        const ssize_t length = ::recv(socket.Fd(), bytes.data(), bytes.size(), 0);
        if (length <= 0)
            continue;
        const Strings strings = TestSupport::ReadMessage(std::string(bytes.data(), static_cast<size_t>(length)));
        if (!strings.empty() && strings[0] == tag)
            return strings;
    }
    return {};
}

// Sends perSecond datagrams a second for the seconds, each slot's share through send.
template <typename SendSome>
FloodResult Pace(int perSecond, double seconds, SendSome send)
{
    // The division rounds down: 20,000 a second gives 200 a slot, 250 gives 2, and less than 100
    // gives 0. Multiples of 100 keep the exact rate.
    const size_t perSlot = static_cast<size_t>(perSecond) * kSlotMs / 1000;
    FloodResult result = {0, 0};
    const Clock::time_point start = Clock::now();
    for (long slot = 0; Clock::now() - start < std::chrono::duration<double>(seconds); ++slot)
    {
        result.sent += static_cast<long long>(send(perSlot));
        // The wake-up times are counted from the start, so the time spent sending does not add up
        // to a drift. After a slot that took 25 ms, the wake-ups due at 10 and 20 ms are already
        // past and the next slots follow at once.
        std::this_thread::sleep_until(start + std::chrono::milliseconds((slot + 1) * kSlotMs));
    }
    // Measured after the last slot's sleep, so it can exceed the seconds asked for; the rate is
    // worked out from this time.
    result.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    return result;
}

void RunCopyFlood(const sockaddr_in& server, uint32_t ip, const std::string& digest,
                  const std::vector<Strings>& messages, int perSecond, double seconds, int channel)
{
    UdpSocket socket(ip);
    // A uid of its own: the copies of earlier floods may still be listed.
    socket.Send(server, TestSupport::PackMessage(
                            TestSupport::SessionStartMessage("bench-flood-" + std::to_string(::getpid()))));
    // The role request goes out only after the join was answered, and an empty digest skips it.
    bool ready = !AwaitTag(socket, QVTag::SessionReply).empty();
    if (ready && !digest.empty())
    {
        socket.Send(server, TestSupport::PackMessage({QVTag::TakeTeacherRole, digest}));
        ready = !AwaitTag(socket, QVTag::TeacherGranted).empty();
    }
    // Written on failure too, so that the parent learns of it without waiting out its limit.
    WriteValue(channel, ready);
    if (!ready)
        return;
    // Packed before the pacing starts, so that the slots spend their time on sending.
    std::vector<std::string> datagrams;
    for (const Strings& message : messages)
        datagrams.push_back(TestSupport::PackMessage(message));
    DatagramSender sender(server, datagrams, kBatch);
    const FloodResult result = Pace(perSecond, seconds, [&](size_t count) {
        const size_t sent = sender.Send(socket.Fd(), count);
        socket.Drain();
        return sent;
    });
    // Sent after the totals were taken, so it is not counted in them.
    socket.Send(server, TestSupport::PackMessage({QVTag::Exit}));
    WriteValue(channel, result);
}

void RunChurn(const sockaddr_in& server, uint32_t firstIp, int addresses, int perSecond, double seconds, int channel)
{
    const std::string join = TestSupport::PackMessage(TestSupport::SessionStartMessage("NOID"));
    const std::string exit = TestSupport::PackMessage({QVTag::Exit});
    // There is no answer to wait for here, but the parent still expects this value before the
    // totals.
    WriteValue(channel, true);
    // Kept across the slots, so the addresses go on in turn: with 3 of them the pairs use firstIp,
    // +1, +2, then firstIp again. The number of addresses must be above 0, as it is a divisor.
    uint32_t next = 0;
    WriteValue(channel, Pace(perSecond, seconds, [&](size_t count) {
                   size_t sent = 0;
                   // Sends whole pairs only: a share of 5 gives two pairs, 4 datagrams.
                   for (; sent + 2 <= count; sent += 2)
                   {
                       // A fresh socket: a port the server has not seen lately.
                       UdpSocket socket(firstIp + next++ % static_cast<uint32_t>(addresses));
                       // A pair counts only when both sends succeeded; a failure ends the slot,
                       // and the next slot goes on with a new socket.
                       if (!socket.Send(server, join) || !socket.Send(server, exit))
                           break;
                   }
                   return sent;
               }));
}
void RunStrangerFlood(const sockaddr_in& server, uint32_t firstIp, int addresses, const std::vector<Strings>& messages,
                      int perSecond, double seconds, int channel)
{
    std::vector<UdpSocket> sockets;
    for (int i = 0; i < addresses; ++i)
        sockets.emplace_back(firstIp + static_cast<uint32_t>(i));
    std::vector<std::string> datagrams;
    for (const Strings& message : messages)
        datagrams.push_back(TestSupport::PackMessage(message));
    WriteValue(channel, true);
    // Picks both the socket and the message. With 3 sockets and 2 messages the pairs run 0-0, 1-1,
    // 2-0, 0-1, 1-0, 2-1 and then repeat; with equal counts a socket keeps to one message. Neither
    // list may be empty.
    size_t next = 0;
    WriteValue(channel, Pace(perSecond, seconds, [&](size_t count) {
                   size_t sent = 0;
                   // A failed send leaves the loop before next moves on, so the next slot tries
                   // the same datagram from the same socket.
                   for (; sent < count; ++sent, ++next)
                   {
                       const UdpSocket& socket = sockets[next % sockets.size()];
                       if (!socket.Send(server, datagrams[next % datagrams.size()]))
                           break;
                       socket.Drain();
                   }
                   return sent;
               }));
}
} // namespace

// The lambda captures by value, so it has its own copies of the messages and the digest. The
// parent keeps the seconds to work out how long WaitRate may wait.
ClassroomFlood::ClassroomFlood(const sockaddr_in& server, uint32_t ip, const std::string& teacherDigest,
                               const std::vector<Strings>& messages, int perSecond, double seconds) :
    m_Seconds(seconds),
    m_Process([=](int channel) { RunCopyFlood(server, ip, teacherDigest, messages, perSecond, seconds, channel); })
{
}

ClassroomFlood::ClassroomFlood(const sockaddr_in& server, uint32_t firstIp, int addresses, int perSecond,
                               double seconds) :
    m_Seconds(seconds),
    m_Process([=](int channel) { RunChurn(server, firstIp, addresses, perSecond, seconds, channel); })
{
}

ClassroomFlood::ClassroomFlood(const sockaddr_in& server, uint32_t firstIp, int addresses,
                               const std::vector<Strings>& messages, int perSecond, double seconds) :
    m_Seconds(seconds),
    m_Process([=](int channel) { RunStrangerFlood(server, firstIp, addresses, messages, perSecond, seconds, channel); })
{
}

// The child may spend the full answer wait twice, on the join and on the role, hence 10 s. False
// covers both a missing value and a refusal.
bool ClassroomFlood::WaitReady()
{
    bool ready = false;
    return ReadValue(m_Process.Channel(), ready, 2 * kAnswerWaitMs) && ready;
}

// A flood of 10 s is waited for up to 20 s. A result without elapsed time also gives -1, which
// keeps the division below from a zero.
double ClassroomFlood::WaitRate()
{
    FloodResult result = {0, 0};
    if (!ReadValue(m_Process.Channel(), result, static_cast<int>(m_Seconds * 1000) + kReportMarginMs) ||
        result.seconds <= 0)
        return -1;
    m_Process.Wait(kReportMarginMs);
    return static_cast<double>(result.sent) / result.seconds;
}

} // namespace Bench
