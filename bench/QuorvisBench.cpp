// The server under load on loopback, beside a raw UDP echo loop measured in the
// same run. Usage: quorvis_bench <path of the Quorvis program>. See bench/run.sh.
#include "TestSupport/QuorvisServerRunner.h"
#include "TestSupport/TempEnv.h"

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <netinet/in.h>
#include <poll.h>
#include <random>
#include <sstream>
#include <string>
#include <sys/epoll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

const uint32_t kLoopback = 0x7F000001;    // 127.0.0.1: the server, the echo loop, manager, probe
const uint32_t kClientBase = 0x7F000002;  // 127.0.0.2 ... the simulated clients' sources
const uint32_t kBurstSource = 0x7F000020; // 127.0.0.32: the burst's source
// The simulated clients bind ports above the system's ephemeral range, so that the
// thousands they hold never take a port another program on this machine picks.
const uint16_t kClientFirstPort = 61000;
const uint16_t kBurstFirstPort = 62000;
const int kLatencySamples = 500;
const int kInFlight = 16;
const double kThroughputSeconds = 3.0;
const int kIdleClients = 10000;
const int kClientsPerSource = 1000;
const int kJoinBatch = 250;
const int kJoinRounds = 8;
const int kClientTimeoutSeconds = 30;
const double kIdleSeconds = 60.0;
const int kBurstClients = 2000;
const double kBurstWaitSeconds = 10.0;
const int kFloodRate = 100000; // datagrams per second
const double kFloodSeconds = 5.0;
const int kFloodSlotMs = 10; // the flood is paced in slots this long
const int kProbeIntervalMs = 10;
const double kStatusAfterSeconds = 2.0;
const double kReplyWaitSeconds = 1.0;
const size_t kJunkBytes = 64;
const size_t kMaxDatagram = 65536;

double Since(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

std::string Message(const std::vector<std::string>& strings)
{
    std::string out;
    for (const std::string& s : strings)
    {
        out += s.empty() ? std::string("\x7f") : s;
        out += '\0';
    }
    return out;
}

std::vector<std::string> Strings(const char* bytes, size_t length)
{
    std::vector<std::string> out;
    size_t start = 0;
    while (start < length)
    {
        size_t end = start;
        while (end < length && bytes[end] != '\0')
            ++end;
        std::string piece(bytes + start, end - start);
        if (piece.empty())
            break;
        out.push_back(piece == "\x7f" ? std::string() : piece);
        start = end + 1;
    }
    return out;
}

sockaddr_in Address(uint32_t ip, uint16_t port)
{
    sockaddr_in a = {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(ip);
    a.sin_port = htons(port);
    return a;
}

int Socket(uint32_t ip, uint16_t port = 0)
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
    {
        std::perror("socket");
        std::exit(1);
    }
    const sockaddr_in a = Address(ip, port);
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&a), sizeof(a)) != 0)
    {
        std::perror("bind");
        std::exit(1);
    }
    return fd;
}

void Send(int fd, const sockaddr_in& to, const std::string& bytes)
{
    ::sendto(fd, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof(to));
}

// One datagram within the wait, or empty.
std::string Receive(int fd, double seconds)
{
    pollfd p = {fd, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(seconds * 1000)) <= 0)
        return std::string();
    char buffer[kMaxDatagram];
    const ssize_t n = ::recv(fd, buffer, sizeof(buffer), 0);
    return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : std::string();
}

double Percentile(std::vector<double> values, double fraction)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, static_cast<size_t>(fraction * values.size()))];
}

