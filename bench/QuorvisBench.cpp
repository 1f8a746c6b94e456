// The real server on loopback, measured beside raw UDP echo loops in the same run,
// then holding simulated clients. Every actor is a process of its own. See
// bench/run.sh, which builds it in Release and runs it.
//
// Usage: quorvis_bench [--clients N,N,...|none] [--hold SECONDS] [--no-raw] [--no-flood] [--no-relay]
//                     [--no-classroom-flood] [--no-log-download] <Quorvis program>

#include "BenchOptions.h"
#include "BenchSetup.h"
#include "BenchSockets.h"
#include "ChildProcess.h"
#include "ClassroomActors.h"
#include "ClassroomFlood.h"
#include "EchoLoops.h"
#include "JunkFlood.h"
#include "LogDownloads.h"
#include "PingLoad.h"
#include "ProcStats.h"
#include "Report.h"
#include "ServerProbe.h"
#include "SimulatedClients.h"
#include "TeacherUnderFlood.h"

#include "Protocol/QVMessageTags.h"
#include "TestSupport/QuorvisServerRunner.h"
#include "TestSupport/RawUdpPeer.h"
#include "TestSupport/TempEnv.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <functional>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <vector>

using namespace Bench;

namespace {

// The server's time-out of its clients.
const int kClientTimeoutSeconds = 30;

// Raw limits: round trips alternate between the targets; throughput runs take turns too.
const int kLatencyRounds = 1000;
// Five rounds of one second over three targets load them for about 15 seconds in all, five for
// each target.
const int kThroughputRounds = 5;
const double kThroughputRunSeconds = 1.0;

// Held clients.
const std::vector<int> kDefaultClientCounts = {10000, 50000, 100000};
const double kDefaultHoldSeconds = 60;
const double kStatusWaitSeconds = 30;
// The junk flood runs with this many clients held.
const int kFloodClients = 10000;
const int kFloodPerSecond = 100000;
// The status request goes out 2 seconds in, so 3 seconds of the flood are left for the reply to
// come under load.
const double kFloodSeconds = 5;
const double kFloodStatusAfterSeconds = 2;
// Clients dropped for the flood show once the time-out passed, and a step more.
const double kFloodSettleMarginSeconds = 5;
// The classroom relays run with this many clients held: each measuring window
// joins a client every kJoinIntervalMs and asks for the status again and again
// while the PINGs go on, first without relays, then beside a relay that waits
// for an absent student, then beside 50 MB relays one after another; then
// relays under a PING flood from one address and under a client flood with a
// status request.
const int kRelayClients = 10000;
const double kRelayWindowSeconds = 10;
const int kJoinIntervalMs = 100;
const double kStatusPauseSeconds = 0.5;
const size_t kSmallRelayBytes = 4096;
const size_t kLargeRelayBytes = 50 * 1024 * 1024;
const int kFloodRelays = 3;
// Both the length of the floods and the longest wait for the relays beneath them, so that a relay
// is not waited for long after its flood has ended.
const double kFloodRelaySeconds = 10;
const int kRelayPingFloodPerSecond = 100000;
const int kRelayClientFloodPerSecond = 20000;
// The relays' actors sit on addresses of their own, apart from the simulated clients.
const uint32_t kTeacherIp = 0x7F0000F0;       // 127.0.0.240
const uint32_t kStudentIp = 0x7F0000F1;       // 127.0.0.241
const uint32_t kAbsentStudentIp = 0x7F0000F2; // 127.0.0.242
const uint32_t kPingFloodIp = 0x7F0000FA;     // 127.0.0.250
// The classroom floods: a teacher and a class of students on a server of their
// own, each flood of one kind of classroom request at kClassroomFloodPerSecond
// for kClassroomFloodSeconds while PINGs, joins and a status request go on, and
// the log's growth measured; then SIGTERM in the middle of a flood.
const int kClassroomStudents = 30;
const int kClassroomFloodPerSecond = 60000;
const double kClassroomFloodSeconds = 5;
// The churn runs a whole minute of the log limiter's: its log growth is that of a
// minute of forged joins and exits.
const double kChurnFloodSeconds = 60;
const double kClassroomStatusAfterSeconds = 2;
// What the log takes in after the flood, before its size is read.
const int kLogSettleMs = 500;
// Nothing here reads the students' sockets after their admission, so the time-out has to outlast
// the rows: nine of 5 s and one of 60 s make 105 s, besides the waits between them. With a
// time-out as short as kClientTimeoutSeconds the ids in the later rows could belong to no client
// any more.
const int kClassroomTimeoutSeconds = 300;
const int kAbsentHolders = 560;
// With kAbsentHolders ids in a row from here, the messages name 100000 to 100559.
const int kFirstAbsentId = 100000;
const int kChurnAddresses = 16;
const double kSigtermAfterSeconds = 2;
const uint32_t kClassroomTeacherIp = 0x7F0000E0; // 127.0.0.224
const char kClassroomStudentAddress[] = "127.0.0.225";
const uint32_t kClassroomCopyIp = 0x7F0000E2; // 127.0.0.226
const uint32_t kChurnFirstIp = 0x7F001000;    // 127.0.16.0 and on
const char kTargetFloodGapMs[] = "under 100";
const char kTargetStopSeconds[] = "under 1";
const int kBurstClients = 2000;
const double kBurstWaitSeconds = 10;

// What the server should reach: the target column.
const char kTargetCpuPerReply[] = "at most the plain loop's";
// Of the two loops the batched one is the yardstick for throughput, the plain one for CPU per
// answer. These texts are handed on for printing; nothing here compares a figure with them.
const char kTargetThroughputRatio[] = "at least 0.70";
const char kTargetCpuPerReplyRatio[] = "at most 1.00";
const char kTargetNoneDropped[] = "0";
const char kTargetHeldCpu[] = "under 12 % at 100,000";
const char kTargetHeldMemory[] = "under 64 at 100,000";
const char kTargetPingGap[] = "under 100 at 100,000";
const char kTargetStatusSeconds[] = "under 0.2 at 10,000";
const char kTargetFloodStatusSeconds[] = "under 1";
const char kTargetStatusPingGap[] = "PINGs kept answered at 10,000";
const char kTargetRelayJoinMs[] = "under 100";
const char kTargetRelayStatusSeconds[] = "under 0.2";
const char kTargetAsWithout[] = "no more than beside the same files moved past the server";
const char kTargetAll[] = "all";
const char kTargetYes[] = "yes";

// What the command line chose. The defaults run each part of the benchmark, and the --no- options
// switch parts off; an empty clientCounts leaves out the held runs and the check of the clients'
// ports.
struct Options
{
    std::string binary;
    std::vector<int> clientCounts = kDefaultClientCounts;
    double holdSeconds = kDefaultHoldSeconds;
    bool raw = true;
    bool flood = true;
    bool relay = true;
    bool classroomFlood = true;
    bool logDownload = true;
};

// Each option's function writes straight into options through its captured reference, so an option
// that is not given leaves the default standing. The program's path goes to options.binary as the
// argument without a name.
void ReadOptions(int argc, char** argv, Options& options)
{
    ReadCommandLine(
        "quorvis_bench", argc, argv,
        {
            {"--clients", "N,N,...|none", "the simulated clients of each held run",
             [&options](const std::string& v) { options.clientCounts = WholeNumbers(v, 1, QVProtocol::kMaxClients); }},
            {"--hold", "SECONDS", "how long the clients are held",
             [&options](const std::string& v) { options.holdSeconds = Seconds(v, 0, kMostSeconds); }},
            {"--no-raw", nullptr, "without the raw loops and the burst",
             [&options](const std::string&) { options.raw = false; }},
            {"--no-flood", nullptr, "without the junk flood",
             [&options](const std::string&) { options.flood = false; }},
            {"--no-relay", nullptr, "without the classroom relay",
             [&options](const std::string&) { options.relay = false; }},
            {"--no-classroom-flood", nullptr, "without the classroom floods",
             [&options](const std::string&) { options.classroomFlood = false; }},
            {"--no-log-download", nullptr, "without the full log's downloads",
             [&options](const std::string&) { options.logDownload = false; }},
        },
        &options.binary);
}

// One process that answers PINGs. The pid is for reading its CPU time, the address for loading it;
// MeasureRawLimits finds the server and the two loops again by their places in its list.
struct Target
{
    std::string name;
    pid_t pid;
    sockaddr_in address;
};

// The sums of one target's runs over all rounds. Ratios are taken from the sums, not averaged over
// the runs, so a run with more answers weighs more.
struct ThroughputTotals
{
    ThroughputRun runs;
    double targetCpuSeconds = 0;

