// The control panel's benchmark: what its user waits for. See bench/run-panel.sh, which
// builds it in Release and runs it.
//
// Usage: panel_bench [--clients N,N,...|none] [--log-lines N,N,...|none] [--hold SECONDS]
//                    [--limit SECONDS] [--no-page] [--no-server] [--no-paused] <Quorvis program>
//
// - The clients page's own work at each client count, without the network (processor
//   time of the GUI thread): the first fill, a refresh where every time changed, one
//   where nothing did, a re-sort by each column.
// - The panel against the real server holding that many simulated clients (1,000 per
//   loopback address), the Clients tab opened once the window is up: the window's time
//   to show, the time to the complete table, the longest freeze of the window until
//   the hold after it ends, the panel's peak memory.
// - The same with the Log tab against a server whose log holds that many lines, until
//   the table shows every row the page keeps of it (a bounded window of the newest),
//   and then Save As compared byte for byte with the server's log from the first line
//   the page keeps.
// - Both at once: the largest client count and the longest log on one server, the Log
//   tab open, until both tables are complete: the panel's peak memory with both.
// - The panel against a server paused with SIGSTOP (100,000 simulated clients on it,
//   --paused-clients N): the window's time to show when the panel starts while the
//   server is paused, then the longest stall of the GUI thread for each of the user's
//   actions done right after the server was paused (see PanelPaused.cpp).
// --no-page leaves out the first part, --no-server the others, --no-together the one of
// both at once, --no-paused the last. Every part runs in a process of its own: the
// server, the clients' processes, and the panel (offscreen), so each peak memory is the
// panel's alone.

#include "PanelBench.h"
#include "BenchOptions.h"
#include "BenchSetup.h"
#include "ChildProcess.h"
#include "Report.h"
#include "SimulatedClients.h"

#include "Gui/Controls/GuiControlsModule.h"
#include "Protocol/QVMessageTags.h"
#include "Protocol/QVServerVariables.h"
#include "TestSupport/RawUdpPeer.h"
#include "TestSupport/TempEnv.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

using namespace Bench;

