/*
 * Plays a crowd of program copies against one server, spread over forked processes. Each child
 * binds a socket per client, paces session starts in short slots, repeats those still unanswered,
 * and answers polls until its channel closes. Parent and child share one channel with a fixed
 * order: the child writes a join report when its join ends, then a header and flags for each
 * report command. The parent therefore has to call WaitJoined once before Report, or it would read
 * join figures as a report.
 */
#include "SimulatedClients.h"

#include "Projects/Quorvis/Server/QVClientList.h"

#include "BenchSockets.h"
#include "ProcStats.h"

#include "Protocol/QVMessageTags.h"
#include "TestSupport/RawUdpPeer.h"

#include <algorithm>
#include <arpa/inet.h>
#include <chrono>
#include <cstring>
#include <deque>
#include <fstream>
#include <stdexcept>
#include <string>
#include <sys/epoll.h>
#include <unistd.h>

namespace Bench {

namespace {
using Clock = std::chrono::steady_clock;

const uint32_t kFirstClientIp = 0x7F000002; // 127.0.0.2
const uint16_t kFirstClientPort = 61000;
// As many clients an address as the server lets one address hold (61000-61999):
// 100,000 clients take 127.0.0.2 to 127.0.0.101.
const int kPortsPerAddress = QVClientList::kMaxEntriesPerAddress;
const int kLastClientIp = 0x7F0000FE;
// Session starts go out in slots this long, a slot's share of the rate each.
const int kJoinSlotMs = 10;
// A start with no answer is repeated after the wait a program copy gives it.
const auto kStartRepeatAfter = std::chrono::seconds(QVProtocol::kReplyWaitSeconds);
// With nothing to send, the process looks at its control channel this often.
const int kIdleWaitMs = 100;
// Once joined, the sockets are looked at this often: a poll is answered within it.
const int kAnswerPauseMs = 2;
const int kEventsPerWait = 1024;
// Above the largest UDP payload over IPv4 (65,507 bytes), so recv does not cut a message short.
const size_t kMaxDatagram = 65536;
// The report is due within this time.
const int kReportWaitMs = 60000;
// Marks the control channel among the epoll keys; the other keys are client indexes counted from
// 0, which cannot reach this value.
const uint64_t kControlKey = ~0ULL;
const char kReportCommand = 'R';

// Goes ahead of the flags in the answer to a report command. It carries no length: both sides
// derive the 2 * count flag bytes from the share's count.
struct ReportHeader
{
    long long pollsAnswered;
    double cpuSeconds;
};

// Takes the index over all processes, not the one within a share, so two shares never start
// sessions under the same id.
std::string UidOf(int index)
{
    return "bench-" + std::to_string(index);
}

// A process's side: its share of the clients, their sockets and states. The plan
// holds the share's count and rate; first is the index of its first client.
class ClientsProcess
{
public:
    // Binds every socket before Run starts the clock, so binding stays out of the join time. Each
    // socket is registered under its index within the share, the same index that m_Joined,
    // m_Closed and m_Ids use.
    ClientsProcess(const ClientsPlan& plan, int first, int channel) :
        m_Plan(plan),
        m_First(first),
        m_Channel(channel),
        m_Epoll(::epoll_create1(EPOLL_CLOEXEC)),
        m_Joined(static_cast<size_t>(plan.count), false),
        m_Closed(static_cast<size_t>(plan.count), false),
        m_Ids(static_cast<size_t>(plan.count), 0)
    {
        if (m_Epoll < 0)
            throw std::runtime_error("epoll_create1 failed");
        m_Sockets.reserve(static_cast<size_t>(plan.count));
        for (int i = 0; i < plan.count; ++i)
        {
            const sockaddr_in address = SimulatedClientAddress(first + i);
            m_Sockets.emplace_back(ntohl(address.sin_addr.s_addr), ntohs(address.sin_port));
            Watch(m_Sockets.back().Fd(), static_cast<uint64_t>(i));
        }
        Watch(m_Channel, kControlKey);
    }
    // Closes the epoll descriptor only; the channel was handed in and stays open.
    ~ClientsProcess() { ::close(m_Epoll); }