    // 450,000 answers in 5 s make 90,000 a second; without any run time the rate is 0 instead of a
    // division by zero.
    double Rate() const { return runs.seconds > 0 ? runs.answered / runs.seconds : 0; }
    // 2 s of the target's CPU over 400,000 answers make 5 µs each. A target that never answered
    // shows 0, which then means no figure rather than a cheap answer.
    double CpuPerReplyMicroseconds() const
    {
        return runs.answered > 0 ? targetCpuSeconds * 1e6 / static_cast<double>(runs.answered) : 0;
    }
};

// Runs the latency samples first, while no throughput run loads the targets, then the throughput
// rounds, and prints once all measuring is over. The server and both echo loops live through the
// whole function, so they are measured under the same conditions of the machine.
void MeasureRawLimits(const std::string& binary)
{
    PrintHeading("Raw limits: the server beside a plain and a batched UDP echo loop");
    ServerUnderTest server(binary, kClientTimeoutSeconds);
    // The sockets are made before the child processes that serve them: their addresses are known
    // here, and a PING that comes before a loop runs waits in the socket's buffer. Declared first,
    // they are also destroyed after the children.
    UdpSocket plainSocket(kLoopback);
    UdpSocket batchedSocket(kLoopback);
    ChildProcess plain([&](int) { RunPlainEchoLoop(plainSocket); });
    ChildProcess batched([&](int) { RunBatchedEchoLoop(batchedSocket); });
    // The order counts: the figures below take index 0 as the server, 1 as the plain loop and 2 as
    // the batched one.
    const std::vector<Target> targets = {{"server", server.Pid(), server.Address()},
                                         {"plain loop", plain.Pid(), plainSocket.Local()},
                                         {"batched loop", batched.Pid(), batchedSocket.Local()}};

    std::vector<sockaddr_in> addresses;
    for (const Target& target : targets)
        addresses.push_back(target.address);
    const std::vector<LatencySamples> latency = SampleLatency(addresses, kLatencyRounds);

    std::vector<ThroughputTotals> totals(targets.size());
    // The targets take turns within a round instead of having their five runs in a row, so a
    // passing load on the machine does not fall on one target alone.
    for (int round = 0; round < kThroughputRounds; ++round)
    {
        for (size_t i = 0; i < targets.size(); ++i)
        {
            // MeasureThroughput returns once its client process is done, so the two readings
            // around it enclose the target's whole work for that run. The client's own CPU is not
            // in them, as it is spent in another process.
            const double cpuBefore = CpuSeconds(targets[i].pid);
            const ThroughputRun run = MeasureThroughput(targets[i].address, kThroughputRunSeconds);
            // CPU time in /proc moves in whole clock ticks, often 10 ms; summed over five runs,
            // that rounding weighs little.
            totals[i].targetCpuSeconds += CpuSeconds(targets[i].pid) - cpuBefore;
            totals[i].runs.seconds += run.seconds;
            totals[i].runs.sent += run.sent;
            totals[i].runs.answered += run.answered;
            totals[i].runs.lost += run.lost;
            totals[i].runs.clientCpuSeconds += run.clientCpuSeconds;
        }
    }

    const std::string samples = " of " + std::to_string(kLatencyRounds);
    for (size_t i = 0; i < targets.size(); ++i)
    {
        const std::string& name = targets[i].name;
        PrintFigure("PING round trip, median, " + name + " (µs)", Fixed(Percentile(latency[i].microseconds, 0.5), 1));
        PrintFigure("PING round trip, 99th percentile, " + name + " (µs)",
                    Fixed(Percentile(latency[i].microseconds, 0.99), 1));
        PrintFigure("PING round trips lost, " + name, std::to_string(latency[i].lost) + samples);
    }
    for (size_t i = 0; i < targets.size(); ++i)
    {
        const std::string& name = targets[i].name;
        const ThroughputTotals& t = totals[i];
        PrintFigure("PING throughput, " + name + " (answers/s)", Fixed(t.Rate(), 0));
        PrintFigure("PING throughput, answers lost, " + name,
                    std::to_string(t.runs.lost) + " of " + std::to_string(t.runs.sent));
        // The target belongs to the server; the loops are there for comparison and get an empty
        // column.
        PrintFigure("CPU per answer, " + name + " (µs)", Fixed(t.CpuPerReplyMicroseconds(), 2),
                    i == 0 ? kTargetCpuPerReply : "");
        // Near 100 the client was the limit, and the answers per second tell less about the target
        // than about the client.
        PrintFigure("throughput client's CPU while loading the " + name + " (% of a core)",
                    Fixed(100 * t.runs.clientCpuSeconds / t.runs.seconds, 0));
    }
    const ThroughputTotals& s = totals[0];
    const ThroughputTotals& p = totals[1];
    const ThroughputTotals& b = totals[2];
    // 80,000 answers a second against the batched loop's 100,000 give 0.80. The floor of 1.0 keeps
    // a loop that gave no answers from causing a division by zero.
    PrintFigure("PING throughput, server / batched loop", Fixed(s.Rate() / std::max(b.Rate(), 1.0), 2),
                kTargetThroughputRatio);
    // Here below 1 is good: 4 µs against the plain loop's 5 µs give 0.80. The tiny floor again
    // only prevents dividing by zero.
    PrintFigure("CPU per answer, server / plain loop",
                Fixed(s.CpuPerReplyMicroseconds() / std::max(p.CpuPerReplyMicroseconds(), 1e-9), 2),
                kTargetCpuPerReplyRatio);
}

// Kernel drops on the simulated clients' own sockets: above 0, the clients (not
// the server) lost polls.
unsigned long SimulatedClientDrops(int count)
{
    // Goes through the whole machine's UDP sockets in one pass and picks the clients' by local
    // address and port, so it needs no process ids of the client processes. The kernel's counters
    // run from each socket's opening, so the sum covers the run so far.
    unsigned long drops = 0;
    for (const UdpSocketEntry& entry : UdpSockets())
    {
        // An index outside 0 to count - 1 is a socket that is none of this run's clients.
        const int index = SimulatedClientIndex(entry.ip, entry.port);
        if (index >= 0 && index < count)
            drops += entry.drops;
    }
    return drops;
}

std::string Count(long long count)
{
    return std::to_string(count);
}

// Answering clients the server dropped, by the clients' own view and the server's list.
struct Dropped
{
    // The list had every record it announced: missing and total count.
    bool listComplete = false;
    // Clients that had joined and received a closing notice.
    long long closed = 0;
    // Clients that had joined and are not in the server's list; stays 0 when the list is
    // incomplete.
    long long missing = 0;
    // Clients with either sign, each counted once, so it can be less than the sum of the two.
    long long total = 0;

