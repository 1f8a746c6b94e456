// The command line as a user runs it against a server that misbehaves: every
// option ends within its deadline with a reason, writes the log byte for byte and
// prints none of the server's texts raw.
#include "Projects/Quorvis/Server/Tests/ProgramTestFixture.h"
#include "TestSupport/HostileServer.h"
#include "TestSupport/TempEnv.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <unistd.h>

using TestSupport::HostileServer;

namespace {

// A run that the program ended itself: not killed by the runner's bound.
constexpr int kExitFailure = 1;

// What a terminal would obey: escape, bell, carriage return, and C1 controls.
bool HasRawControls(const std::string& text)
{
    for (unsigned char c : text)
        if ((c < 0x20 && c != '\n' && c != '\t') || c == 0x7F)
            return true;
    return text.find("\xc2\x9b") != std::string::npos;
}

std::string TempPath(const std::string& name)
{
    return std::string(std::getenv("TMPDIR")) + "/" + name;
}

// The files in the folder whose names begin with the name (the target and anything
// written beside it).
int FilesNamed(const std::string& folder, const std::string& name)
{
    const ProgramRun run = RunProgram("/bin/sh", {"-c", "ls -a \"$0\" | grep -c \"^$1\"", folder, name});
    return std::atoi(run.out.c_str());
}

class CommandLineHostileTest : public ::testing::Test
{
protected:
    ProgramRun Run(const Strings& arguments) { return RunProgram(QUORVIS_BINARY, arguments); }

    HostileServer m_Server;
};

} // namespace

// With a server that never ends its replies, each option ends on its own deadline
// and says why (a run the runner had to kill would end 137); a status is read up to
// its header's count, never past it, and what followed is said.
TEST_F(CommandLineHostileTest, RepliesThatNeverEndEndWithinTheirDeadlines)
{
    struct Case
    {
        const char* what;
        std::function<void(HostileServer&)> misbehave;
        Strings arguments;
        int exitCode;
        std::string out;
        std::string reason;
        // Another reason as good: on a busy machine the deadline may come first.
        std::string orReason;
    };
    const Case cases[] = {
        {"status records past the count",
         [](HostileServer& h) { h.EndlessStatusRecords(); },
         {"-query"},
         kExitFailure,
         "",
         "3 of 3 clients listed\nerror 301 (no usable reply)\nThe server sent more client records than the 3 its "
         "header counts",
         ""},
        {"status records without a header",
         [](HostileServer& h) {
             h.OmitStatusHeader();
             h.EndlessStatusRecords();
         },
         {"-query"},
         kExitFailure,
         "Can't connect to Quorvis \n",
         "The server sent more than 100000 client records, more than a server holds",
         "The server's status reply has no header"},
        {"close records without end",
         [](HostileServer& h) { h.EndlessCloseRecords(); },
         {"-kick", "all"},
         kExitFailure,
         "",
         "No answer from ",
         ""},
        {"a trickling log",
         [](HostileServer& h) { h.TrickleLogFrame(4000); },
         {"-dumplog", TempPath("never.log")},
         kExitFailure,
         "Unable to obtain log file\n",
         "The server's log did not come whole within 5 s and 1 s a MiB",
         ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        HostileServer hostile;
        c.misbehave(hostile);
        Strings arguments = c.arguments;
        arguments.push_back(hostile.AddressText());
        const ProgramRun run = Run(arguments);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
        if (!c.out.empty())
        {
            EXPECT_EQ(run.out, c.out);
        }
        EXPECT_TRUE(Contains(run.err, c.reason) || (!c.orReason.empty() && Contains(run.err, c.orReason))) << run.err;
    }
    EXPECT_EQ(FilesNamed(std::getenv("TMPDIR"), "never.log"), 0);
    // The status read up to its count: the three clients, each once.
    HostileServer hostile;
    hostile.EndlessStatusRecords();
    const ProgramRun run = Run({"-query", hostile.AddressText()});
    EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), HostileServer::kDefaultClients + 1) << run.out;
}

