// The classroom relay beside a plain store-and-forward relay, in one run: a
// teacher sends one file to a class of students through the real server and
// through the plain relay (plain_relay, built beside this program), in rounds
// that take the two in turn, with the same actors (RelayActors.h). Each round
// gives the time from the teacher's start to the last student's last byte, and
// the CPU time (user and system) the relay's process spent meanwhile; every
// student checks its frame byte for byte. See bench/run-relay.sh, which builds
// it in Release and runs it.
//
// Usage: relay_bench [--students N] [--mib N] [--rounds N] <Quorvis program>

#include "BenchOptions.h"
#include "BenchSetup.h"
#include "BenchSockets.h"
#include "ChildProcess.h"
#include "ClassroomActors.h"
#include "ProcStats.h"
#include "RelayActors.h"
#include "Report.h"

#include "TestSupport/RawTcpLink.h"
#include "TestSupport/TempEnv.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <poll.h>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace Bench;

namespace {

const int kDefaultStudents = 10;
const int kDefaultMebibytes = 200;
const int kDefaultRounds = 3;
// The students' addresses are 127.0.4.10 and on; a frame carries at most 256 MiB.
const int kMostStudents = 200;
const int kMostMebibytes = 256;
const int kMostRounds = 100;
// The students stay listed through every round.
const int kClientTimeoutSeconds = 300;
// Joining, and the relay of one round, take at most this long.
const int kReadyWaitMs = 20000;
const int kRoundWaitMs = 300000;
// A relay's stored files are gone this long after its last student has the file
// at the latest (the server frees them a few MB a turn).
const int kCleanupWaitMs = 20000;
const int kCleanupLookMs = 5;
const char kServerRelayFolder[] = "QuorvisRelay-";
// The goal: time and CPU each within this many times the plain relay's.
const double kGoalRatio = 1.5;
const char kTargetRatio[] = "at most 1.5";
// The actors' addresses, apart from every other benchmark's.
const uint32_t kTeacherIp = 0x7F000401;      // 127.0.4.1
const uint32_t kFirstStudentIp = 0x7F00040A; // 127.0.4.10 and on

struct Options
{
    std::string binary;
    int students = kDefaultStudents;
    int mebibytes = kDefaultMebibytes;
    int rounds = kDefaultRounds;
};

void ReadOptions(int argc, char** argv, Options& options)
{
    ReadCommandLine("relay_bench", argc, argv,
                    {
                        {"--students", "N", "the students the file goes to",
                         [&options](const std::string& v) { options.students = WholeNumber(v, 1, kMostStudents); }},
                        {"--mib", "N", "the file's size in MiB",
                         [&options](const std::string& v) { options.mebibytes = WholeNumber(v, 1, kMostMebibytes); }},
                        {"--rounds", "N", "the rounds, each through both relays",
                         [&options](const std::string& v) { options.rounds = WholeNumber(v, 1, kMostRounds); }},
                    },
                    &options.binary);
}

struct Round
{
    double seconds = 0;
    double cpuSeconds = 0;
    int whole = 0;
};

// The plain relay, run as a program of its own: it says its port, relays one
// frame, says so, and ends when its standard input closes.
class PlainRelay
{
public:
    PlainRelay(const std::string& program, int receivers, const std::string& folder)
    {
        int input[2];
        int output[2];
        if (::pipe2(input, O_CLOEXEC) != 0 || ::pipe2(output, O_CLOEXEC) != 0)
            throw std::runtime_error(std::string("pipe: ") + std::strerror(errno));
        const std::string sender = IpText(kTeacherIp);
        const std::string count = std::to_string(receivers);
        std::fflush(nullptr);
        m_Pid = ::fork();
        if (m_Pid == 0)
        {
            ::dup2(input[0], 0);
            ::dup2(output[1], 1);
            ::execl(program.c_str(), program.c_str(), sender.c_str(), count.c_str(), folder.c_str(),
                    static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(input[0]);
        ::close(output[1]);
        m_Input = input[1];
        m_Output = output[0];
        if (m_Pid < 0)
            throw std::runtime_error(std::string("fork: ") + std::strerror(errno));
        const std::string line = ReadLine(kReadyWaitMs);
        if (std::sscanf(line.c_str(), "port %hu", &m_Port) != 1)
            throw std::runtime_error("the plain relay did not start: " + line);
    }
    ~PlainRelay()
    {
        ::close(m_Input);
        ::close(m_Output);
        int status = 0;
        if (m_Pid > 0 && ::waitpid(m_Pid, &status, 0) < 0)
            ::kill(m_Pid, SIGKILL);
    }
    PlainRelay(const PlainRelay&) = delete;
    PlainRelay& operator=(const PlainRelay&) = delete;

    pid_t Pid() const { return m_Pid; }
    sockaddr_in Address() const { return Bench::Address(kLoopback, m_Port); }
    // Its next line of output; empty when none came in time.
    std::string ReadLine(int milliseconds)
    {
        std::string line;
        char byte = 0;
        pollfd entry = {m_Output, POLLIN, 0};
        while (::poll(&entry, 1, milliseconds) > 0 && ::read(m_Output, &byte, 1) == 1 && byte != '\n')
            line += byte;
        return line;
    }

private:
    pid_t m_Pid = -1;
    int m_Input = -1;
    int m_Output = -1;
    uint16_t m_Port = 0;
};

// One file from the teacher to every student through the relay at the address,
// whose process is relayPid. afterwards: what ends the relay's work once every
// student has the file (its stored file removed).
Round RunRound(RelayKind kind, const sockaddr_in& relay, pid_t relayPid, const std::string& frame, int count,
               const std::function<void()>& afterwards)
{
    std::vector<std::unique_ptr<RelayStudent>> students;
    for (int i = 0; i < count; ++i)
        students.emplace_back(new RelayStudent(kind, relay, kFirstStudentIp + static_cast<uint32_t>(i), frame));
    std::vector<int> ids;
    for (const std::unique_ptr<RelayStudent>& student : students)
    {
        const int id = student->WaitReady(kReadyWaitMs);
        if (id < 0)
            throw std::runtime_error("a student could not join or connect");
        if (kind == RelayKind::SERVER)
            ids.push_back(id);
    }
    RelayTeacher teacher(kind, relay, kTeacherIp, frame);
    if (!teacher.WaitReady(kReadyWaitMs))
        throw std::runtime_error("the teacher could not join");
    const double cpuBefore = CpuSeconds(relayPid);
    if (!teacher.Go(ids))
        throw std::runtime_error("the teacher ended early");
    Round round;
    int64_t lastNs = 0;
    for (const std::unique_ptr<RelayStudent>& student : students)
    {
        StudentOutcome outcome;
        if (!student->WaitOutcome(outcome, kRoundWaitMs))
            throw std::runtime_error("a student got no file");
        round.whole += outcome.whole;
        lastNs = std::max(lastNs, outcome.doneNs);
    }
    int64_t startNs = 0;
    if (!teacher.WaitSent(startNs, kRoundWaitMs))
        throw std::runtime_error("the teacher could not send");
    afterwards();
    round.cpuSeconds = CpuSeconds(relayPid) - cpuBefore;
    round.seconds = static_cast<double>(lastNs - startNs) / 1e9;
    return round;
}

// Waits until no folder of the server's relay is left under the temporary folder.
void AwaitServerCleanup()
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kCleanupWaitMs);
    while (TestSupport::CountEntriesNamed(TestSupport::TemporaryRoot(), {kServerRelayFolder}) > 0 &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(kCleanupLookMs));
}

std::string PlainRelayProgram()
{
    char path[4096] = {};
    const ssize_t length = ::readlink("/proc/self/exe", path, sizeof(path) - 1);
    std::string self(path, length > 0 ? static_cast<size_t>(length) : 0);
    return self.substr(0, self.rfind('/') + 1) + "plain_relay";
}

double Median(std::vector<double> values)
{
    return Percentile(std::move(values), 0.5);
}

} // namespace