    // Without a whole list the clients that vanished silently cannot be told from records that
    // were lost on the way, so the closing notices give just a lower bound.
    std::string TotalText() const { return listComplete ? Count(total) : "at least " + Count(closed); }
};

// Sets two views side by side: what each simulated client knows of itself (joined, closed) and
// which clients the server's status lists. count is the number of clients in the run, and the
// view's lists are read up to that index.
Dropped CountDropped(const ClientsReport& view, const StatusReply& status, int count)
{
    // One mark for each client, so a record that comes twice counts once and the order of the
    // records does not matter.
    std::vector<bool> listed(static_cast<size_t>(count), false);
    for (const int index : status.recordClients)
        if (index >= 0 && index < count)
            listed[static_cast<size_t>(index)] = true;
    Dropped dropped;
    dropped.listComplete = status.Complete();
    for (size_t i = 0; i < static_cast<size_t>(count); ++i)
    {
        // A client that was never admitted cannot have been dropped; Join already shows it as
        // missing from the joined.
        if (!view.joined[i])
            continue;
        // A missing record is evidence only when the list came whole.
        const bool gone = dropped.listComplete && !listed[i];
        dropped.closed += view.closed[i];
        dropped.missing += gone;
        // With 3 clients closed, 4 missing and 2 of them both, closed is 3, missing 4 and total 5.
        dropped.total += view.closed[i] || gone;
    }
    return dropped;
}

// A second of CPU time per second as a percentage of one core.
std::string CoreShare(double cpuSeconds, double seconds)
{
    // 0.6 s of CPU over 5 s are 12.0 %; a process with several busy threads can pass 100.
    return Fixed(100 * cpuSeconds / seconds, 1);
}

// One held-clients run: a fresh server, the simulated clients joined to it, and a
// probe pinging the server beside a batched echo loop (the control).
class HeldClients
{
public:
    // The members are set up in the order of their declaration: the server and the control socket
    // come before the clients and the probe that need their addresses, and the socket before the
    // echo loop's process that serves it.
    HeldClients(const std::string& binary, int count, int clientsPerProcess) :
        m_Count(count),
        m_Name(Count(count) + " clients: "),
        m_Server(binary, kClientTimeoutSeconds, kTeacherDigest),
        m_ControlSocket(kLoopback),
        m_Control([this](int) { RunBatchedEchoLoop(m_ControlSocket); }),
        m_Clients(SchoolJoinPlan(m_Server.Address(), count), clientsPerProcess),
        m_Probe(m_Server.Address(), m_ControlSocket.Local())
    {
    }

    // Waits for the clients' admission. Failing client processes end the benchmark, while clients
    // that were not admitted just show in the figure; the run goes on with those that were.
    void Join()
    {
        JoinReport join;
        if (!m_Clients.WaitJoined(join))
            throw std::runtime_error("the simulated clients' processes failed");
        Figure("joined", Count(join.joined) + " of " + Count(m_Count), "all");
        Figure("the last one joined after (s)", Fixed(join.seconds, 1));
    }

    // Measures the quiet state: the joined clients are held, and the probe's PINGs are the one
    // load added. Call it after Join, or the joining would be counted as holding.
    void Hold(double seconds)
    {
        const pid_t pid = m_Server.Pid();
        // The drops are read before the first and after the last CPU reading, so the walk over the
        // machine's sockets stays outside the measured CPU time.
        const unsigned long dropsBefore = UdpDropsOfProcess(pid);
        const double cpuBefore = CpuSeconds(pid);
        const double clientCpuBefore = m_Clients.CpuSeconds();
        // Blocks for the whole hold while it pings the server and the echo loop; the readings
        // before and after it enclose the same span.
        const Watch hold = m_Probe.Run(seconds);
        const double cpu = CpuSeconds(pid) - cpuBefore;
        const double clientCpu = m_Clients.CpuSeconds() - clientCpuBefore;
        const unsigned long dropsAfter = UdpDropsOfProcess(pid);

        Figure("server CPU over the hold (% of a core)", CoreShare(cpu, seconds), kTargetHeldCpu);
        // /proc gives kilobytes: 65,536 of them are printed as 64.0. VmRSS is the memory at the
        // end of the hold, VmHWM below the highest since the server started.
        Figure("server resident memory (MB)", Fixed(MemoryKilobytes(pid, "VmRSS") / 1024.0, 1), kTargetHeldMemory);
        Figure("server resident memory, peak (MB)", Fixed(MemoryKilobytes(pid, "VmHWM") / 1024.0, 1));
        // The server was started for this run, so what its socket had dropped before the hold fell
        // into the join.
        Figure("kernel drops on the server's socket during the join", Count(dropsBefore));
        Figure("kernel drops on the server's socket during the hold", Count(dropsAfter - dropsBefore));
        Figure("longest gap between PING answers, PING every " + std::to_string(ServerProbe::kIntervalMs) + " ms (ms)",
               Fixed(hold.server.longestGapMs, 0), kTargetPingGap);
        // Both gaps come from the same run of the probe: a long gap in both points to the machine,
        // a long one in the server's alone to the server.
        Figure("the same gap of a batched echo loop beside it, the machine's share (ms)",
               Fixed(hold.control.longestGapMs, 0));
        Figure("PINGs unanswered during the hold",
               Count(hold.server.sent - hold.server.answered) + " of " + Count(hold.server.sent));
        const int processes = m_Clients.Processes();
        Figure("simulated clients' CPU over the hold, " + Count(processes) +
                   (processes == 1 ? " process" : " processes") + " (% of a core)",
               CoreShare(clientCpu, seconds));
    }