// The raw limit: a loop that sends back every datagram it gets.
class EchoLoop
{
public:
    EchoLoop() : m_Fd(Socket(kLoopback))
    {
        sockaddr_in a = {};
        socklen_t size = sizeof(a);
        ::getsockname(m_Fd, reinterpret_cast<sockaddr*>(&a), &size);
        m_Port = ntohs(a.sin_port);
        m_Thread = std::thread([this] { Run(); });
    }
    ~EchoLoop()
    {
        m_Stop = true;
        m_Thread.join();
        ::close(m_Fd);
    }
    uint16_t Port() const { return m_Port; }

private:
    void Run()
    {
        char buffer[kMaxDatagram];
        while (!m_Stop)
        {
            pollfd p = {m_Fd, POLLIN, 0};
            if (::poll(&p, 1, 100) <= 0)
                continue;
            sockaddr_in from = {};
            socklen_t size = sizeof(from);
            const ssize_t n = ::recvfrom(m_Fd, buffer, sizeof(buffer), 0, reinterpret_cast<sockaddr*>(&from), &size);
            if (n > 0)
                ::sendto(m_Fd, buffer, static_cast<size_t>(n), 0, reinterpret_cast<sockaddr*>(&from), size);
        }
    }
    int m_Fd;
    uint16_t m_Port = 0;
    std::atomic<bool> m_Stop{false};
    std::thread m_Thread;
};

struct Latency
{
    double median = 0, p99 = 0;
    int lost = 0;
};

Latency MeasureLatency(const sockaddr_in& to, const std::string& request)
{
    const int fd = Socket(kLoopback);
    std::vector<double> samples;
    Latency result;
    for (int i = 0; i < kLatencySamples; ++i)
    {
        const Clock::time_point start = Clock::now();
        Send(fd, to, request);
        if (Receive(fd, kReplyWaitSeconds).empty())
            ++result.lost;
        else
            samples.push_back(Since(start) * 1e6);
    }
    ::close(fd);
    result.median = Percentile(samples, 0.5);
    result.p99 = Percentile(samples, 0.99);
    return result;
}

double MeasureThroughput(const sockaddr_in& to, const std::string& request)
{
    const int fd = Socket(kLoopback);
    for (int i = 0; i < kInFlight; ++i)
        Send(fd, to, request);
    long replies = 0;
    const Clock::time_point start = Clock::now();
    while (Since(start) < kThroughputSeconds)
    {
        // A window lost on the way is sent again after a quiet 100 ms.
        if (Receive(fd, 0.1).empty())
        {
            for (int i = 0; i < kInFlight; ++i)
                Send(fd, to, request);
            continue;
        }
        ++replies;
        Send(fd, to, request);
    }
    const double seconds = Since(start);
    ::close(fd);
    return replies / seconds;
}

std::string SessionStart(int number)
{
    return Message({"SessionStart", "7.0.0", "1", "NOID", "5000", std::to_string(number), "NOID",
                    "bench-" + std::to_string(number), "bench", "0", "5000"});
}

// A process's CPU seconds so far (user and system) and its resident memory in kB.
double CpuSeconds(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    unsigned long long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i)
    {
        if (i == 14)
            utime = std::stoull(field);
        if (i == 15)
            stime = std::stoull(field);
    }
    return static_cast<double>(utime + stime) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

long StatusKilobytes(pid_t pid, const std::string& key)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line))
        if (line.compare(0, key.size(), key) == 0)
            return std::stol(line.substr(key.size() + 1));
    return 0;
}

// The simulated clients: one socket each, answering every poll.
class Clients
{
public:
    explicit Clients(const sockaddr_in& server) : m_Server(server), m_Epoll(::epoll_create1(EPOLL_CLOEXEC)) {}
    ~Clients()
    {
        for (int fd : m_Fds)
            ::close(fd);
        ::close(m_Epoll);
    }

    void Add(int count, uint32_t firstSource, int perSource, uint16_t firstPort)
    {
        for (int i = 0; i < count; ++i)
        {
            const int fd = Socket(firstSource + static_cast<uint32_t>(i / perSource),
                                  static_cast<uint16_t>(firstPort + i % perSource));
            epoll_event e = {};
            e.events = EPOLLIN;
            e.data.u32 = static_cast<uint32_t>(m_Fds.size());
            ::epoll_ctl(m_Epoll, EPOLL_CTL_ADD, fd, &e);
            m_Fds.push_back(fd);
            m_Joined.push_back(false);
            m_Closed.push_back(false);
        }
    }
    size_t Count() const { return m_Fds.size(); }
    void Start(size_t index) { Send(m_Fds[index], m_Server, SessionStart(static_cast<int>(index))); }
    bool Joined(size_t index) const { return m_Joined[index]; }
    int JoinedCount() const { return static_cast<int>(std::count(m_Joined.begin(), m_Joined.end(), true)); }
    int ClosedCount() const { return static_cast<int>(std::count(m_Closed.begin(), m_Closed.end(), true)); }
    long Polls() const { return m_Polls; }
    double LastJoinSeconds() const { return m_LastJoin; }
    void SetClock(Clock::time_point start) { m_Start = start; }

