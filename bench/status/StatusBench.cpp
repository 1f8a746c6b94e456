// The status of a full server read the way the control panel reads it, with the
// machine kept busy: the real server holding simulated clients, busy processes on
// every core twice over, and refreshes of the panel's model (QuorvisManager, with
// the monitor's wait) one after another. Reports how many refreshes got every
// record, how many of them needed the client to ask again, and what a short one
// said. See bench/run-status.sh, which builds it in Release and runs it.
//
// Usage: status_bench [--clients N] [--refreshes N] [--hog N] [--wait SECONDS] <Quorvis program>

#include "BenchOptions.h"
#include "BenchSetup.h"
#include "ChildProcess.h"
#include "Report.h"
#include "SimulatedClients.h"

#include "Protocol/ProtocolText.h"
#include "Protocol/QVServerStatus.h"
#include "Protocol/QuorvisManager.h"
#include "TestSupport/TempEnv.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using namespace Bench;

namespace {

const int kDefaultClients = 100000;
const int kDefaultRefreshes = 10;
// The clients stay listed however long the busy machine keeps them from answering.
const int kClientTimeoutSeconds = 600;
// The panel's monitor waits this long for a reply to start (the command line 5 s).
const int kMonitorWaitSeconds = 1;
// Between two refreshes, as the monitor's pace but shorter.
const double kRefreshPauseSeconds = 2;
// Time for the busy processes to take the machine before the first refresh.
const double kHogSettleSeconds = 2;
const char kTargetComplete[] = "at least 9 of 10";

struct Options
{
    std::string binary;
    int clients = kDefaultClients;
    int refreshes = kDefaultRefreshes;
    // Busy processes: twice the cores unless given.
    int hog = 2 * static_cast<int>(std::thread::hardware_concurrency());
    int wait = kMonitorWaitSeconds;
};

void ReadOptions(int argc, char** argv, Options& options)
{
    const int most = std::numeric_limits<int>::max();
    ReadCommandLine(
        "status_bench", argc, argv,
        {
            {"--clients", "N", "the simulated clients",
             [&options](const std::string& v) { options.clients = WholeNumber(v, 1, QVProtocol::kMaxClients); }},
            {"--refreshes", "N", "the refreshes of the panel's model",
             [&options](const std::string& v) { options.refreshes = WholeNumber(v, 1, most); }},
            {"--hog", "N", "the busy processes beside them",
             [&options](const std::string& v) { options.hog = WholeNumber(v, 0, most); }},
            {"--wait", "SECONDS", "the wait for a reply to start, in whole seconds",
             [&options](const std::string& v) { options.wait = WholeNumber(v, 1, static_cast<int>(kMostSeconds)); }},
        },
        &options.binary);
}

// A process that keeps one core busy until it is killed.
std::unique_ptr<ChildProcess> BusyProcess()
{
    return std::make_unique<ChildProcess>([](int) {
        volatile unsigned long spin = 0;
        for (;;)
            spin = spin + 1;
    });
}

struct Refresh
{
    bool complete = false;
    double seconds = 0;
    size_t listed = 0;
    int counted = 0;
    std::string reason;
};

} // namespace

int main(int argc, char** argv)
{
    std::signal(SIGPIPE, SIG_IGN);
    try
    {
        Options options;
        ReadOptions(argc, argv, options);
        const int clientsPerProcess = ClientsPerProcess();
        CheckClientPortsFree();
        TestSupport::TempEnv environment;
        PrintMachine();
        PrintHeading(Grouped(options.clients) + " clients, " + std::to_string(options.refreshes) +
                     " refreshes of the panel's model (a reply must start within " + std::to_string(options.wait) +
                     " s) under " + std::to_string(options.hog) + " busy processes");
        ServerUnderTest server(options.binary, kClientTimeoutSeconds);
        ClientsPlan plan;
        plan.server = server.Address();
        plan.count = options.clients;
        plan.startsPerSecond = kSchoolStartsPerSecond;
        plan.joinSeconds = kSchoolJoinSeconds;
        SimulatedClients clients(plan, clientsPerProcess);
        JoinReport join;
        if (!clients.WaitJoined(join))
            throw std::runtime_error("the simulated clients' processes failed");
        PrintFigure("clients joined", Grouped(join.joined) + " of " + Grouped(options.clients));

        QuorvisManager panel;
        if (!panel.Connect(QVServerAddress("127.0.0.1", server.Port())))
            throw std::runtime_error("no socket for the panel's model");
        std::vector<std::unique_ptr<ChildProcess>> hog;
        for (int i = 0; i < options.hog; ++i)
            hog.push_back(BusyProcess());
        std::this_thread::sleep_for(std::chrono::duration<double>(kHogSettleSeconds));

        std::vector<Refresh> refreshes;
        for (int i = 0; i < options.refreshes; ++i)
        {
            if (i > 0)
                std::this_thread::sleep_for(std::chrono::duration<double>(kRefreshPauseSeconds));
            const auto start = std::chrono::steady_clock::now();
            const Error result = panel.Refresh(options.wait);
            Refresh refresh;
            refresh.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            QVServerStatus status;
            panel.GetStatus(status);
            refresh.complete = !result.IsError() && status.m_Valid == 1;
            refresh.listed = status.m_Clients.size();
            refresh.counted = status.m_ClientCount;
            refresh.reason = ToUTF8(result.GetDetail());
            refreshes.push_back(refresh);
        }
        hog.clear();

        int complete = 0;
        double longest = 0;
        for (size_t i = 0; i < refreshes.size(); ++i)
        {
            const Refresh& r = refreshes[i];
            complete += r.complete ? 1 : 0;
            longest = std::max(longest, r.seconds);
            PrintFigure("refresh " + std::to_string(i + 1) + ": records listed / counted, seconds",
                        Grouped(static_cast<long long>(r.listed)) + " / " + Grouped(r.counted) + ", " +
                            Fixed(r.seconds, 2) + (r.complete ? "" : " (" + r.reason + ")"));
        }
        PrintFigure("refreshes with every record", std::to_string(complete) + " of " + std::to_string(refreshes.size()),
                    kTargetComplete);
        PrintFigure("longest refresh (s)", Fixed(longest, 2));
    }
    catch (const std::exception& e)
    {
        std::fflush(stdout);
        std::fprintf(stderr, "bench: %s\n", e.what());
        return 1;
    }
    return 0;
}