    void Run()
    {
        m_Start = Clock::now();
        Clock::time_point nextSlot = m_Start;
        epoll_event events[kEventsPerWait];
        for (;;)
        {
            if (m_Joining && Clock::now() >= nextSlot)
            {
                SendStarts();
                // Advances from the planned time, not from now: after a late slot the next ones
                // follow without a wait until the schedule is caught up, which keeps the average
                // rate.
                nextSlot += std::chrono::milliseconds(kJoinSlotMs);
            }
            // A slot already missed by 3 ms would give -3; the floor of 0 matters because
            // epoll_wait takes a negative timeout as no limit. Truncation to whole milliseconds
            // wakes the loop slightly early rather than late.
            const int waitMs =
                m_Joining
                    ? std::max(
                          0,
                          static_cast<int>(
                              std::chrono::duration_cast<std::chrono::milliseconds>(nextSlot - Clock::now()).count()))
                    : kIdleWaitMs;
            // Once joined, the process looks at its sockets every few milliseconds
            // instead of sleeping until a datagram comes: on loopback the sender of
            // a datagram pays for waking its receiver, and the server's polls would
            // pay for waking these processes, which no server on a network does.
            if (!m_Joining)
                ::usleep(kAnswerPauseMs * 1000);
            // An interrupted wait returns -1 and simply skips the loop below. Sockets beyond
            // kEventsPerWait stay ready and come up in a later call.
            const int ready = ::epoll_wait(m_Epoll, events, kEventsPerWait, m_Joining ? waitMs : 0);
            for (int i = 0; i < ready; ++i)
            {
                if (events[i].data.u64 == kControlKey)
                {
                    if (!AnswerControl())
                        return;
                    continue;
                }
                ReadClient(static_cast<size_t>(events[i].data.u64));
            }
        }
    }

private:
    void Watch(int fd, uint64_t key)
    {
        epoll_event event = {};
        event.events = EPOLLIN;
        event.data.u64 = key;
        if (::epoll_ctl(m_Epoll, EPOLL_CTL_ADD, fd, &event) != 0)
            throw std::runtime_error("epoll_ctl failed");
    }

    // One slot's share of starts: repeats that are due first, then new ones.
    void SendStarts()
    {
        const Clock::time_point now = Clock::now();
        // At 2,500 starts a second a 10 ms slot gets 2500 * 10 / 1000 = 25. A rate under 100 would
        // round to 0, so at least one goes out; a rate of 0 puts the whole share into the first
        // slot.
        int budget =
            m_Plan.startsPerSecond == 0 ? m_Plan.count : std::max(1, m_Plan.startsPerSecond * kJoinSlotMs / 1000);
        // Entries are appended in the order of sending, so the front is the oldest and the loop
        // can stop at the first one not yet due. Clients that joined meanwhile are dropped here
        // without using up the budget.
        while (budget > 0 && m_Plan.repeatStarts && !m_Repeats.empty() &&
               m_Repeats.front().second + kStartRepeatAfter <= now)
        {
            const int index = m_Repeats.front().first;
            m_Repeats.pop_front();
            if (m_Joined[static_cast<size_t>(index)])
                continue;
            SendStart(index, now);
            --budget;
        }
        for (; budget > 0 && m_NextNew < m_Plan.count; --budget)
            SendStart(m_NextNew++, now);
        // Checked after a slot's sends, so the end is noticed at the next slot rather than at the
        // last reply. Clients not started by the time limit stay unstarted.
        if (m_JoinedCount == m_Plan.count || now - m_Start >= std::chrono::duration<double>(m_Plan.joinSeconds))
            EndJoin();
    }

    void SendStart(int index, Clock::time_point now)
    {
        m_Sockets[static_cast<size_t>(index)].Send(
            m_Plan.server, TestSupport::PackMessage(TestSupport::SessionStartMessage(UidOf(m_First + index))));
        if (m_Plan.repeatStarts)
            m_Repeats.emplace_back(index, now);
    }