    // Answers what arrives for the given time.
    void Pump(double seconds)
    {
        const Clock::time_point start = Clock::now();
        epoll_event events[256];
        char buffer[kMaxDatagram];
        do
        {
            const int n = ::epoll_wait(m_Epoll, events, 256, 10);
            for (int i = 0; i < n; ++i)
            {
                const uint32_t index = events[i].data.u32;
                ssize_t length;
                while ((length = ::recv(m_Fds[index], buffer, sizeof(buffer), 0)) > 0)
                    Handle(index, Strings(buffer, static_cast<size_t>(length)));
            }
        } while (Since(start) < seconds);
    }

    void ExitAll()
    {
        for (size_t i = 0; i < m_Fds.size(); ++i)
            if (m_Joined[i])
                Send(m_Fds[i], m_Server, Message({"Exit"}));
    }

private:
    void Handle(uint32_t index, const std::vector<std::string>& message)
    {
        if (message.empty())
            return;
        const std::string& tag = message[0];
        if (tag == "Poll")
        {
            ++m_Polls;
            Send(m_Fds[index], m_Server, Message({"PollAnswer"}));
        }
        else if (tag == "SessionReply" && !m_Joined[index])
        {
            m_Joined[index] = true;
            m_LastJoin = Since(m_Start);
        }
        else if (tag == "ClosingNotice")
        {
            m_Closed[index] = true;
        }
    }

    sockaddr_in m_Server;
    int m_Epoll;
    std::vector<int> m_Fds;
    std::vector<bool> m_Joined;
    std::vector<bool> m_Closed;
    long m_Polls = 0;
    double m_LastJoin = 0;
    Clock::time_point m_Start = Clock::now();
};

void RaiseDescriptorLimit()
{
    rlimit limit = {};
    ::getrlimit(RLIMIT_NOFILE, &limit);
    limit.rlim_cur = limit.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &limit);
    if (limit.rlim_cur < static_cast<rlim_t>(kIdleClients + kBurstClients + 100))
    {
        std::fprintf(stderr, "bench: the descriptor limit %lu is too low\n",
                     static_cast<unsigned long>(limit.rlim_cur));
        std::exit(1);
    }
}