    // The status reply timed beside the pings, and the server's list against the
    // clients' own view.
    void Status()
    {
        // The list is asked for first and the clients report afterwards, so a closing notice that
        // came during the reply is still in their view.
        Watch watch;
        const StatusReply status = m_Probe.AskStatus(kStatusWaitSeconds, watch);
        const ClientsReport view = Report();
        const Dropped dropped = CountDropped(view, status, m_Count);
        // Kept as the starting point for Flood and Relays, which subtract it to show the drops
        // since; Status therefore has to run before them.
        m_DroppedBefore = dropped.total;

        Figure("wrongly dropped", dropped.TotalText(), kTargetNoneDropped);
        Figure("closing notices to answering clients", Count(dropped.closed));
        Figure("answering clients missing from the server's list",
               dropped.listComplete ? Count(dropped.missing) : "unknown (list incomplete)");
        Figure("polls answered by the clients so far", Count(view.pollsAnswered));
        Figure("kernel drops on the simulated clients' sockets", Count(SimulatedClientDrops(m_Count)));
        // These PINGs ran beside this reply alone, so their gaps are passed on and shown with it.
        StatusFigures("status reply", status, &watch, kTargetStatusSeconds, kTargetStatusPingGap);
        Figure("status reply: kernel drops on the manager's socket", Count(status.drops));
    }

    // Junk from one allowed client while the clients keep answering; a status
    // request in the middle of it. The clients dropped for it show only once
    // their silence passed the time-out, so the count waits that long.
    void Flood()
    {
        const pid_t pid = m_Server.Pid();
        const unsigned long dropsBefore = UdpDropsOfProcess(pid);
        const double cpuBefore = CpuSeconds(pid);
        // The flood runs in the background from here, beside the probe's run of the same length;
        // its rate is collected once that run is over.
        JunkFlood flood(m_Server.Address(), kFloodPerSecond, kFloodSeconds);
        StatusReply status;
        // Pings through the whole flood and asks for the status kFloodStatusAfterSeconds into it,
        // so the gaps and the reply are both taken under the junk.
        Watch watch = m_Probe.Run(kFloodSeconds, &status, kFloodStatusAfterSeconds);
        const double cpu = CpuSeconds(pid) - cpuBefore;
        const double rate = flood.WaitRate();
        // A reply still on its way when the run ends gets more time; what is missing after that
        // shows as an incomplete status.
        m_Probe.FinishStatus(kStatusWaitSeconds, status, watch);
        // Taken before the settling time, so the figure covers the flood and the reply but not the
        // quiet stretch that follows.
        const unsigned long drops = UdpDropsOfProcess(pid) - dropsBefore;
        // 30 s of time-out and 5 s of margin: the count starts 35 s after the flood. Counted at
        // once, clients whose answers were lost in the flood would still stand in the list.
        m_Probe.Run(kClientTimeoutSeconds + kFloodSettleMarginSeconds);
        Watch afterWatch;
        const StatusReply after = m_Probe.AskStatus(kStatusWaitSeconds, afterWatch);
        const Dropped dropped = CountDropped(Report(), after, m_Count);

        Figure("flood: junk datagrams sent per second, for " + Fixed(kFloodSeconds, 0) + " s", Fixed(rate, 0));
        Figure("flood: server CPU (% of a core)", CoreShare(cpu, kFloodSeconds));
        Figure("flood: kernel drops on the server's socket", Count(drops));
        Figure("flood: longest gap between PING answers (ms)", Fixed(watch.server.longestGapMs, 0));
        Figure("flood: the same gap of the batched echo loop (ms)", Fixed(watch.control.longestGapMs, 0));
        StatusFigures("flood: status reply asked " + Fixed(kFloodStatusAfterSeconds, 0) + " s in", status, nullptr,
                      kTargetFloodStatusSeconds);
        // With 7 clients dropped by now and 2 before the flood, the flood is charged with 5.
        Figure("flood: wrongly dropped, counted " + Fixed(kClientTimeoutSeconds + kFloodSettleMarginSeconds, 0) +
                   " s after it",
               dropped.listComplete ? Count(dropped.total - m_DroppedBefore) : "at least " + Count(dropped.closed),
               kTargetNoneDropped);
    }

    // The relays beside the held clients, each window measured as the one without.
    void Relays()
    {
        // The window the others are compared with comes first, before any relay has put load on
        // the server or the machine.
        Window("without relays", MeasureWindow(kRelayWindowSeconds));

        // A teacher's small file for a student who never answers: two offers of 5 s.
        {
            // The block ends the actors before the next part starts, since the same teacher
            // address is used again there. The two offers of 5 s add up to the window's 10 s, so
            // the window sees the whole relay.
            RelayPair absent(m_Server.Address(), kTeacherIp, kAbsentStudentIp, kSmallRelayBytes, RelayWay::TO_ABSENT,
                             1);
            Window("beside a relay to an absent student", MeasureWindow(kRelayWindowSeconds));
            RelayFigures figures;
            if (!absent.Stop(figures, true))
                throw std::runtime_error("the absent student's relay actors failed");
            // Success here is the failure notice: a teacher left without word would wait for a
            // student who never comes.
            Figure("relays: the teacher of the absent student was told the relay failed",
                   figures.toldFailed > 0 ? "yes" : "no", kTargetYes);
        }

        // The same 50 MB files moved straight between the two, past the server: what
        // the relays' load costs the machine without the relays.
        {
            // The 0 sets no number of files: they follow one another until Stop, so the load lasts
            // through the window, whatever time one file takes.
            RelayPair direct(m_Server.Address(), kTeacherIp, kStudentIp, kLargeRelayBytes, RelayWay::DIRECT, 0);
            Window("beside 50 MB moved past the server", MeasureWindow(kRelayWindowSeconds));
            RelayFigures figures;
            // The result is checked before anything is printed: figures of actors that failed
            // would look like a relay that moved nothing.
            if (!direct.Stop(figures))
                throw std::runtime_error("the actors moving files past the server failed");
            RelayResult("50 MB moved past the server during the window", figures);
        }

        // 50 MB files to a student who takes them, one after another through the window.
        {
            RelayPair present(m_Server.Address(), kTeacherIp, kStudentIp, kLargeRelayBytes, RelayWay::THROUGH_SERVER,
                              0);
            // The fixed limits do not fit here, as moving 50 MB files loads the machine by itself;
            // the target text sends the reader to the window before this one.
            Window("beside 50 MB relays", MeasureWindow(kRelayWindowSeconds), kTargetAsWithout);
            RelayFigures figures;
            if (!present.Stop(figures))
                throw std::runtime_error("the 50 MB relay actors failed");
            RelayResult("50 MB relays during the window", figures);
        }

        // Under a PING flood from one address.
        {
            // Started before the relay, so the files' first offer already meets the flood.
            JunkFlood pings(m_Server.Address(), {TestSupport::PackMessage({QVTag::Ping})}, kPingFloodIp,
                            kRelayPingFloodPerSecond, kFloodRelaySeconds);
            RelayPair relay(m_Server.Address(), kTeacherIp, kStudentIp, kLargeRelayBytes, RelayWay::THROUGH_SERVER,
                            kFloodRelays);
            // Returns when the three files have come or after 10,000 ms, whichever is first; files
            // still missing then show in the whole / sent figure.
            relay.WaitReceived(kFloodRelays, static_cast<int>(kFloodRelaySeconds * 1000));
            RelayFigures figures;
            // The outcome is kept and judged after the flood's rate is printed, so the rate is in
            // the output even when the relay's actors failed.
            const bool stopped = relay.Stop(figures);
            Figure("relays: PING flood from one address, sent per second", Fixed(pings.WaitRate(), 0));
            if (!stopped)
                throw std::runtime_error("the relay actors under the PING flood failed");
            RelayResult("50 MB relays under the PING flood", figures);
        }

        // Under a client flood with a status request in it.
        {
            // A client flood of 20,000 a second, a fifth of the PING flood's rate, with the relay
            // and a status request running into it at the same time.
            JunkFlood junk(m_Server.Address(), kRelayClientFloodPerSecond, kFloodRelaySeconds);
            RelayPair relay(m_Server.Address(), kTeacherIp, kStudentIp, kLargeRelayBytes, RelayWay::THROUGH_SERVER,
                            kFloodRelays);
            Watch watch;
            // Blocks until the reply is whole or its wait is over, while the relay goes on in
            // processes of its own; only then are the files waited for.
            const StatusReply status = m_Probe.AskStatus(kStatusWaitSeconds, watch);
            relay.WaitReceived(kFloodRelays, static_cast<int>(kFloodRelaySeconds * 1000));
            RelayFigures figures;
            const bool stopped = relay.Stop(figures);
            Figure("relays: client flood, junk sent per second", Fixed(junk.WaitRate(), 0));
            if (!stopped)
                throw std::runtime_error("the relay actors under the client flood failed");
            StatusFigures("relays: status reply in the client flood", status, nullptr, "");
            RelayResult("50 MB relays under a status request and the client flood", figures);
        }

        // One more status after all the relays, to see whether clients that kept answering were
        // lost on the way.
        Watch watch;
        const StatusReply after = m_Probe.AskStatus(kStatusWaitSeconds, watch);
        const Dropped dropped = CountDropped(Report(), after, m_Count);
        Figure("relays: answering clients wrongly dropped over the relays",
               dropped.listComplete ? Count(dropped.total - m_DroppedBefore) : "at least " + Count(dropped.closed),
               kTargetNoneDropped);
    }

private:
    // Throws when a client process gives no report, so callers can count on a whole view and need
    // no check of their own.
    ClientsReport Report()
    {
        ClientsReport view;
        if (!m_Clients.Report(view))
            throw std::runtime_error("the simulated clients gave no report");
        return view;
    }

