// The status of a full server read the way the control panel reads it, with the
// machine kept busy: the real server holding simulated clients, busy processes on
// every core twice over, and refreshes of the panel's model (QuorvisManager, with
// the monitor's wait) one after another, by an ordinary user: a process of user
// nobody when the benchmark runs as root, once with the receive buffer the machine's
// limit grants and once with the limit of a machine that never raised it (212,992
// bytes, as StockReceiveBuffer gives that process alone). Reports how many refreshes
// got every record and what a short one said. See bench/run-status.sh, which builds
// it in Release and runs it.
//
// Usage: status_bench [--clients N] [--refreshes N] [--hog N] [--wait SECONDS]
//                     [--buffers stock,raised] <Quorvis program>

#include "BenchOptions.h"
#include "BenchSetup.h"
#include "ChildProcess.h"
#include "Report.h"
#include "SimulatedClients.h"

#include "Protocol/ProtocolText.h"
#include "Protocol/QVServerStatus.h"
#include "Protocol/QuorvisManager.h"
#include "TestSupport/StockBuffer/StockReceiveBuffer.h"
#include "TestSupport/TempEnv.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <grp.h>
#include <limits>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace Bench;

namespace {

const int kDefaultClients = 100000;
const int kDefaultRefreshes = 10;
// The clients stay listed however long the busy machine keeps them from answering.
const int kClientTimeoutSeconds = 600;
// The panel's monitor waits this long for a reply to start: the one reply time of
// every request, as the command line.
const int kMonitorWaitSeconds = QVManagement::kReplySeconds;
// Between two refreshes, as the monitor's pace but shorter.
const double kRefreshPauseSeconds = 2;
// Time for the busy processes to take the machine before the first refresh.
const double kHogSettleSeconds = 2;
const char kTargetComplete[] = "at least 9 of 10";
// The user the refreshes run as when the benchmark runs as root.
const uid_t kOrdinaryUser = 65534;
const gid_t kOrdinaryGroup = 65534;

struct Options
{
    std::string binary;
    int clients = kDefaultClients;
    int refreshes = kDefaultRefreshes;
    // Busy processes: twice the cores unless given.
    int hog = 2 * static_cast<int>(std::thread::hardware_concurrency());
    int wait = kMonitorWaitSeconds;
    // The receive buffers the refreshes run with, in order: "stock", "raised".
    std::vector<std::string> buffers{"stock", "raised"};
    // Set in the refreshing process (run as the ordinary user): the server's port.
    int refreshPort = 0;
};

std::vector<std::string> SplitList(const std::string& text)
{
    std::vector<std::string> parts;
    for (size_t start = 0; start <= text.size();)
    {
        const size_t comma = std::min(text.find(',', start), text.size());
        if (comma > start)
            parts.push_back(text.substr(start, comma - start));
        start = comma + 1;
    }
    return parts;
}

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
            {"--buffers", "LIST", "the receive buffers, in order: stock, raised or both (comma-separated)",
             [&options](const std::string& v) {
                 options.buffers = SplitList(v);
                 for (const std::string& buffer : options.buffers)
                     if (buffer != "stock" && buffer != "raised")
                         throw std::invalid_argument("\"" + buffer + "\" is neither stock nor raised");
                 if (options.buffers.empty())
                     throw std::invalid_argument("no buffer named");
             }},
            // Set by the benchmark itself for the process that refreshes as the ordinary user.
            {"--refresh-port", "PORT", "(internal) refresh the server on PORT and report",
             [&options](const std::string& v) { options.refreshPort = WholeNumber(v, 1, 65535); }},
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

// The refreshes one after another, their figures printed; the process's buffer as
// the buffer named ("stock": the never-raised limit).
int RunRefreshes(const Options& options)
{
    std::optional<TestSupport::StockReceiveBuffer> stock;
    if (options.buffers.size() == 1 && options.buffers[0] == "stock")
        stock.emplace();
    QuorvisManager panel;
    if (!panel.Connect(QVServerAddress("127.0.0.1", options.refreshPort)))
        throw std::runtime_error("no socket for the panel's model");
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
    // What the system granted, as the client asked for it.
    const int granted = TestSupport::ReceiveBufferGranted(QVProtocol::kStatusReceiveBufferBytes);
    PrintFigure("user, receive buffer granted (bytes), records a burst",
                std::to_string(::getuid()) + ", " + Grouped(granted) + ", " +
                    std::to_string(QVProtocol::StatusRecordsPerBurst(granted)));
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
    std::fflush(stdout);
    return 0;
}

// Runs the refreshes in a process of their own, as the ordinary user when this one is
// root (the program run again with the refreshing options): true when it ended well.
bool RefreshAsOrdinaryUser(const Options& options, const std::string& buffer, int port)
{
    const std::string self = "/proc/self/exe";
    std::vector<std::string> arguments = {"status_bench",
                                          "--refreshes",
                                          std::to_string(options.refreshes),
                                          "--wait",
                                          std::to_string(options.wait),
                                          "--buffers",
                                          buffer,
                                          "--refresh-port",
                                          std::to_string(port),
                                          options.binary};
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    std::fflush(stdout);
    const pid_t pid = ::fork();
    if (pid < 0)
        throw std::runtime_error("fork failed");
    if (pid == 0)
    {
        // System calls only here: the program starts afresh as the user.
        if (::geteuid() == 0 &&
            (::setgroups(0, nullptr) != 0 || ::setgid(kOrdinaryGroup) != 0 || ::setuid(kOrdinaryUser) != 0))
            ::_exit(2);
        ::execv(self.c_str(), argv.data());
        ::_exit(3);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace

int main(int argc, char** argv)
{
    std::signal(SIGPIPE, SIG_IGN);
    try
    {
        Options options;
        ReadOptions(argc, argv, options);
        if (options.refreshPort != 0)
            return RunRefreshes(options);
        const int clientsPerProcess = ClientsPerProcess();
        CheckClientPortsFree();
        TestSupport::TempEnv environment;
        PrintMachine();
        PrintHeading(Grouped(options.clients) + " clients, " + std::to_string(options.refreshes) +
                     " refreshes of the panel's model (a reply must start within " + std::to_string(options.wait) +
                     " s) under " + std::to_string(options.hog) + " busy processes");
        ServerUnderTest server(options.binary, kClientTimeoutSeconds);
        SimulatedClients clients(SchoolJoinPlan(server.Address(), options.clients), clientsPerProcess);
        JoinReport join;
        if (!clients.WaitJoined(join))
            throw std::runtime_error("the simulated clients' processes failed");
        PrintFigure("clients joined", Grouped(join.joined) + " of " + Grouped(options.clients));

        std::vector<std::unique_ptr<ChildProcess>> hog;
        for (int i = 0; i < options.hog; ++i)
            hog.push_back(BusyProcess());
        std::this_thread::sleep_for(std::chrono::duration<double>(kHogSettleSeconds));
        bool refreshed = true;
        for (const std::string& buffer : options.buffers)
        {
            PrintHeading(std::string("The refreshes with the ") +
                         (buffer == "stock" ? "stock receive-buffer limit (212,992 bytes, never raised)"
                                            : "receive-buffer limit this machine grants"));
            refreshed = RefreshAsOrdinaryUser(options, buffer, server.Port()) && refreshed;
        }
        hog.clear();
        if (!refreshed)
            throw std::runtime_error("a refreshing process failed");
    }
    catch (const std::exception& e)
    {
        std::fflush(stdout);
        std::fprintf(stderr, "bench: %s\n", e.what());
        return 1;
    }
    return 0;
}