// The client count of a status reply, and how long the reply took; -1 without one.
int StatusClientCount(int fd, const sockaddr_in& server, double& seconds)
{
    const Clock::time_point start = Clock::now();
    Send(fd, server, Message({"StatusRequest"}));
    while (Since(start) < 5.0)
    {
        const std::string reply = Receive(fd, 5.0 - Since(start));
        const std::vector<std::string> s = Strings(reply.data(), reply.size());
        if (!s.empty() && s[0] == "StatusHeader")
        {
            seconds = Since(start);
            return s.size() > 3 ? std::atoi(s[3].c_str()) : -1;
        }
    }
    seconds = -1;
    return -1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
    {
        std::fprintf(stderr, "usage: %s <Quorvis program>\n", argv[0]);
        return 2;
    }
    RaiseDescriptorLimit();
    TestSupport::TempEnv environment;
    TestSupport::QuorvisServerRunner server(argv[1]);
    server.SetValue("Timeout", std::to_string(kClientTimeoutSeconds));
    server.SetList("ClientAccess", {"127.*.*.*"});
    server.SetList("ManagerAccess", {"127.0.0.1"});
    if (!server.Start())
    {
        std::fprintf(stderr, "bench: the server did not start\n%s", server.Stderr().c_str());
        return 1;
    }
    const sockaddr_in serverAddress = Address(kLoopback, server.Port());
    const unsigned cores = std::thread::hardware_concurrency();
    std::printf("machine: %u cores\n", cores);

    // Latency and throughput, the echo loop first.
    Latency rawLatency, serverLatency;
    double rawRate = 0, serverRate = 0;
    {
        EchoLoop echo;
        const sockaddr_in echoAddress = Address(kLoopback, echo.Port());
        const std::string ping = Message({"PING"});
        rawLatency = MeasureLatency(echoAddress, ping);
        serverLatency = MeasureLatency(serverAddress, ping);
        rawRate = MeasureThroughput(echoAddress, ping);
        serverRate = MeasureThroughput(serverAddress, ping);
    }
    std::printf("%-44s %12s %12s %8s\n", "figure", "server", "raw echo", "ratio");
    std::printf("%-44s %12.1f %12.1f %8.2f\n", "PING round trip, median (us)", serverLatency.median, rawLatency.median,
                serverLatency.median / std::max(rawLatency.median, 1e-9));
    std::printf("%-44s %12.1f %12.1f %8.2f\n", "PING round trip, 99th percentile (us)", serverLatency.p99,
                rawLatency.p99, serverLatency.p99 / std::max(rawLatency.p99, 1e-9));
    std::printf("%-44s %12d %12d\n", "PINGs lost", serverLatency.lost, rawLatency.lost);
    std::printf("%-44s %12.0f %12.0f %8.2f\n", "requests per second, 16 in flight", serverRate, rawRate,
                serverRate / std::max(rawRate, 1e-9));
    std::fflush(stdout);

    // A burst of session starts, all sent at once, no retries.
    {
        Clients burst(serverAddress);
        burst.Add(kBurstClients, kBurstSource, kBurstClients, kBurstFirstPort);
        const Clock::time_point start = Clock::now();
        burst.SetClock(start);
        for (size_t i = 0; i < burst.Count(); ++i)
            burst.Start(i);
        while (Since(start) < kBurstWaitSeconds && burst.JoinedCount() < kBurstClients)
            burst.Pump(0.05);
        std::printf("%-44s %12d of %d\n", "burst: session starts admitted", burst.JoinedCount(), kBurstClients);
        std::printf("%-44s %12.3f\n", "burst: the last admission took (s)", burst.LastJoinSeconds());
        burst.ExitAll();
        burst.Pump(1.0);
    }
    std::fflush(stdout);

    // 10,000 clients join, then answer polls for a minute.
    Clients clients(serverAddress);
    clients.Add(kIdleClients, kClientBase, kClientsPerSource, kClientFirstPort);
    const Clock::time_point joinStart = Clock::now();
    clients.SetClock(joinStart);
    for (int round = 0; round < kJoinRounds && clients.JoinedCount() < kIdleClients; ++round)
    {
        for (size_t first = 0; first < clients.Count(); first += kJoinBatch)
        {
            for (size_t i = first; i < std::min(first + kJoinBatch, clients.Count()); ++i)
                if (!clients.Joined(i))
                    clients.Start(i);
            clients.Pump(0.05);
        }
        clients.Pump(0.5);
    }
    std::printf("%-44s %12d of %d in %.1f s\n", "idle run: clients joined", clients.JoinedCount(), kIdleClients,
                Since(joinStart));
    const pid_t pid = server.Pid();
    const double cpuBefore = CpuSeconds(pid);
    const Clock::time_point idleStart = Clock::now();
    clients.Pump(kIdleSeconds);
    const double idleSeconds = Since(idleStart);
    const double cpuPerSecond = (CpuSeconds(pid) - cpuBefore) / idleSeconds;
    const int manager = Socket(kLoopback);
    double statusSeconds = 0;
    const int listed = StatusClientCount(manager, serverAddress, statusSeconds);
    std::printf("%-44s %12d (server lists %d)\n", "idle run: clients wrongly dropped", clients.ClosedCount(), listed);
    std::printf("%-44s %12.2f%% over %.0f s\n", "idle run: server CPU, share of one core", 100 * cpuPerSecond,
                idleSeconds);
    std::printf("%-44s %12.1f (peak %.1f)\n", "idle run: server resident memory (MB)",
                StatusKilobytes(pid, "VmRSS:") / 1024.0, StatusKilobytes(pid, "VmHWM:") / 1024.0);
    std::printf("%-44s %12ld\n", "idle run: polls answered", clients.Polls());
    std::fflush(stdout);

    // A flood of junk from one allowed client, the 10,000 still answering polls.
    const int droppedBefore = clients.ClosedCount();
    std::atomic<bool> flooding{true};
    std::atomic<long> floodSent{0};
    std::thread flood([&] {
        const int fd = Socket(kLoopback);
        std::mt19937 random(7);
        std::string junk(kJunkBytes, '\0');
        const int perSlot = kFloodRate * kFloodSlotMs / 1000;
        const Clock::time_point start = Clock::now();
        for (long slot = 0; Since(start) < kFloodSeconds; ++slot)
        {
            for (int i = 0; i < perSlot; ++i)
            {
                for (char& c : junk)
                    c = static_cast<char>(random());
                Send(fd, serverAddress, junk);
                ++floodSent;
            }
            std::this_thread::sleep_until(start + std::chrono::milliseconds((slot + 1) * kFloodSlotMs));
        }
        ::close(fd);
        flooding = false;
    });
    // The probe pings every 10 ms; the longest gap between its answers bounds the
    // gap between two server steps.
    const int probe = Socket(kLoopback);
    double longestGap = 0;
    double floodStatusSeconds = -1;
    bool statusAsked = false;
    const Clock::time_point floodStart = Clock::now();
    const double floodCpuBefore = CpuSeconds(pid);
    Clock::time_point lastAnswer = floodStart;
    Clock::time_point statusStart;
    while (flooding)
    {
        Send(probe, serverAddress, Message({"PING"}));
        clients.Pump(kProbeIntervalMs / 1000.0);
        char buffer[kMaxDatagram];
        while (::recv(probe, buffer, sizeof(buffer), MSG_DONTWAIT) > 0)
        {
            longestGap = std::max(longestGap, Since(lastAnswer));
            lastAnswer = Clock::now();
        }
        if (!statusAsked && Since(floodStart) >= kStatusAfterSeconds)
        {
            statusAsked = true;
            statusStart = Clock::now();
            Send(manager, serverAddress, Message({"StatusRequest"}));
        }
        ssize_t n;
        while (statusAsked && floodStatusSeconds < 0 && (n = ::recv(manager, buffer, sizeof(buffer), MSG_DONTWAIT)) > 0)
        {
            const std::vector<std::string> s = Strings(buffer, static_cast<size_t>(n));
            if (!s.empty() && s[0] == "StatusHeader")
                floodStatusSeconds = Since(statusStart);
        }
    }
    longestGap = std::max(longestGap, Since(lastAnswer));
    flood.join();
    const double floodSeconds = Since(floodStart);
    const double floodCpu = (CpuSeconds(pid) - floodCpuBefore) / floodSeconds;
    // A status answer late enough to come after the flood still counts, with its time.
    while (statusAsked && floodStatusSeconds < 0 && Since(statusStart) < kStatusAfterSeconds + kFloodSeconds)
    {
        const std::string reply = Receive(manager, 0.05);
        const std::vector<std::string> s = Strings(reply.data(), reply.size());
        if (!s.empty() && s[0] == "StatusHeader")
            floodStatusSeconds = Since(statusStart);
    }
    clients.Pump(3.0);
    // Drain what is left of the status reply before the last count.
    while (!Receive(manager, 0.2).empty())
    {
    }
    const int listedAfter = StatusClientCount(manager, serverAddress, statusSeconds);
    std::printf("%-44s %12.0f per s for %.1f s\n", "flood: junk datagrams sent", floodSent / floodSeconds,
                floodSeconds);
    std::printf("%-44s %12d (server lists %d)\n", "flood: clients wrongly dropped",
                clients.ClosedCount() - droppedBefore, listedAfter);
    std::printf("%-44s %12.0f\n", "flood: longest gap between answers (ms)", longestGap * 1000);
    std::printf("%-44s %12.0f%%\n", "flood: server CPU, share of one core", 100 * floodCpu);
    if (floodStatusSeconds < 0)
        std::printf("%-44s %12s\n", "flood: status request answered in (s)", "no answer");
    else
        std::printf("%-44s %12.3f\n", "flood: status request answered in (s)", floodStatusSeconds);
    std::fflush(stdout);

    clients.ExitAll();
    ::close(probe);
    ::close(manager);
    server.Stop();
    return 0;
}