    // What one measuring window saw: the joins, the status replies and the PINGs.
    struct WindowFigures
    {
        // A share of one core, 1 for a full one; Window multiplies it by 100 for printing.
        double serverCpuShare = 0;
        JoinFigures joins;
        double longestStatusSeconds = 0;
        int statusAsked = 0;
        // Less than statusAsked when a reply lacked its end or some of its records within the
        // wait.
        int statusComplete = 0;
        Watch watch;
    };

    // Joins the figures of two stretches of pinging: the longer gap wins and the counts add up.
    // Gaps of 40 and 70 ms make 70, and 50 and 50 PINGs sent make 100.
    static void Merge(ProbeFigures& into, const ProbeFigures& more)
    {
        into.longestGapMs = std::max(into.longestGapMs, more.longestGapMs);
        into.sent += more.sent;
        into.answered += more.answered;
    }

    // The same measurement for each window, so that the windows can be compared: a join prober in
    // the background, and in the foreground a status request and a pause by turns, both with
    // PINGs. The caller starts the relay beforehand and stops it afterwards.
    WindowFigures MeasureWindow(double seconds)
    {
        WindowFigures figures;
        const double cpuBefore = CpuSeconds(m_Server.Pid());
        // Runs beside the loop for the same number of seconds; its figures are fetched after the
        // loop.
        JoinProbe joins(m_Server.Address(), seconds, kJoinIntervalMs);
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        // The end is looked at between rounds, so a round begun shortly before it still runs out:
        // its reply and then the half second of pause.
        while (std::chrono::steady_clock::now() < end)
        {
            Watch watch;
            const StatusReply status = m_Probe.AskStatus(kStatusWaitSeconds, watch);
            ++figures.statusAsked;
            // Adds 1 for a whole reply and 0 otherwise. The line below takes incomplete replies in
            // too, so one that never ended shows as a long wait instead of vanishing.
            figures.statusComplete += status.Complete();
            figures.longestStatusSeconds = std::max(figures.longestStatusSeconds, status.seconds);
            // The pause is a probe run and not a sleep: the PINGs go on, and a gap between two
            // status replies is seen as well.
            const Watch pause = m_Probe.Run(kStatusPauseSeconds);
            // The cast gives both pointers one type; &watch alone is a pointer to a non-const
            // Watch, and the list's type could not be deduced from two different ones.
            for (const Watch* part : {static_cast<const Watch*>(&watch), &pause})
            {
                Merge(figures.watch.server, part->server);
                Merge(figures.watch.control, part->control);
            }
        }
        if (!joins.Wait(figures.joins))
            throw std::runtime_error("the join prober failed");
        figures.serverCpuShare = (CpuSeconds(m_Server.Pid()) - cpuBefore) / seconds;
        return figures;
    }

    // Prints one window under its name. An empty target keeps the fixed limits for joins and
    // status replies and leaves the PING gap without one; a given text takes the place of all
    // three.
    void Window(const std::string& name, const WindowFigures& w, const char* target = "")
    {
        const std::string prefix = "relays, " + name + ": ";
        Figure(prefix + "longest join answer (ms)", Fixed(w.joins.longestMs, 0), *target ? target : kTargetRelayJoinMs);
        Figure(prefix + "joins unanswered", Count(w.joins.unanswered) + " of " + Count(w.joins.joins), "0");
        Figure(prefix + "longest status reply of " + Count(m_Count) + " clients (s)", Fixed(w.longestStatusSeconds, 3),
               *target ? target : kTargetRelayStatusSeconds);
        Figure(prefix + "status replies complete", Count(w.statusComplete) + " of " + Count(w.statusAsked), kTargetAll);
        Figure(prefix + "longest gap between PING answers (ms)", Fixed(w.watch.server.longestGapMs, 0), target);
        Figure(prefix + "the same gap of the batched echo loop (ms)", Fixed(w.watch.control.longestGapMs, 0));
        Figure(prefix + "PINGs unanswered",
               Count(w.watch.server.sent - w.watch.server.answered) + " of " + Count(w.watch.server.sent));
        Figure(prefix + "server CPU (% of a core)", Fixed(100 * w.serverCpuShare, 1));
    }

