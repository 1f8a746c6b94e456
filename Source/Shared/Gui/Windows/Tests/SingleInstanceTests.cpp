// Two processes of a single-instance windowed program (WindowedProbe.cpp): the second
// start hands its command line to the first.
#include "Gui/Drawing/QtSingleInstanceChannel.h"
#include "TestSupport/OtherUser.h"
#include "TestSupport/TempEnv.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <chrono>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Must match the "QV Probe" that WindowedProbe.cpp puts in its GuiApplicationInfo, because the
// raw-socket tests derive the running probe's socket path from it.
const QString kShortName = QStringLiteral("QV Probe");
// Bounds for a loaded machine; the waits end as soon as the thing happens.
const int kWaitMs = 30000;
// Shortened hand-off times: a 600 ms window, 100 ms between tries, 200 ms per try.
const char kShortTimes[] = "600,100,200";
// Must equal the first number in kShortTimes; the stall test measures its elapsed time against it.
const int kShortWindowMs = 600;
const int kPeerWaitMs = 10000;

typedef std::vector<std::string> Lines;

// A file that does not exist gives an empty list, just like an empty file. The tests rely on this
// for a second start that never writes its log.
Lines ReadLines(const std::string& path)
{
    std::ifstream file(path);
    Lines lines;
    for (std::string line; std::getline(file, line);)
        lines.push_back(line);
    return lines;
}

// Rereads the whole file on each round, so a line written before the call counts too. Only a
// complete match ends the wait early.
bool WaitForLine(const std::string& path, const std::string& line)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs);
    while (std::chrono::steady_clock::now() < deadline)
    {
        for (const std::string& got : ReadLines(path))
            if (got == line)
                return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// Sends the bytes to the socket; with waitForAnswer, waits for the acknowledgement.
// 0: acknowledged, 1: no answer, 2: no connection. System calls only.
int SendRaw(const char* socketPath, const std::string& bytes, bool waitForAnswer)
{
    char answer = 0;
    const int got = TestSupport::ExchangeOnLocalSocket(socketPath, bytes.data(), bytes.size(),
                                                       waitForAnswer ? kPeerWaitMs : 0, &answer);
    // A negative result gives 2, exactly one byte of value 0x06 gives 0, and everything else, a
    // different byte included, gives 1.
    return got < 0 ? 2 : got == 1 && answer == 0x06 ? 0 : 1;
}

// Puts the length in front as four bytes, highest first: 70000 becomes 00 01 11 70. The length is
// a separate argument so that a test can announce more bytes than it sends.
std::string Frame(const std::string& payload, uint32_t length)
{
    const char header[4] = {char(length >> 24), char(length >> 16), char(length >> 8), char(length)};
    // The explicit 4 matters: the header has no terminator and usually contains zero bytes, which
    // would end a C string early.
    return std::string(header, 4) + payload;
}

// Runs the probe as real child processes, each appending to a log of its own. The tests judge a
// process by its exit code and by that log, since they cannot look inside it.
class SingleInstance : public testing::Test
{
protected:
    SingleInstance() : m_Tmp(std::getenv("TMPDIR")) {}

    std::string LogPath(const std::string& name) const { return m_Tmp + "/" + name + ".log"; }

    // Builds on this process's own environment, so two probes differ only in log and mode unless a
    // test inserts more. Sharing the rest is what makes them the same instance.
    QProcessEnvironment Environment(const std::string& log, const char* mode) const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QV_PROBE_LOG"), QString::fromStdString(log));
        environment.insert(QStringLiteral("QV_PROBE_MODE"), QString::fromLatin1(mode));
        return environment;
    }

    // The caller owns the process. Destroying a QProcess kills a child that still runs, so a test
    // that stops early leaves no probe behind.
    std::unique_ptr<QProcess> Start(const QStringList& arguments, const QProcessEnvironment& environment)
    {
        auto process = std::make_unique<QProcess>();
        process->setProcessEnvironment(environment);
        process->setProcessChannelMode(QProcess::ForwardedChannels);
        process->start(QStringLiteral(WINDOWED_PROBE), arguments);
        EXPECT_TRUE(process->waitForStarted(kWaitMs));
        return process;
    }

    // The first instance, once it runs its OnInit.
    std::unique_ptr<QProcess> StartFirst(const char* mode = "serve")
    {
        auto first = Start({}, Environment(LogPath("first"), mode));
        // Once OnInit is logged, this process has taken the role of the first. A second start made
        // sooner could take that role itself.
        EXPECT_TRUE(WaitForLine(LogPath("first"), "OnInit"));
        return first;
    }

    // Runs a second start to its end; its exit code, -1 when it did not end normally.
    int RunSecond(const QStringList& arguments, const QProcessEnvironment& environment)
    {
        auto second = Start(arguments, environment);
        // A probe still running after kWaitMs also counts as -1 and is killed when "second" goes
        // out of scope.
        if (!second->waitForFinished(kWaitMs) || second->exitStatus() != QProcess::NormalExit)
            return -1;
        return second->exitCode();
    }

    // Mode "once" makes a second start that wrongly runs as an instance of its own end by itself
    // instead of blocking the test; its log then gives it away.
    int HandOver(const QStringList& arguments) { return RunSecond(arguments, Environment(LogPath("second"), "once")); }

    // Hands "quit" to the first, which must end normally.
    void QuitFirst(QProcess& first)
    {
        // This hand-over is itself logged by the first, so expectations read after QuitFirst
        // include "HandleCommandLine quit".
        EXPECT_EQ(HandOver({QStringLiteral("quit")}), 0);
        EXPECT_TRUE(first.waitForFinished(kWaitMs));
        EXPECT_EQ(first.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(first.exitCode(), 0);
    }

    std::string m_Tmp;
    // The argument members must stay declared before m_Application: QCoreApplication keeps a
    // reference to argc and the argv pointer, and members are built in order of declaration.
    int m_Argc = 1;
    char m_Name[5] = "test";
    char* m_Argv[2] = {m_Name, nullptr};
    QCoreApplication m_Application{m_Argc, m_Argv};
};

} // namespace