    // Runs once, since SendStarts is called only while m_Joining holds. The reported time runs to
    // the last admission, not to the time limit; with nobody admitted it is 0.
    void EndJoin()
    {
        m_Joining = false;
        m_Repeats.clear();
        const Clock::time_point last = m_JoinedCount > 0 ? m_LastJoin : m_Start;
        const JoinReport report = {m_JoinedCount, std::chrono::duration<double>(last - m_Start).count()};
        WriteValue(m_Channel, report);
    }

    void ReadClient(size_t index)
    {
        const UdpSocket& socket = m_Sockets[index];
        ssize_t length;
        // Drains the socket until recv would block. An empty datagram also ends the loop, but
        // epoll is level-triggered here and reports whatever is left at the next wait.
        while ((length = ::recv(socket.Fd(), m_Buffer, sizeof(m_Buffer), MSG_DONTWAIT)) > 0)
            Handle(index, TestSupport::ReadMessage(std::string(m_Buffer, static_cast<size_t>(length))));
    }

    void Handle(size_t index, const std::vector<std::string>& message)
    {
        if (message.empty())
            return;
        const std::string& tag = message[0];
        if (tag == QVTag::Poll)
        {
            ++m_PollsAnswered;
            // The id is the one from the session reply, or 0 while none has come.
            m_Sockets[index].Send(m_Plan.server,
                                  TestSupport::PackMessage(
                                      {QVTag::PollAnswer, QVProtocol::kDefaultVersion, std::to_string(m_Ids[index])}));
        }
        else if (tag == QVTag::SessionReply || tag == QVTag::DuplicateIdRefusal)
        {
            // Stands outside the test below, so a session reply that follows a refusal still sets
            // the id without counting the client twice. A refusal itself brings no id.
            if (tag == QVTag::SessionReply && message.size() > 1)
                m_Ids[index] = static_cast<uint32_t>(std::strtoul(message[1].c_str(), nullptr, 10));
            if (!m_Joined[index])
            {
                m_Joined[index] = true;
                ++m_JoinedCount;
                m_LastJoin = Clock::now();
            }
        }
        else if (tag == QVTag::ClosingNotice)
        {
            m_Closed[index] = true;
        }
    }

    // False when the parent closed the channel.
    bool AnswerControl()
    {
        // Another command byte or a failed write also gives false, and Run then returns, which
        // ends the child's work.
        char command = 0;
        if (!ReadValue(m_Channel, command, kReportWaitMs) || command != kReportCommand)
            return false;
        const ReportHeader header = {m_PollsAnswered, CpuSeconds(::getpid())};
        // vector<bool> has no plain array to send, so the flags are copied to bytes: all joined
        // ones, then all closed ones. With 3 clients, bytes 0 to 2 are joined and 3 to 5 closed.
        std::vector<char> flags(2 * m_Joined.size());
        for (size_t i = 0; i < m_Joined.size(); ++i)
        {
            flags[i] = m_Joined[i];
            flags[m_Joined.size() + i] = m_Closed[i];
        }
        return WriteValue(m_Channel, header) && WriteAll(m_Channel, flags.data(), flags.size());
    }