    // A file counts as whole only when it arrived intact, so 2 / 3 can mean a damaged file as well
    // as a missing one; the last figure tells whether the teacher heard of a failure.
    void RelayResult(const std::string& name, const RelayFigures& figures)
    {
        Figure("relays: " + name + ", whole / sent", Count(figures.intact) + " / " + Count(figures.sent), kTargetAll);
        Figure("relays: " + name + ", longest (s)", Fixed(figures.longestSeconds, 2));
        Figure("relays: " + name + ", teacher told of a failure", Count(figures.toldFailed), "0");
    }

    // watch: the pings beside this reply alone, their gaps shown too; null when they
    // ran longer than the reply.
    void StatusFigures(const std::string& name, const StatusReply& status, const Watch* watch, const char* target,
                       const char* pingTarget = "")
    {
        // Seconds without the word incomplete are the time to a full reply; with it, they are how
        // long the reply was followed before it was given up.
        Figure(name + ": complete to its end marker (s)",
               status.Complete() ? Fixed(status.seconds, 3) : "incomplete after " + Fixed(status.seconds, 3), target);
        // Shows how much of an incomplete reply came. Without the header the announced number is
        // unknown, which is printed as such and not as 0.
        Figure(name + ": records received / announced",
               Count(static_cast<long long>(status.recordClients.size())) + " / " +
                   (status.headerCame ? Count(status.headerCount) : "no header"));
        Figure(name + ": end marker received", status.endCame ? "yes" : "no");
        // A run longer than the reply has gaps that say nothing about the reply, so they are left
        // to the caller to print.
        if (!watch)
            return;
        Figure(name + ": longest gap between PING answers meanwhile (ms)", Fixed(watch->server.longestGapMs, 0),
               pingTarget);
        Figure(name + ": the same gap of the batched echo loop (ms)", Fixed(watch->control.longestGapMs, 0));
    }

    // Puts the run's name in front, as in "10000 clients: joined", so that the same figure of two
    // runs can be told apart in the output.
    void Figure(const std::string& name, const std::string& value, const std::string& target = std::string())
    {
        PrintFigure(m_Name + name, value, target);
    }

    // The order of the members is part of the design. They are built from top to bottom and
    // destroyed from bottom to top: the probe and the clients go first, then the echo loop's
    // process, then its socket and the server.
    int m_Count;
    std::string m_Name;
    ServerUnderTest m_Server;
    UdpSocket m_ControlSocket;
    ChildProcess m_Control;
    SimulatedClients m_Clients;
    ServerProbe m_Probe;
    // The dropped clients as Status counted them; 0 until it has run.
    long long m_DroppedBefore = 0;
};

// One held run from start to end, with a server and clients of its own that end with run. Join,
// Hold and Status always come in this order, since Hold needs joined clients and Status sets the
// count that the flood and the relays subtract.
void MeasureHeldClients(const Options& options, int count, int clientsPerProcess)
{
    PrintHeading(Count(count) + " clients held for " + Fixed(options.holdSeconds, 0) + " s (Timeout " +
                 std::to_string(kClientTimeoutSeconds) + " s)");
    HeldClients run(options.binary, count, clientsPerProcess);
    run.Join();
    run.Hold(options.holdSeconds);
    run.Status();
    // The flood and the relays belong to one size of run: with the default counts they follow the
    // 10,000 clients and are left out at 50,000 and 100,000. Without a run of that size they do
    // not take place at all.
    if (count == kFloodClients && options.flood)
        run.Flood();
    if (count == kRelayClients && options.relay)
        run.Relays();
}

// The bytes the server writes to its log while it lives, across moves of the file:
// its size is looked at every kLogLookMs, and a file that became smaller was
// moved aside with (about) the size last seen.
class LogGrowth
{
public:
    // A shorter time loses less of what is written between the last look and a move of the file,
    // at the price of opening the file more often.
    static constexpr int kLogLookMs = 20;

    // The thread starts looking at once, so the watch begins with the object and needs no separate
    // start.
    LogGrowth() :
        m_Thread([this] {
            // Ends at the first check after the destructor has set the flag, at most about one
            // sleep later.
            while (!m_Stop)
            {
                Look();
                std::this_thread::sleep_for(std::chrono::milliseconds(kLogLookMs));
            }
        })
    {
    }
    // The flag has to be set before the join, or the thread would never end and the join would
    // wait for ever; a thread that is not joined would end the program when destroyed.
    ~LogGrowth()
    {
        m_Stop = true;
        m_Thread.join();
    }
    // What has been written since the watch began.
    long long Bytes()
    {
        // Looks once more itself, so that what was written since the thread's last look is in the
        // sum.
        Look();
        return m_Written;
    }

private:
    void Look()
    {
        // The thread and a caller of Bytes can look at the same time; unguarded, both could add
        // the same growth before either had stored the new size.
        std::lock_guard<std::mutex> lock(m_Mutex);
        // Opened at its end, the file gives its size as the read position. A file that is not
        // there, as in the moment of a move, counts as size 0.
        std::ifstream file(TestSupport::QuorvisServerRunner::LogPath(), std::ios::binary | std::ios::ate);
        const long long size = file ? static_cast<long long>(file.tellg()) : 0;
        // The first look just sets the starting size: what the log held before the watch is not
        // growth.
        if (m_Last < 0)
            m_Last = size;
        // From 1,000 to 1,300 bytes adds 300. If the next look finds 200, the file was replaced
        // and all 200 are new, so the sum is 500.
        m_Written += size >= m_Last ? size - m_Last : size;
        m_Last = size;
    }

    std::mutex m_Mutex;
    // -1 stands for no look so far; 0 would not do, as an empty or missing log has that size.
    long long m_Last = -1;
    // Atomic because Bytes reads it after Look has released the lock, while the thread may be
    // adding to it.
    std::atomic<long long> m_Written{0};
    std::atomic<bool> m_Stop{false};
    std::thread m_Thread; // last: it starts once the rest stands
};

// Numbers in a row as text: first 100000 and count 3 give "100000", "100001" and "100002". A count
// of 0 gives an empty list.
std::vector<std::string> Ids(int first, int count)
{
    std::vector<std::string> ids;
    for (int i = 0; i < count; ++i)
        ids.push_back(std::to_string(first + i));
    return ids;
}

// A message: the tag, then the strings of each part in order.
std::vector<std::string> Message(const std::string& tag, const std::vector<std::vector<std::string>>& parts)
{
    // Tag T with the parts {"2"}, {"7", "9"} and {"0"} becomes T, 2, 7, 9, 0. The bounds between
    // the parts are lost, so a message that needs them has to carry its own count.
    std::vector<std::string> message = {tag};
    for (const std::vector<std::string>& part : parts)
        message.insert(message.end(), part.begin(), part.end());
    return message;
}

// One kind of classroom flood: from the teacher, from a copy without the role,
// or joins and exits from forged sources.
struct ClassroomFloodRow
{
    // Goes into the name of each figure printed for the row.
    std::string name;
    double seconds;
    // Decides in Start from which address the flood comes and whether it has the teacher's digest:
    // TEACHER has it, COPY sends an empty one, and CHURN uses a range of addresses.
    enum Sender
    {
        TEACHER,
        COPY,
        CHURN
    } sender;
    // What a TEACHER or COPY flood sends; empty for CHURN, whose constructor takes no messages.
    std::vector<std::vector<std::string>> messages;
};

// All floods run against one server with one class, so a later row meets a server that has been
// through the earlier ones. The constructor admits the class, Rows builds messages from the ids it
// was given, Measure runs a row, and Stop ends the server and so has to come last.
class ClassroomFloods
{
public:
    explicit ClassroomFloods(const std::string& binary) :
        m_Server(binary, kClassroomTimeoutSeconds, kTeacherDigest),
        m_ControlSocket(kLoopback),
        m_Control([this](int) { RunBatchedEchoLoop(m_ControlSocket); }),
        m_Probe(m_Server.Address(), m_ControlSocket.Local())
    {
        const TestSupport::UdpEndpoint server{"127.0.0.1", m_Server.Port()};
        for (int i = 0; i < kClassroomStudents; ++i)
        {
            // The peers are kept for as long as the object lives: their sockets stay open, so the
            // ports the server knows the students by stay theirs.
            m_Students.push_back(std::make_unique<TestSupport::RawUdpPeer>(kClassroomStudentAddress));
            const std::vector<std::string> reply =
                m_Students.back()->Ask(TestSupport::SessionStartMessage("bench-student-" + std::to_string(i)), server,
                                       QVTag::SessionReply, kAnswerWaitMs);
            // An admission is the tag and the student's id, two strings. Anything else stops the
            // benchmark here, because the rows need a valid id for each student.
            if (reply.size() != 2)
                throw std::runtime_error("a student was not admitted");
            m_StudentIds.push_back(reply[1]);
        }
    }