TEST_F(SingleInstance, ASecondStartHandsItsArgumentsOverAndEnds)
{
    TestSupport::WriteFile(m_Tmp + "/my score.mus", "score");
    auto first = StartFirst();
    const struct
    {
        QStringList arguments;
        const char* received;
    } cases[] = {
        {{QStringLiteral("a"), QStringLiteral("b c")}, "HandleCommandLine a|b c"},
        {{}, "HandleCommandLine"},
        // Sent unquoted as "<tmp>/my score.mus": the name of an existing file stays whole.
        {{QString::fromStdString(m_Tmp + "/my"), QStringLiteral("score.mus")}, nullptr},
    };
    Lines expected{"PreInit", "OnInit"};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.arguments.join(QLatin1Char(',')).toStdString());
        // A null "received" marks the case whose expected line contains the temporary folder,
        // known only at run time.
        const std::string received = c.received ? c.received : "HandleCommandLine " + m_Tmp + "/my score.mus";
        EXPECT_EQ(HandOver(c.arguments), 0);
        EXPECT_TRUE(WaitForLine(LogPath("first"), received));
        expected.push_back(received);
    }
    QuitFirst(*first);
    expected.insert(expected.end(), {"HandleCommandLine quit", "OnExit 0"});
    EXPECT_EQ(ReadLines(LogPath("first")), expected);
    EXPECT_EQ(ReadLines(LogPath("second")), Lines{}) << "no PreInit, OnInit or OnExit in a second start";
}

// A killed process gets no chance to clean up after itself. The log is the real proof here,
// because a start that handed its arguments over would return 0 as well.
TEST_F(SingleInstance, AfterTheFirstIsKilledTheNextStartRuns)
{
    auto first = StartFirst();
    first->kill();
    ASSERT_TRUE(first->waitForFinished(kWaitMs));
    EXPECT_EQ(RunSecond({QStringLiteral("x")}, Environment(LogPath("next"), "once")), 0);
    EXPECT_EQ(ReadLines(LogPath("next")), (Lines{"PreInit", "OnInit", "OnExit 0"}));
}