namespace {

const std::vector<int> kDefaultClientCounts = {10000, 100000};
const std::vector<int> kDefaultLogLines = {100000, 1000000};
// Two of the visible page's 10-second refreshes after the table is complete.
const double kDefaultHoldSeconds = 21;
const double kDefaultLimitSeconds = 60;

// The server's time-out of its clients.
const int kClientTimeoutSeconds = 60;

// The log is filled with comments of many lines each, every line shaped as the
// server's own line about a client, so that each becomes one row of the page.
const int kLinesPerComment = 100;
const int kCommentReplyMs = 5000;

// A child that has not ended this long after its limit and hold is stuck.
const int kChildSlackMs = 120000;

const char kTargetShown[] = "within 2 at 1,000,000";
const char kTargetClientsComplete[] = "within 3 at 100,000";
const char kTargetClientsAfterRead[] = "within 0.5 at 100,000, quiet";
const char kTargetClientsFreeze[] = "under 100";
const char kTargetLogFreeze[] = "under 300";
const char kTargetLogMemory[] = "under 400 at 1,000,000";
const char kTargetTogetherMemory[] = "under 400";
// Clients on the paused server: the Clients table full, every page's refresh at scale.
const int kDefaultPausedClients = 100000;

struct Options
{
    std::string binary;
    std::vector<int> clientCounts = kDefaultClientCounts;
    std::vector<int> logLines = kDefaultLogLines;
    double holdSeconds = kDefaultHoldSeconds;
    double limitSeconds = kDefaultLimitSeconds;
    bool page = true;
    bool server = true;
    bool together = true;
    bool paused = true;
    int pausedClients = kDefaultPausedClients;
};

void ReadOptions(int argc, char** argv, Options& options)
{
    ReadCommandLine(
        "panel_bench", argc, argv,
        {
            {"--clients", "N,N,...|none", "the clients of each run against a full server",
             [&options](const std::string& v) { options.clientCounts = WholeNumbers(v, 1, QVProtocol::kMaxClients); }},
            {"--log-lines", "N,N,...|none", "the lines of each run against a large log",
             [&options](const std::string& v) {
                 options.logLines = WholeNumbers(v, 1, std::numeric_limits<int>::max());
             }},
            {"--hold", "SECONDS", "how long the window is watched once its table is complete",
             [&options](const std::string& v) { options.holdSeconds = Seconds(v, 0, kMostSeconds); }},
            {"--limit", "SECONDS", "the wait for the complete table, from the window showing",
             [&options](const std::string& v) { options.limitSeconds = Seconds(v, 0, kMostSeconds); }},
            {"--no-page", nullptr, "without the clients page's own work",
             [&options](const std::string&) { options.page = false; }},
            {"--no-server", nullptr, "without the runs against the real server",
             [&options](const std::string&) { options.server = false; }},
            {"--no-together", nullptr, "without the run of the most clients and the longest log at once",
             [&options](const std::string&) { options.together = false; }},
            {"--no-paused", nullptr, "without the paused server's run",
             [&options](const std::string&) { options.paused = false; }},
            {"--paused-clients", "N", "the clients on the paused server",
             [&options](const std::string& v) { options.pausedClients = WholeNumber(v, 1, QVProtocol::kMaxClients); }},
        },
        &options.binary);
}

// Runs the body in a process of its own, offscreen, with the GUI controls registered,
// and waits for it.
void RunPanelProcess(const std::function<void()>& body, int waitMs)
{
    ChildProcess child([&](int) {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        RegisterGuiControls();
        body();
    });
    if (!child.Wait(waitMs))
        throw std::runtime_error("the panel's process failed or did not end");
}

int WatchWaitMs(const Options& options)
{
    return static_cast<int>((options.limitSeconds + options.holdSeconds) * 1000) + kChildSlackMs;
}

void MeasureAgainstClients(const Options& options, int count, int clientsPerProcess)
{
    PrintHeading("The panel against a server holding " + Grouped(count) + " clients");
    ServerUnderTest server(options.binary, kClientTimeoutSeconds);
    SimulatedClients clients(SchoolJoinPlan(server.Address(), count), clientsPerProcess);
    JoinReport join;
    if (!clients.WaitJoined(join))
        throw std::runtime_error("the simulated clients' processes failed");
    PrintFigure(Grouped(count) + " clients: joined", Grouped(join.joined) + " of " + Grouped(count));

    PanelBench::WatchPlan watch;
    watch.port = server.Port();
    watch.tab = PanelBench::kClientsTab;
    watch.expectedRows = join.joined;
    watch.limitSeconds = options.limitSeconds;
    watch.holdSeconds = options.holdSeconds;
    watch.what = Grouped(count) + " clients";
    watch.completeTarget = kTargetClientsComplete;
    watch.afterReadTarget = kTargetClientsAfterRead;
    watch.freezeTarget = kTargetClientsFreeze;
    watch.countRecords = true;
    RunPanelProcess([&] { PanelBench::WatchPanel(watch); }, WatchWaitMs(options));
}

// Comments of many lines from the panel's address until the log holds the lines.
void FillLog(uint16_t port, int lines)
{
    TestSupport::RawUdpPeer manager;
    const TestSupport::UdpEndpoint server{"127.0.0.1", port};
    for (int written = 0; written < lines;)
    {
        std::string comment;
        const int count = std::min(kLinesPerComment, lines - written);
        for (int i = 0; i < count; ++i, ++written)
            comment += (i ? "\n" : "") + std::string("127.0.0.") + std::to_string(2 + written % 100) + "(" +
                       std::to_string(61000 + written % 1000) + ") : Client polled";
        if (manager.Ask({QVTag::LogCommentRequest, comment}, server, QVTag::Acknowledgement, kCommentReplyMs).empty())
            throw std::runtime_error("the server did not take a comment");
    }
}

void MeasureAgainstLog(const Options& options, int lines, const std::string& savePath)
{
    PrintHeading("The panel against a server log of " + Grouped(lines) + " lines");
    ServerUnderTest server(options.binary, kClientTimeoutSeconds);
    FillLog(server.Port(), lines);

    PanelBench::WatchPlan watch;
    watch.port = server.Port();
    watch.tab = PanelBench::kLogTab;
    watch.expectedRows = lines;
    watch.limitSeconds = options.limitSeconds;
    watch.holdSeconds = options.holdSeconds;
    watch.what = Grouped(lines) + " log lines";
    watch.shownTarget = kTargetShown;
    watch.freezeTarget = kTargetLogFreeze;
    watch.memoryTarget = kTargetLogMemory;
    watch.saveAsPath = savePath;
    RunPanelProcess([&] { PanelBench::WatchPanel(watch); }, WatchWaitMs(options));
}

// The clients and the log on one server, the Log tab open: the panel holds both.
void MeasureTogether(const Options& options, int count, int lines, int clientsPerProcess)
{
    PrintHeading("The panel against a server holding " + Grouped(count) + " clients and a log of " + Grouped(lines) +
                 " lines");
    ServerUnderTest server(options.binary, kClientTimeoutSeconds);
    SimulatedClients clients(SchoolJoinPlan(server.Address(), count), clientsPerProcess);
    JoinReport join;
    if (!clients.WaitJoined(join))
        throw std::runtime_error("the simulated clients' processes failed");
    FillLog(server.Port(), lines);

    PanelBench::WatchPlan watch;
    watch.port = server.Port();
    watch.tab = PanelBench::kLogTab;
    watch.expectedRows = lines;
    watch.expectedClientRows = join.joined;
    watch.limitSeconds = options.limitSeconds;
    watch.holdSeconds = options.holdSeconds;
    watch.what = Grouped(count) + " clients and " + Grouped(lines) + " log lines";
    watch.countRecords = true;
    watch.memoryTarget = kTargetTogetherMemory;
    RunPanelProcess([&] { PanelBench::WatchPanel(watch); }, WatchWaitMs(options));
}

// The start is watched for seconds; the actions for about ten seconds each, after the
// panel read the clients again.
const int kPausedStartWaitMs = 60000;
const int kPausedActionsWaitMs = 1800000;
// The clients' time-out on the server paused for the actions, the longest it takes:
// paused most of the time, it sends the polls it owes at once when it goes on, and most
// of their answers overflow its socket; with a shorter one it drops clients whose
// answers were all lost, and each action would meet fewer.
const int kPausedClientTimeoutSeconds = QVVariableLimits::kMaxTimeoutSeconds;

void MeasurePausedServer(const Options& options, int clientsPerProcess)
{
    PrintHeading("The panel with its server paused (SIGSTOP)");
    {
        ServerUnderTest server(options.binary, kClientTimeoutSeconds);
        PanelBench::PausedPlan plan{server.Port(), server.Pid()};
        RunPanelProcess([&] { PanelBench::WatchPausedStart(plan); }, kPausedStartWaitMs);
        RunPanelProcess([&] { PanelBench::WatchSilentNameServer(plan); }, kPausedStartWaitMs);
    }
    ServerUnderTest server(options.binary, kPausedClientTimeoutSeconds);
    SimulatedClients clients(SchoolJoinPlan(server.Address(), options.pausedClients), clientsPerProcess);
    JoinReport join;
    if (!clients.WaitJoined(join) || join.joined != options.pausedClients)
        throw std::runtime_error("the paused server's clients did not join");
    PanelBench::PausedPlan plan{server.Port(), server.Pid()};
    RunPanelProcess([&] { PanelBench::WatchRunTestPaused(plan); }, kPausedStartWaitMs);
    RunPanelProcess([&] { PanelBench::WatchPausedActions(plan); }, kPausedActionsWaitMs);
}

} // namespace

