#include "BenchSetup.h"

#include "BenchSockets.h"
#include "Report.h"

#include <chrono>
#include <csignal>
#include <ctime>
#include <fstream>
#include <sys/resource.h>
#include <thread>

namespace Bench {

namespace {
// The simulated clients spread over processes of this many clients at most, fewer
// when the descriptor limit is lower; each keeps this many descriptors for others.
const int kClientsPerProcess = 10000;
const rlim_t kDescriptorMargin = 256;
const char kClientAccess[] = "127.*.*.*";
const char kManagerAccess[] = "127.0.0.1";

std::string FirstLineOf(const char* path)
{
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
}
} // namespace

int ClientsPerProcess()
{
    rlimit limit = {};
    ::getrlimit(RLIMIT_NOFILE, &limit);
    limit.rlim_cur = limit.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &limit);
    ::getrlimit(RLIMIT_NOFILE, &limit);
    if (limit.rlim_cur <= 2 * kDescriptorMargin)
        throw std::runtime_error("the descriptor limit " + std::to_string(limit.rlim_cur) + " is too low");
    return static_cast<int>(std::min<rlim_t>(kClientsPerProcess, limit.rlim_cur - kDescriptorMargin));
}

void PrintMachine()
{
    char date[64];
    const std::time_t now = std::time(nullptr);
    std::strftime(date, sizeof(date), "%Y-%m-%d %H:%M:%S %Z", std::localtime(&now));
    PrintNote(std::string("date: ") + date);
    PrintNote("machine: " + std::to_string(std::thread::hardware_concurrency()) +
              " cores; load average at start: " + FirstLineOf("/proc/loadavg"));
}

ServerUnderTest::ServerUnderTest(const std::string& binary, int clientTimeoutSeconds,
                                 const std::string& teacherDigest) :
    m_Runner(binary)
{
    m_Runner.SetValue("Timeout", std::to_string(clientTimeoutSeconds));
    if (!teacherDigest.empty())
        m_Runner.SetValue("Password", teacherDigest);
    m_Runner.SetList("ClientAccess", {kClientAccess});
    m_Runner.SetList("ManagerAccess", {kManagerAccess});
    if (!m_Runner.Start())
        throw std::runtime_error("the server did not start:\n" + m_Runner.Stderr());
}

double ServerUnderTest::SecondsToStop()
{
    const auto start = std::chrono::steady_clock::now();
    int exitCode = -1;
    if (!m_Runner.Signal(SIGTERM) || !m_Runner.WaitForExit(exitCode))
        return -1;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

sockaddr_in ServerUnderTest::Address() const
{
    return Bench::Address(kLoopback, m_Runner.Port());
}

} // namespace Bench