// A reply refused is never printed as a value or taken for success.
TEST_F(CommandLineHostileTest, RepliesThatCannotBeTrustedAreRefusedWithTheReason)
{
    const std::string server = m_Server.AddressText();
    struct Case
    {
        const char* what;
        std::function<void(HostileServer&)> misbehave;
        Strings arguments;
        std::string out;
        std::string reason;
    };
    const Case cases[] = {
        {"a list longer than a datagram",
         [](HostileServer& h) { h.OversizedReplies(); },
         {"-getvar", "ALLOWED_CLIENTS", server},
         "Error getting variable",
         " bytes long; a datagram carries at most 4096 bytes"},
        {"a port that is no number",
         [](HostileServer& h) { h.WrongTypedValues(); },
         {"-getvar", "PORT", server},
         "Error getting variable",
         "The server's PORT \"abc\" is no number"},
        {"a port as an allowed client",
         [](HostileServer& h) { h.WrongTypedValues(); },
         {"-getvar", "ALLOWED_CLIENTS", server},
         "Error getting variable",
         "The server's ALLOWED_CLIENTS holds \"40658\", which is no address pattern"},
        {"a code beyond 32 bits",
         [](HostileServer& h) { h.AcknowledgementCode("4294967296"); },
         {"-setvar", "TIMEOUT", "60", server},
         "Error setting variable",
         "The result code \"4294967296\" is out of range"},
        {"a code that is no number",
         [](HostileServer& h) { h.AcknowledgementCode("OK?"); },
         {"-setvar", "TIMEOUT", "60", server},
         "Error setting variable",
         "The result code \"OK?\" is no number"},
        {"a header that counts 2^31",
         [](HostileServer& h) { h.StatusCount("2147483648"); },
         {"-query", server},
         "Can't connect to Quorvis \n",
         "the client count \"2147483648\" is out of range (0 to 100000)"},
        {"times beyond 32 bits",
         [](HostileServer& h) { h.ExtremeStatusNumbers(); },
         {"-query", server},
         "Can't connect to Quorvis \n",
         "the last answer \"-2147483648\" is out of range"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        HostileServer hostile;
        c.misbehave(hostile);
        Strings arguments = c.arguments;
        arguments.back() = hostile.AddressText();
        const ProgramRun run = Run(arguments);
        EXPECT_EQ(run.exitCode, kExitFailure);
        EXPECT_EQ(run.out, c.out);
        EXPECT_TRUE(Contains(run.err, c.reason)) << run.err;
        // Something came: the failure is what came, never "no answer".
        EXPECT_FALSE(Contains(run.err, "No answer")) << run.err;
    }
}

// A status reply that came short keeps its header: the header and the records that
// came are printed, what is missing is said on standard error, and the run fails.
TEST_F(CommandLineHostileTest, AShortStatusReplyPrintsWhatCameAndSaysWhatIsMissing)
{
    m_Server.StatusCount(std::to_string(HostileServer::kDefaultClients + 1));
    const ProgramRun run = Run({"-query", m_Server.AddressText()});
    EXPECT_EQ(run.exitCode, kExitFailure);
    EXPECT_EQ(run.out.rfind("Quorvis version Quorvis 7.1 (hostile) state: RUNNING copies: 4, up 0:02:00\n1 ", 0), 0u)
        << run.out;
    EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), HostileServer::kDefaultClients + 1) << run.out;
    EXPECT_EQ(run.err, "3 of 4 clients listed\nerror 301 (no usable reply)\nClient records were lost on the way in "
                       "each of 3 replies\n");
}

TEST_F(CommandLineHostileTest, RepeatedRepliesPrintEachClientOnce)
{
    m_Server.RepeatReplies(500);
    const ProgramRun run = Run({"-query", m_Server.AddressText()});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), HostileServer::kDefaultClients + 1) << run.out;
    EXPECT_TRUE(Contains(run.out, " copies: 3, up 0:02:00\n"));
}

// The server's texts reach the terminal written out as the log writes them.
TEST_F(CommandLineHostileTest, TheServersTextsAreNeverPrintedRaw)
{
    m_Server.HostileTexts();
    const std::string server = m_Server.AddressText();
    const std::string escaped = "\\x1B]0;owned\\x07\\x1B[2J\\x1B[31mred\\x0D\\x0Aforged line";
    const Strings runs[] = {
        {"-query", server},
        {"-getvar", "PORT", server},
        {"-setvar", "TIMEOUT", "60", server},
    };
    for (const Strings& arguments : runs)
    {
        SCOPED_TRACE(arguments[0]);
        const ProgramRun run = Run(arguments);
        EXPECT_FALSE(HasRawControls(run.out)) << run.out;
        EXPECT_FALSE(HasRawControls(run.err)) << run.err;
        EXPECT_TRUE(Contains(run.out + run.err, escaped)) << run.out << run.err;
    }
    // The status: the version, and each client's address and unique id, on one line each.
    const ProgramRun query = Run({"-query", server});
    EXPECT_EQ(query.exitCode, 0) << query.err;
    EXPECT_EQ(std::count(query.out.begin(), query.out.end(), '\n'), HostileServer::kDefaultClients + 1);
    EXPECT_TRUE(Contains(query.out, "Quorvis version " + escaped + " state: RUNNING"));
    EXPECT_TRUE(Contains(query.out, "\n1 " + escaped + " up 0:01:00 UID: " + escaped + " poll time: 70 (55)\n"));
}

TEST_F(CommandLineHostileTest, DumplogWritesTheBytesAsSentAndReplacesTheFileOnlyWhenWhole)
{
    const std::string server = m_Server.AddressText();
    const std::string folder = std::getenv("TMPDIR");
    const std::string file = TempPath("server.log");
    struct Case
    {
        const char* what;
        std::string payload;
    };
    const Case cases[] = {
        {"NULs, carriage returns and line ends as sent", std::string("one\0two\r\nthree\n\rfour\n\n", 22)},
        {"no line end after the last line", "only line"},
        {"an empty log makes an empty file", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        TestSupport::WriteFile(file, "the older log\n");
        m_Server.Management().ForceLogPayload(c.payload);
        const ProgramRun run = Run({"-dumplog", file, server});
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.out, "Written log file : " + file + "\n");
        EXPECT_EQ(TestSupport::ReadFile(file), c.payload);
        EXPECT_EQ(FilesNamed(folder, "server.log"), 1);
    }

    // A write that fails (here at the process's file size limit, which leaves room for
    // what it prints) leaves the older file as it was, nothing beside it, and says why.
    TestSupport::WriteFile(file, "the older log\n");
    m_Server.Management().ForceLogPayload(std::string(64 * 1024, 'L'));
    const ProgramRun run =
        RunProgram("/bin/sh", {"-c", "ulimit -f 4; exec \"$0\" \"$@\"", QUORVIS_BINARY, "-dumplog", file, server});
    EXPECT_EQ(run.exitCode, kExitFailure);
    EXPECT_EQ(run.out, "Unable to obtain log file\n");
    EXPECT_TRUE(Contains(run.err, "Cannot write the log to " + file + "\nerror 327")) << run.err;
    EXPECT_TRUE(Contains(run.err, "File too large")) << run.err;
    EXPECT_EQ(TestSupport::ReadFile(file), "the older log\n");
    EXPECT_EQ(FilesNamed(folder, "server.log"), 1);
}
