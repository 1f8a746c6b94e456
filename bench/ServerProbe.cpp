/*
 * Measures how promptly two addresses answer pings while, if asked, a status request runs beside
 * them. The public calls differ only in the deadline, request time and stopping rule they hand to
 * Pump, a single-threaded poll loop that sends, waits and collects. Ping figures go straight into
 * the caller's Watch and the reply into its StatusReply. The start time and drop count of the
 * latest request stay in the probe, so a reply begun in Run can be completed by FinishStatus.
 */
#include "ServerProbe.h"

#include "SimulatedClients.h"

#include "Protocol/QVMessageTags.h"
#include "TestSupport/RawUdpPeer.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <poll.h>

namespace Bench {

namespace {
// The manager's socket takes a whole status reply of the largest client count
// even when this process falls behind (each datagram costs the kernel about 1 kB).
const int kManagerReceiveBufferBytes = 128 * 1024 * 1024;
const size_t kBatch = 256;
const size_t kDatagramBytes = 4096;
// Status fields by position: the header's client count, a record's address.
const size_t kHeaderCountField = 3;
const size_t kRecordAddressField = 3;

std::chrono::steady_clock::duration Duration(double seconds)
{
    // The cast is needed because fractional seconds don't convert implicitly to whole clock ticks;
    // anything below a tick is cut off.
    return std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(seconds));
}

double Milliseconds(std::chrono::steady_clock::duration duration)
{
    return std::chrono::duration<double, std::milli>(duration).count();
}

// "a.b.c.d(port)" to the simulated client's index; -1 for another address.
int ClientOfAddressText(const std::string& text)
{
    unsigned a = 0, b = 0, c = 0, d = 0, port = 0;
    if (std::sscanf(text.c_str(), "%u.%u.%u.%u(%u)", &a, &b, &c, &d, &port) != 5)
        return -1;
    return SimulatedClientIndex((a << 24) | (b << 16) | (c << 8) | d, static_cast<uint16_t>(port));
}
} // namespace

// Keeps a reference to the caller's figures, which must outlive it. The gap clock starts here, so
// a target that stays silent is charged from the beginning of the watch.
ServerProbe::Pinged::Pinged(const sockaddr_in& address, ProbeFigures& out) :
    to(address),
    socket(kLoopback),
    figures(out),
    lastAnswer(Clock::now())
{
}

ServerProbe::ServerProbe(const sockaddr_in& server, const sockaddr_in& control) :
    m_Server(server),
    m_Control(control),
    m_Manager(kLoopback),
    m_Answers(kBatch, kDatagramBytes),
    m_StatusDatagrams(kBatch, kDatagramBytes)
{
    m_Manager.SetReceiveBuffer(kManagerReceiveBufferBytes, true);
}

Watch ServerProbe::Run(double seconds, StatusReply* status, double statusAfterSeconds)
{
    Watch watch;
    const Clock::time_point now = Clock::now();
    Pump(now + Duration(seconds), status, now + Duration(statusAfterSeconds), false, watch);
    return watch;
}

Watch ServerProbe::RunWhile(const std::function<bool()>& going, double seconds)
{
    Watch watch;
    const Clock::time_point now = Clock::now();
    // No status is passed, so the request time is unused. The condition is tested once per loop
    // turn, so stopping can lag by one wait.
    Pump(now + Duration(seconds), nullptr, now, false, watch, going);
    return watch;
}

StatusReply ServerProbe::AskStatus(double timeoutSeconds, Watch& watch)
{
    StatusReply status;
    const Clock::time_point now = Clock::now();
    Pump(now + Duration(timeoutSeconds), &status, now, true, watch);
    return status;
}

void ServerProbe::FinishStatus(double timeoutSeconds, StatusReply& status, Watch& watch)
{
    if (!status.requested)
        return;
    // The timeout counts from when the request was sent, not from this call. Pass the status of
    // the latest request, since the start time and drop baseline belong to that one.
    Pump(m_StatusStart + Duration(timeoutSeconds), &status, m_StatusStart, true, watch);
}

void ServerProbe::SendStatusRequest(StatusReply& status)
{
    // Leftovers of an earlier reply are emptied first, and the drop baseline is read before
    // sending, so that only losses after this point count towards the new reply.
    m_Manager.Drain();
    m_DropsBefore = m_Manager.KernelDrops();
    m_StatusStart = Clock::now();
    m_Manager.Send(m_Server, TestSupport::PackMessage({QVTag::StatusRequest, QVProtocol::kProtocolVersionText}));
    status.requested = true;
}