int main(int argc, char** argv)
{
    std::signal(SIGPIPE, SIG_IGN);
    try
    {
        Options options;
        ReadOptions(argc, argv, options);
        TestSupport::TempEnv environment;
        PrintMachine();
        const std::string plainProgram = PlainRelayProgram();
        const std::string frame = TestSupport::PackFrame(Payload(static_cast<size_t>(options.mebibytes) << 20));
        const std::string what =
            std::to_string(options.mebibytes) + " MiB to " + std::to_string(options.students) + " students";
        PrintHeading("The relay of " + what + ": the server beside a plain store-and-forward relay");
        std::vector<double> plainSeconds, plainCpu, serverSeconds, serverCpu;
        for (int k = 1; k <= options.rounds; ++k)
        {
            const std::string round = "round " + std::to_string(k) + ", ";
            {
                PlainRelay plain(plainProgram, options.students, TestSupport::TemporaryRoot());
                const Round r = RunRound(RelayKind::PLAIN, plain.Address(), plain.Pid(), frame, options.students, [&] {
                    const std::string said = plain.ReadLine(kCleanupWaitMs);
                    if (said.rfind("relayed ", 0) != 0)
                        throw std::runtime_error("the plain relay said: " + said);
                });
                PrintFigure(round + "plain relay: time (s) / CPU (s) / students with the whole file",
                            Fixed(r.seconds, 2) + " / " + Fixed(r.cpuSeconds, 2) + " / " + std::to_string(r.whole));
                plainSeconds.push_back(r.seconds);
                plainCpu.push_back(r.cpuSeconds);
            }
            {
                ServerUnderTest server(options.binary, kClientTimeoutSeconds, kTeacherDigest);
                const Round r = RunRound(RelayKind::SERVER, server.Address(), server.Pid(), frame, options.students,
                                         AwaitServerCleanup);
                PrintFigure(round + "server: time (s) / CPU (s) / students with the whole file",
                            Fixed(r.seconds, 2) + " / " + Fixed(r.cpuSeconds, 2) + " / " + std::to_string(r.whole));
                serverSeconds.push_back(r.seconds);
                serverCpu.push_back(r.cpuSeconds);
            }
        }
        const double timeRatio = Median(serverSeconds) / Median(plainSeconds);
        const double cpuRatio = Median(serverCpu) / Median(plainCpu);
        PrintFigure("median time (s): server / plain relay",
                    Fixed(Median(serverSeconds), 2) + " / " + Fixed(Median(plainSeconds), 2));
        PrintFigure("median CPU (s): server / plain relay",
                    Fixed(Median(serverCpu), 2) + " / " + Fixed(Median(plainCpu), 2));
        PrintFigure("time, server / plain relay", Fixed(timeRatio, 2), kTargetRatio);
        PrintFigure("CPU, server / plain relay", Fixed(cpuRatio, 2), kTargetRatio);
        PrintNote(std::string("goal ") + (timeRatio <= kGoalRatio && cpuRatio <= kGoalRatio ? "met" : "missed") +
                  ": time and CPU each at most 1.5 times the plain relay's");
    }
    catch (const std::exception& e)
    {
        std::fflush(stdout);
        std::fprintf(stderr, "bench: %s\n", e.what());
        return 1;
    }
    return 0;
}