    ClientsPlan m_Plan;
    int m_First;
    int m_Channel;
    int m_Epoll;
    std::vector<UdpSocket> m_Sockets;
    std::vector<bool> m_Joined;
    std::vector<bool> m_Closed;
    std::vector<uint32_t> m_Ids;
    // Index within the share and time of the last start, oldest first.
    std::deque<std::pair<int, Clock::time_point>> m_Repeats;
    int m_NextNew = 0;
    int m_JoinedCount = 0;
    bool m_Joining = true;
    long long m_PollsAnswered = 0;
    Clock::time_point m_Start;
    Clock::time_point m_LastJoin;
    char m_Buffer[kMaxDatagram];
};
} // namespace

sockaddr_in SimulatedClientAddress(int index)
{
    return Address(kFirstClientIp + static_cast<uint32_t>(index / kPortsPerAddress),
                   static_cast<uint16_t>(kFirstClientPort + index % kPortsPerAddress));
}

int SimulatedClientIndex(uint32_t ip, uint16_t port)
{
    if (ip < kFirstClientIp || ip > kLastClientIp || port < kFirstClientPort ||
        port >= kFirstClientPort + kPortsPerAddress)
        return -1;
    return static_cast<int>(ip - kFirstClientIp) * kPortsPerAddress + (port - kFirstClientPort);
}

void CheckClientPortsFree()
{
    std::ifstream in("/proc/sys/net/ipv4/ip_local_port_range");
    int first = 0, last = 0;
    // A range such as 32768 to 60999 passes. When the range cannot be read, the check is skipped
    // and nothing is thrown.
    if (in >> first >> last && last >= kFirstClientPort)
        throw std::runtime_error("the ephemeral port range ends at " + std::to_string(last) +
                                 ", among the simulated clients' ports from " + std::to_string(kFirstClientPort));
}

ClientsPlan SchoolJoinPlan(const sockaddr_in& server, int count)
{
    ClientsPlan plan;
    plan.server = server;
    plan.count = count;
    plan.startsPerSecond = kSchoolStartsPerSecond;
    plan.joinSeconds = kSchoolJoinSeconds;
    return plan;
}

SimulatedClients::SimulatedClients(const ClientsPlan& plan, int clientsPerProcess) : m_JoinSeconds(plan.joinSeconds)
{
    // Rounded up: 100,000 clients at 15,000 a process make 7 processes, the last with 10,000.
    const int processes = (plan.count + clientsPerProcess - 1) / clientsPerProcess;
    for (int first = 0; first < plan.count; first += clientsPerProcess)
    {
        ClientsPlan share = plan;
        share.count = std::min(clientsPerProcess, plan.count - first);
        // The rate is split evenly, whatever a share's size: 10,000 over 7 processes is 1,428
        // each. A rate of 0 has to stay 0, because the floor of 1 would turn "all at once" into a
        // paced join.
        if (plan.startsPerSecond > 0)
            share.startsPerSecond = std::max(1, plan.startsPerSecond / processes);
        m_Shares.push_back({first, share.count, std::make_unique<ChildProcess>([share, first](int channel) {
                                ClientsProcess(share, first, channel).Run();
                            })});
    }
}

double SimulatedClients::CpuSeconds() const
{
    double seconds = 0;
    // The qualifier is needed because this method's name hides the namespace's function.
    for (const Share& share : m_Shares)
        seconds += Bench::CpuSeconds(share.process->Pid());
    return seconds;
}

bool SimulatedClients::WaitJoined(JoinReport& report)
{
    // Binding takes a few seconds for the largest counts; the join ends by itself.
    const int bindAllowanceMs = 60000;
    report = JoinReport();
    for (const Share& share : m_Shares)
    {
        JoinReport part;
        if (!ReadValue(share.process->Channel(), part, static_cast<int>(m_JoinSeconds * 1000) + bindAllowanceMs))
            return false;
        report.joined += part.joined;
        // The processes join side by side, so the slowest one sets the time, while the counts add
        // up. On failure the report keeps only the shares read so far.
        report.seconds = std::max(report.seconds, part.seconds);
    }
    return true;
}

bool SimulatedClients::Report(ClientsReport& report)
{
    report = ClientsReport();
    // The processes are asked one after another, so their views are taken at slightly different
    // moments.
    for (const Share& share : m_Shares)
    {
        ReportHeader header = {};
        std::vector<char> flags(2 * static_cast<size_t>(share.count));
        const int channel = share.process->Channel();
        if (!WriteValue(channel, kReportCommand) || !ReadValue(channel, header, kReportWaitMs) ||
            !ReadAll(channel, flags.data(), flags.size(), kReportWaitMs))
            return false;
        report.pollsAnswered += header.pollsAnswered;
        report.cpuSeconds += header.cpuSeconds;
        // Shares were created by ascending first index, so appending in this order makes entry i
        // of both vectors the client with index i.
        report.joined.insert(report.joined.end(), flags.begin(), flags.begin() + share.count);
        report.closed.insert(report.closed.end(), flags.begin() + share.count, flags.end());
    }
    return true;
}

} // namespace Bench