void ServerProbe::Pump(Clock::time_point deadline, StatusReply* status, Clock::time_point requestAt, bool stopAtEnd,
                       Watch& watch, const std::function<bool()>& going)
{
    // Fresh sockets: an answer to an earlier watch must not count in this one.
    Pinged pinged[] = {{m_Server, watch.server}, {m_Control, watch.control}};
    const std::string ping = TestSupport::PackMessage({QVTag::Ping});
    Clock::time_point now = Clock::now();
    Clock::time_point nextPing = now;
    while (now < deadline && !(stopAtEnd && status && status->endCame) && (!going || going()))
    {
        if (status && !status->requested && now >= requestAt)
            SendStatusRequest(*status);
        if (now >= nextPing)
        {
            for (Pinged& p : pinged)
            {
                p.socket.Send(p.to, ping);
                ++p.figures.sent;
            }
            // Keeps to the schedule unless a turn is late by more than an interval. With an
            // interval of 10 ms, a ping due at 100 and sent at 135 makes the next due at 135, not
            // 110, so missed pings don't pile up into a burst.
            nextPing = std::max(nextPing + std::chrono::milliseconds(kIntervalMs), now);
        }
        pollfd entries[] = {
            {pinged[0].socket.Fd(), POLLIN, 0}, {pinged[1].socket.Fd(), POLLIN, 0}, {m_Manager.Fd(), POLLIN, 0}};
        Clock::time_point wake = std::min(nextPing, deadline);
        // Applies only until the request is sent; a request time already past would otherwise make
        // each wait zero and spin the loop.
        if (status && !status->requested)
            wake = std::min(wake, requestAt);
        // Rounds up to whole milliseconds: 0.2 ms becomes 1, as 0 would poll repeatedly until the
        // wake time. A wake time already past gives 0.
        const int waitMs = static_cast<int>(std::max(0.0, Milliseconds(wake - now)) + 0.999);
        ::poll(entries, status ? 3 : 2, waitMs);
        now = Clock::now();
        for (Pinged& p : pinged)
        {
            while (m_Answers.Receive(p.socket.Fd()) > 0)
            {
                // Answers collected in one wake share the same time, so the gap is measured
                // between wakes and further batches add none.
                p.figures.longestGapMs = std::max(p.figures.longestGapMs, Milliseconds(now - p.lastAnswer));
                p.lastAnswer = now;
                p.figures.answered += static_cast<long long>(m_Answers.Count());
            }
        }
        while (status && m_StatusDatagrams.Receive(m_Manager.Fd()) > 0)
            for (size_t i = 0; i < m_StatusDatagrams.Count(); ++i)
                TakeStatusDatagram(m_StatusDatagrams.Bytes(i), *status);
    }
    // Counts the silence still open at the end, so a target that stopped answering shows it even
    // though no later answer closed the gap.
    for (Pinged& p : pinged)
        p.figures.longestGapMs = std::max(p.figures.longestGapMs, Milliseconds(now - p.lastAnswer));
    if (status && status->requested)
        status->drops = m_Manager.KernelDrops() - m_DropsBefore;
}

void ServerProbe::TakeStatusDatagram(const std::string& bytes, StatusReply& status)
{
    const std::vector<std::string> message = TestSupport::ReadMessage(bytes);
    if (message.empty())
        return;
    // Overwritten by each readable datagram, so it ends as the time from the request to the last
    // one handled, even if the reply never completes.
    status.seconds = std::chrono::duration<double>(Clock::now() - m_StatusStart).count();
    const std::string& tag = message[0];
    if (tag == QVTag::StatusHeader)
    {
        status.headerCame = true;
        status.headerCount = message.size() > kHeaderCountField ? std::atoi(message[kHeaderCountField].c_str()) : 0;
    }
    else if (tag == QVTag::StatusClientRecord)
    {
        // Adds an entry for each record, with -1 for a missing or foreign address, so the list's
        // length is the number of records received, duplicates included.
        status.recordClients.push_back(
            message.size() > kRecordAddressField ? ClientOfAddressText(message[kRecordAddressField]) : -1);
    }
    else if (tag == QVTag::Acknowledgement)
    {
        status.endCame = true;
    }
}

} // namespace Bench
