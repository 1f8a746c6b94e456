// The command line as a user runs it, against the real server program in the
// test's temporary environment, with raw UDP peers as the program copies.
#include "Projects/Quorvis/Server/Tests/ProgramTestFixture.h"
#include "TestSupport/TempEnv.h"

#include <gtest/gtest.h>
#include <regex>

namespace {

const char kVersionLine[] = "7.1.0 build 54 For use with Marovant 7 only\n";

// GoogleTest makes a new fixture object and runs SetUp for each TEST_F, so StartServer is called
// before every case. The server's address text is taken only after that call, and the cases pass
// it as the last argument of their commands.
class ManagementEndToEndTest : public QuorvisProgramTest
{
protected:
    void SetUp() override
    {
        StartServer();
        m_ServerText = ServerText();
    }

    std::string m_ServerText;
};

TEST_F(ManagementEndToEndTest, TextOptionsPrintTheirTextsWithTheirExitCodes)
{
    struct Case
    {
        Strings arguments;
        std::string out;
        int exitCode;
    };
    const std::string usageStart = std::string(kVersionLine) + "\nUsage:   Quorvis [options]\n";
    // The -version row ends in -unittest and still expects the version text and exit code 1, not
    // the 0 that -unittest gives alone. The rows from -help down share the usage text: an unknown
    // option and options short of arguments all lead there.
    const Case cases[] = {
        {{"-unittest"}, "Unit test: \n", 0},
        {{"-V"}, std::string(kVersionLine) + "\n", 1},
        {{"-version", "-unittest"}, std::string(kVersionLine) + "\n", 1},
        {{"-localstatus"}, "", 0},
        {{"-help"}, usageStart, 1},
        {{"-x"}, usageStart, 1},
        {{"-getvar"}, usageStart, 1},
        {{"-setvar", "TIMEOUT"}, usageStart, 1},
        {{"-dumplog"}, usageStart, 1},
    };
    for (const Case& c : cases)
    {
        const ProgramRun run = Run(c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.arguments[0];
        // Only the start of the output is compared, because the usage text goes on after its first
        // lines. Where the expected text is empty, as for -localstatus, the exit code alone
        // decides.
        EXPECT_EQ(run.out.substr(0, c.out.size()), c.out) << c.arguments[0];
        if (c.out == usageStart)
        {
            EXPECT_NE(run.out.find("The QV_HOST environment variable, if set, is used by default\n"),
                      std::string::npos);
            EXPECT_NE(run.out.find("\tVariables can be ALLOWED_CLIENTS, BLOCKED_CLIENTS, \n"), std::string::npos);
        }
    }
}

TEST_F(ManagementEndToEndTest, VariablesAreReadAndSetThroughTheCommandLine)
{
    struct Case
    {
        Strings arguments;
        std::string out;
        int exitCode;
    };
    // The rows run in order against one server, and later ones read what earlier ones set. A set
    // echoes its argument as typed, while a get shows the value the server holds: TIMEOUT starts
    // at 300, is set to 5 and reads back as 30, and "3;ignored;" reads back as 3.
    const Case cases[] = {
        {{"-getvar", "TIMEOUT", m_ServerText}, "Got variable TIMEOUT = 300\n", 0},
        {{"-setvar", "TIMEOUT", "5", m_ServerText}, "Set variable TIMEOUT = 5\n", 0},
        {{"-getvar", "TIMEOUT", m_ServerText}, "Got variable TIMEOUT = 30\n", 0},
        {{"-setvar", "VERBOSITY", "3;ignored;", m_ServerText}, "Set variable VERBOSITY = 3;ignored;\n", 0},
        {{"-getvar", "VERBOSITY", m_ServerText}, "Got variable VERBOSITY = 3\n", 0},
        {{"-getvar", "ALLOWED_MANAGERS", m_ServerText}, "Got variable ALLOWED_MANAGERS = 127.0.0.1\n", 0},
        {{"-getvar", "TEACHER_PASSWORD", m_ServerText}, "Error getting variable", 1},
        {{"-getvar", "port", m_ServerText}, "Error getting variable", 1},
        {{"-setvar", "PORT", "70000", m_ServerText}, "Error setting variable", 1},
        {{"-setvar", "NOSUCH", "1", m_ServerText}, "Error setting variable", 1},
        {{"-setvar", "ALLOWED_CLIENTS", "10.0.0.*,evil.example", m_ServerText}, "Error setting variable", 1},
    };
    for (const Case& c : cases)
    {
        const ProgramRun run = Run(c.arguments);
        // The whole output must match here, so an error row also checks that nothing, not even a
        // line end, follows the message.
        EXPECT_EQ(run.out, c.out) << c.arguments[0] << " " << c.arguments[1];
        EXPECT_EQ(run.exitCode, c.exitCode) << c.arguments[0] << " " << c.arguments[1];
    }
}

TEST_F(ManagementEndToEndTest, QueryKickWarnAndStatesFromTheCommandLine)
{
    RawUdpPeer first, second;
    // The order of joining fixes the numbers 1 and 2 in the status below. The second client joins
    // with an empty UID, and its status line then has no UID field.
    ASSERT_FALSE(Join(first, "UID-A").empty());
    ASSERT_FALSE(Join(second, "").empty());

    // QV_HOST is the default server.
    ::setenv("QV_HOST", m_ServerText.c_str(), 1);
    // The child process inherits the environment, so the variable must be set before this run. It
    // is removed straight after, which leaves the later runs to depend on their address argument.
    ProgramRun run = Run({"-query"});
    ::unsetenv("QV_HOST");
    EXPECT_EQ(run.exitCode, 0);
    // regex_match needs the pattern to cover the whole output, so an extra line would fail. Ports,
    // seconds and poll times vary from run to run and are matched as digits, with a minus sign
    // allowed in poll times.
    const std::regex statusLines(
        "Quorvis version 7\\.1\\.0 build 54 For use with Marovant 7 only state: RUNNING copies: 2, up 0:00:\\d\\d\n"
        "1 127\\.0\\.0\\.1\\(\\d+\\) up 0:00:\\d\\d UID: UID-A poll time: -?\\d+ \\(-?\\d+\\)\n"
        "2 127\\.0\\.0\\.1\\(\\d+\\) up 0:00:\\d\\d poll time: -?\\d+ \\(-?\\d+\\)\n");
    EXPECT_TRUE(std::regex_match(run.out, statusLines)) << run.out;

    // Warn the first by address and port, then kick every client at the address.
    const std::string firstAddress = "127.0.0.1:" + std::to_string(first.Port());
    run = Run({"-warn", "Save now", firstAddress, m_ServerText});
    EXPECT_EQ(run.exitCode, 0);
    Datagram warning;
    ASSERT_TRUE(first.ReceiveTag(QVTag::Warning, warning, kReplyWaitMs));
    EXPECT_EQ(warning.Args(), Strings{"Save now"});
    // This wait has to run out for the test to pass, so it is kept to 300 ms instead of the usual
    // reply wait.
    EXPECT_FALSE(second.ReceiveTag(QVTag::Warning, warning, 300));

    // Without a port the address matches both clients, and the status this command prints already
    // counts 0 copies.
    run = Run({"-kick", "127.0.0.1", m_ServerText});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_NE(run.out.find("state: RUNNING copies: 0,"), std::string::npos) << run.out;
    Datagram closing;
    EXPECT_TRUE(first.ReceiveTag(QVTag::ClosingNotice, closing, kReplyWaitMs));
    EXPECT_TRUE(second.ReceiveTag(QVTag::ClosingNotice, closing, kReplyWaitMs));

    // Stop and start: fire-and-forget, seen through the status.
    EXPECT_EQ(Run({"-stop", m_ServerText}).exitCode, 0);
    // The exit code of -stop does not tell that the state has changed. Waiting for the log line
    // first keeps the query below from seeing the old state.
    EXPECT_TRUE(QuorvisServerRunner::WaitForLogLine("Server state changed from RUNNING to CONFIGURING", kReplyWaitMs));
    EXPECT_NE(Run({"-query", m_ServerText}).out.find("state: CONFIGURING copies: 0,"), std::string::npos);
    EXPECT_EQ(Run({"-start", m_ServerText}).exitCode, 0);
    EXPECT_TRUE(QuorvisServerRunner::WaitForLogLine("Server state changed from CONFIGURING to RUNNING", kReplyWaitMs));

    // Reload: a new server object, whose log starts again.
    ASSERT_FALSE(Join(first, "UID-B").empty());
    // A client has joined again just before, so the 0 copies found after the restart show that it
    // was dropped.
    EXPECT_EQ(Run({"-restart", m_ServerText}).exitCode, 0);
    EXPECT_TRUE(first.ReceiveTag(QVTag::ClosingNotice, closing, kReplyWaitMs));
    ASSERT_TRUE(m_Server.WaitServing());
    EXPECT_NE(Run({"-query", m_ServerText}).out.find("state: RUNNING copies: 0,"), std::string::npos);

    // Quit ends the program with 0.
    EXPECT_EQ(Run({"-quit", m_ServerText}).exitCode, 0);
    // Starting from -1 means that a 0 below can only have come from WaitForExit.
    int exitCode = -1;
    ASSERT_TRUE(m_Server.WaitForExit(exitCode));
    EXPECT_EQ(exitCode, 0);
}

TEST_F(ManagementEndToEndTest, DumplogWritesTheServersLogAndDiscoverFindsTheServer)
{
    const std::string file = std::string(std::getenv("TMPDIR")) + "/downloaded.log";
    ProgramRun run = Run({"-dumplog", file, m_ServerText});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, "Written log file : " + file + "\n");
    const std::string text = TestSupport::ReadFileIfAny(file);
    // rfind with position 0 can match only at the very start, so this checks how the downloaded
    // text begins.
    EXPECT_EQ(text.rfind("Marovant Quorvis 7.1.0 build 54\n", 0), 0u) << text;
    EXPECT_NE(text.find("Port:             " + std::to_string(m_Server.Port())), std::string::npos);

    run = Run({"-discover", "127.255.255.255", std::to_string(m_Server.Port())});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_NE(run.out.find("127.0.0.1(" + std::to_string(m_Server.Port()) + ")\n"), std::string::npos) << run.out;
}

} // namespace