    // Builds the floods in the order they are run; the first row is also the one Stop uses for the
    // SIGTERM. It reads the students' ids, among them the first one by index, which the
    // constructor has made sure of.
    std::vector<ClassroomFloodRow> Rows() const
    {
        const std::vector<std::string> absent = Ids(kFirstAbsentId, kAbsentHolders);
        // Two of the request kinds, RequestFiles and SendFiles, carry the number of ids as a
        // string in front of them. It has to match the ids that follow, so both are made from the
        // same constant or list.
        const std::vector<std::string> count = {std::to_string(kAbsentHolders)};
        const std::vector<std::string> students = m_StudentIds;
        const std::vector<std::string> studentCount = {std::to_string(students.size())};
        return {
            {"RequestFiles naming " + Count(kAbsentHolders) + " ids that are no client",
             kClassroomFloodSeconds,
             ClassroomFloodRow::TEACHER,
             {Message(QVTag::RequestFiles, {count, absent, {"0"}})}},
            {"RequestFiles naming the " + Count(kClassroomStudents) + " students",
             kClassroomFloodSeconds,
             ClassroomFloodRow::TEACHER,
             {Message(QVTag::RequestFiles, {studentCount, students, {"0"}})}},
            {"joins and exits from new ports on " + Count(kChurnAddresses) + " addresses",
             kChurnFloodSeconds,
             ClassroomFloodRow::CHURN,
             {}},
            {"ListClients of students and teachers",
             kClassroomFloodSeconds,
             ClassroomFloodRow::TEACHER,
             {{QVTag::ListClients, "1", "1"}}},
            {"NotifyClients naming the students and " + Count(kAbsentHolders) + " ids that are no client",
             kClassroomFloodSeconds,
             ClassroomFloodRow::TEACHER,
             {Message(QVTag::NotifyClients, {students, absent})}},
            {"StudentRequest freezing a student",
             kClassroomFloodSeconds,
             ClassroomFloodRow::TEACHER,
             {{QVTag::StudentRequest, students[0], "1", "Eyes to the front"}}},
            {"StopRequestedFiles", kClassroomFloodSeconds, ClassroomFloodRow::TEACHER, {{QVTag::StopRequestedFiles}}},
            {"SendFiles to the students, never connected",
             kClassroomFloodSeconds,
             ClassroomFloodRow::TEACHER,
             {Message(QVTag::SendFiles, {studentCount, students, {"0", "1", "score", "0"}})}},
            {"TakeTeacherRole with a wrong digest",
             kClassroomFloodSeconds,
             ClassroomFloodRow::COPY,
             {{QVTag::TakeTeacherRole, "00000000000000000000000000000000"}}},
            {"ScoreName", kClassroomFloodSeconds, ClassroomFloodRow::COPY, {{QVTag::ScoreName, "Etude"}}},
        };
    }

    // Runs one flood with everything beside it: the PINGs, the joins, a status request and the
    // watch over the log. The starting values are read after Start has returned, so the flooding
    // client's own admission is not charged to the flood.
    void Measure(const ClassroomFloodRow& row)
    {
        const pid_t pid = m_Server.Pid();
        // Made before the flood so that its thread is already watching; the value read below is
        // then subtracted, which leaves out the log lines of the admission.
        LogGrowth log;
        const std::unique_ptr<ClassroomFlood> flood = Start(row);
        const long long logBefore = log.Bytes();
        const unsigned long dropsBefore = UdpDropsOfProcess(pid);
        const double cpuBefore = CpuSeconds(pid);
        // Lasts as long as the row, beside the probe's run, so the join figures fall within the
        // flood.
        JoinProbe joins(m_Server.Address(), row.seconds, kJoinIntervalMs);
        StatusReply status;
        Watch watch = m_Probe.Run(row.seconds, &status, kClassroomStatusAfterSeconds);
        // Read straight after the run: waiting for the flood's process, the rest of the status
        // reply and the log would otherwise add time in which the server has little to do.
        const double cpu = CpuSeconds(pid) - cpuBefore;
        const double rate = flood->WaitRate();
        m_Probe.FinishStatus(kStatusWaitSeconds, status, watch);
        JoinFigures joined;
        if (!joins.Wait(joined))
            throw std::runtime_error("the join prober failed");
        // Lines the server had not yet written when the flood ended still belong to it, so the log
        // gets half a second to take them in.
        std::this_thread::sleep_for(std::chrono::milliseconds(kLogSettleMs));
        // Divided by the flood's length, without the settling time: 300,000 bytes from a row of 60
        // s are 5,000 bytes a second.
        const double logRate = static_cast<double>(log.Bytes() - logBefore) / row.seconds;

        const std::string prefix = "classroom flood, " + row.name + ": ";
        PrintFigure(prefix + "datagrams sent per second", Fixed(rate, 0));
        PrintFigure(prefix + "longest gap between PING answers (ms)", Fixed(watch.server.longestGapMs, 0),
                    kTargetFloodGapMs);
        PrintFigure(prefix + "the same gap of the batched echo loop (ms)", Fixed(watch.control.longestGapMs, 0));
        PrintFigure(prefix + "PINGs unanswered",
                    Count(watch.server.sent - watch.server.answered) + " of " + Count(watch.server.sent), "0");
        PrintFigure(prefix + "longest join answer (ms)", Fixed(joined.longestMs, 0), kTargetFloodGapMs);
        PrintFigure(prefix + "joins unanswered", Count(joined.unanswered) + " of " + Count(joined.joins), "0");
        PrintFigure(prefix + "status reply to its end marker (s)",
                    status.Complete() ? Fixed(status.seconds, 3) : "incomplete after " + Fixed(status.seconds, 3),
                    "under 0.1");
        PrintFigure(prefix + "log growth (bytes/s)", Fixed(logRate, 0));
        PrintFigure(prefix + "server CPU (% of a core)", CoreShare(cpu, row.seconds));
        // Read at the very end, so drops during the status reply's last part and the settling time
        // are in the figure too.
        PrintFigure(prefix + "kernel drops on the server's socket", Count(UdpDropsOfProcess(pid) - dropsBefore));
    }