int main(int argc, char** argv)
{
    // A child that ended early must not take this process with it on a write.
    std::signal(SIGPIPE, SIG_IGN);
    try
    {
        Options options;
        ReadOptions(argc, argv, options);
        const int clientsPerProcess = ClientsPerProcess();
        if (!options.clientCounts.empty() || (options.server && options.paused))
            CheckClientPortsFree();
        TestSupport::TempEnv environment;
        PrintMachine();
        for (const int count : options.page ? options.clientCounts : std::vector<int>())
        {
            PrintHeading("The clients page's own work at " + Grouped(count) + " clients");
            RunPanelProcess([&] { PanelBench::MeasureClientsPage(count); }, kChildSlackMs);
        }
        if (!options.server)
            return 0;
        for (const int count : options.clientCounts)
            MeasureAgainstClients(options, count, clientsPerProcess);
        for (const int lines : options.logLines)
            MeasureAgainstLog(options, lines, environment.Path("saved-log.txt"));
        if (options.together && !options.clientCounts.empty() && !options.logLines.empty())
            MeasureTogether(options, *std::max_element(options.clientCounts.begin(), options.clientCounts.end()),
                            *std::max_element(options.logLines.begin(), options.logLines.end()), clientsPerProcess);
        if (options.paused)
            MeasurePausedServer(options, clientsPerProcess);
    }
    catch (const std::exception& e)
    {
        std::fflush(stdout);
        std::fprintf(stderr, "panel_bench: %s\n", e.what());
        return 1;
    }
    return 0;
}