TEST_F(SingleInstance, AnotherPreferenceFolderIsAnotherInstance)
{
    auto first = StartFirst();
    QProcessEnvironment other = Environment(LogPath("other"), "once");
    other.insert(QStringLiteral("QV_PREFS_DIR"), QString::fromStdString(m_Tmp + "/other-prefs"));
    EXPECT_EQ(RunSecond({QStringLiteral("x")}, other), 0);
    EXPECT_EQ(ReadLines(LogPath("other")), (Lines{"PreInit", "OnInit", "OnExit 0"}));
    QuitFirst(*first);
    // The missing "HandleCommandLine x" shows that the other instance's argument never came here.
    EXPECT_EQ(ReadLines(LogPath("first")), (Lines{"PreInit", "OnInit", "HandleCommandLine quit", "OnExit 0"}));
}

TEST_F(SingleInstance, WhenTheFirstNeverAcknowledgesTheSecondRunsAfterTheWindow)
{
    auto first = StartFirst("stall");
    QProcessEnvironment environment = Environment(LogPath("second"), "once");
    environment.insert(QStringLiteral("QV_PROBE_TIMES"), QString::fromLatin1(kShortTimes));
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(RunSecond({QStringLiteral("a")}, environment), 0);
    // The time includes starting and ending the process, so this is only a lower bound: the second
    // may not give up before its 600 ms are over.
    EXPECT_GE(clock.elapsed(), kShortWindowMs);
    EXPECT_EQ(ReadLines(LogPath("second")), (Lines{"PreInit", "OnInit", "OnExit 0"}));
    // The stalled first sleeps inside OnInit and cannot take a "quit", so it has to be killed.
    first->kill();
    first->waitForFinished(kWaitMs);
}

TEST_F(SingleInstance, MessagesThatAreNoCommandLineLeaveTheFirstRunning)
{
    auto first = StartFirst();
    const std::string socket = QtSingleInstanceChannel::GetSocketPath(kShortName).toStdString();
    // The payload has 19 bytes but 40 are announced, so the receiver is left waiting for 21 more.
    const std::string stalled = Frame("commandline:stalled", 40);
    // The answer column holds SendRaw's result. The first two messages arrive whole and are
    // acknowledged although they lead to no call: the acknowledgement confirms receipt, not a
    // valid command line.
    const struct
    {
        const char* name;
        std::string bytes;
        int answer;
    } cases[] = {
        {"not UTF-8", Frame("\xFF\xFE", 2), 0},
        {"no prefix", Frame("hello", 5), 0},
        {"too long", Frame(std::string(70000, 'a'), 70000), 1},
        {"half a frame", stalled, 1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Where 1 is expected no answer is awaited, so that result only says the connection was
        // made. The log comparison at the end shows that no message became a call.
        EXPECT_EQ(SendRaw(socket.c_str(), c.bytes, c.answer == 0), c.answer);
    }
    QuitFirst(*first);
    EXPECT_EQ(ReadLines(LogPath("first")), (Lines{"PreInit", "OnInit", "HandleCommandLine quit", "OnExit 0"}));
}

TEST_F(SingleInstance, AnotherUsersMessageIsRefused)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to act as another user";
    auto first = StartFirst();
    // Open the way to the socket, so only the check of the peer's user stands between.
    const std::string socket = QtSingleInstanceChannel::GetSocketPath(kShortName).toStdString();
    // The length of 20 is exact and the prefix is right, so nothing but the sender's user can be
    // the reason for a refusal.
    const std::string frame = Frame("commandline:intruder", 20);
    int status = 0;
    {
        TestSupport::OpenToOtherUsers open(socket);
        // The child's exit status carries SendRaw's result. Waiting for it inside the block keeps
        // "open" alive until the child is done.
        const pid_t child = TestSupport::StartAsOtherUser([&] { return SendRaw(socket.c_str(), frame, true); });
        ASSERT_GE(child, 0);
        ASSERT_EQ(::waitpid(child, &status, 0), child);
    }
    // A child ended by a signal has no exit status to read.
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == TestSupport::kCannotBecomeOtherUser)
        GTEST_SKIP() << "cannot change to another user here";
    EXPECT_EQ(WEXITSTATUS(status), 1) << "2: could not connect, 0: acknowledged";
    QuitFirst(*first);
    EXPECT_EQ(ReadLines(LogPath("first")), (Lines{"PreInit", "OnInit", "HandleCommandLine quit", "OnExit 0"}));
}