    // SIGTERM in the middle of the flood: the seconds until the server has ended.
    void Stop(const ClassroomFloodRow& row)
    {
        // Start returns once the flood is ready, so the SIGTERM falls about 2 s into a row of 5 s,
        // with requests still coming in.
        const std::unique_ptr<ClassroomFlood> flood = Start(row);
        std::this_thread::sleep_for(std::chrono::duration<double>(kSigtermAfterSeconds));
        const double seconds = m_Server.SecondsToStop();
        // A negative time means the server had not ended when the runner stopped waiting, and is
        // printed in words so that it cannot be read as a fast stop.
        PrintFigure("classroom flood, " + row.name + ": SIGTERM " + Fixed(kSigtermAfterSeconds, 0) +
                        " s in, the server ended after (s)",
                    seconds < 0 ? "not within the runner's bound" : Fixed(seconds, 3), kTargetStopSeconds);
        // The rate is of no interest here; the call waits for the flood's process to finish before
        // flood is destroyed.
        flood->WaitRate();
    }

private:
    static constexpr int kAnswerWaitMs = 5000;

    // Starts the row's flood and hands it to the caller, who has to collect it with WaitRate. It
    // comes back only when the flood is ready, so measuring can begin at once.
    std::unique_ptr<ClassroomFlood> Start(const ClassroomFloodRow& row)
    {
        std::unique_ptr<ClassroomFlood> flood;
        // Joins and exits need many sources, so this kind is given a first address and a number of
        // them instead of one address, a digest and messages.
        if (row.sender == ClassroomFloodRow::CHURN)
            flood.reset(new ClassroomFlood(m_Server.Address(), kChurnFirstIp, kChurnAddresses, kClassroomFloodPerSecond,
                                           row.seconds));
        else
            flood.reset(new ClassroomFlood(
                m_Server.Address(), row.sender == ClassroomFloodRow::TEACHER ? kClassroomTeacherIp : kClassroomCopyIp,
                row.sender == ClassroomFloodRow::TEACHER ? kTeacherDigest : "", row.messages, kClassroomFloodPerSecond,
                row.seconds));
        // A flood from a client that was not admitted would measure how the server turns strangers
        // away, not the requests the row names, so the benchmark stops instead.
        if (!flood->WaitReady())
            throw std::runtime_error("the flooding copy was not admitted");
        return flood;
    }

    // As in HeldClients, the order serves the construction and the end: the probe and the echo
    // loop need the addresses and sockets above them, and go before them.
    ServerUnderTest m_Server;
    UdpSocket m_ControlSocket;
    ChildProcess m_Control;
    ServerProbe m_Probe;
    std::vector<std::unique_ptr<TestSupport::RawUdpPeer>> m_Students;
    std::vector<std::string> m_StudentIds;
};

void MeasureClassroomFloods(const std::string& binary)
{
    PrintHeading("Classroom floods: " + Count(kClassroomFloodPerSecond) + " requests a second for " +
                 Fixed(kClassroomFloodSeconds, 0) + " s each, beside a class of " + Count(kClassroomStudents));
    // The class is admitted here, before the rows are asked for, since they contain its ids.
    ClassroomFloods floods(binary);
    const std::vector<ClassroomFloodRow> rows = floods.Rows();
    for (const ClassroomFloodRow& row : rows)
        floods.Measure(row);
    // Ends the server, so it follows the last Measure. The next measurement is given just the
    // program's path and does not use this server.
    floods.Stop(rows.front());
    MeasureTeacherUnderFloods(binary);
}

// Session starts all sent at once, none repeated.
void MeasureBurst(const std::string& binary, int clientsPerProcess)
{
    // Shows how many session starts the server takes in when they all arrive together, as opposed
    // to the paced join of the held runs.
    PrintHeading("A burst of " + Count(kBurstClients) + " session starts sent at once");
    ServerUnderTest server(binary, kClientTimeoutSeconds);
    ClientsPlan plan;
    plan.server = server.Address();
    plan.count = kBurstClients;
    // 0 sets no pace: all 2,000 starts go out at once.
    plan.startsPerSecond = 0;
    // With repeats a start that was lost would be made good by the next one and hidden from the
    // count; without them it stays missing from the admitted.
    plan.repeatStarts = false;
    // The clients wait 10 s for the admissions; those that have not come by then count as not
    // admitted.
    plan.joinSeconds = kBurstWaitSeconds;
    SimulatedClients clients(plan, clientsPerProcess);
    JoinReport join;
    if (!clients.WaitJoined(join))
        throw std::runtime_error("the simulated clients' processes failed");
    PrintFigure("burst: session starts admitted", Count(join.joined) + " of " + Count(kBurstClients), "all");
    PrintFigure("burst: the last admission came after (s)", Fixed(join.seconds, 3));
}

} // namespace

// Runs the chosen parts one after another, none beside another, so that they do not load the
// machine for each other. An exception from any part ends the whole benchmark with exit code 1;
// the figures printed until then remain.
int main(int argc, char** argv)
{
    // A child that ended early must not take this process with it on a write.
    std::signal(SIGPIPE, SIG_IGN);
    try
    {
        Options options;
        ReadOptions(argc, argv, options);
        // Worked out once, before any part runs, and used for the burst and the held runs alike.
        const int clientsPerProcess = ClientsPerProcess();
        // Checked before the first measurement, so that a port in use stops the benchmark now and
        // not after minutes of other parts.
        if (!options.clientCounts.empty())
            CheckClientPortsFree();
        // Has to stand before the first server is started and outlive the last one, so it is
        // declared here, around all the parts.
        TestSupport::TempEnv environment;
        PrintMachine();
        if (options.raw)
        {
            MeasureRawLimits(options.binary);
            MeasureBurst(options.binary, clientsPerProcess);
        }
        if (options.classroomFlood)
            MeasureClassroomFloods(options.binary);
        if (options.logDownload)
            MeasureLogDownloads(options.binary);
        // In the order given on the command line, each count with a fresh server; an empty list
        // makes the loop do nothing.
        for (const int count : options.clientCounts)
            MeasureHeldClients(options, count, clientsPerProcess);
    }
    catch (const std::exception& e)
    {
        // Standard output may be buffered when it goes to a file or pipe: flushed first, the
        // figures stand before the error message that ended them.
        std::fflush(stdout);
        std::fprintf(stderr, "bench: %s\n", e.what());
        return 1;
    }
    return 0;
}
