// The real program against peers that misbehave and administrators who slip: it
// stays up, answers, and changes nothing it was not asked to change.
#include "Projects/Quorvis/Server/Tests/ProgramTestFixture.h"
#include "TestSupport/StrictManager.h"
#include "TestSupport/WaitUntil.h"

#include <csignal>
#include <gtest/gtest.h>

namespace {

const int kSilenceWaitMs = 500;

int CountLinesWith(const std::string& part)
{
    int count = 0;
    for (const std::string& line : QuorvisServerRunner::LogLines())
        count += Contains(line, part) ? 1 : 0;
    return count;
}

class HostilePeerTest : public QuorvisProgramTest
{
protected:
    // The set-variable reply's code, message and detail; empty when none came.
    Strings SetVariable(RawUdpPeer& manager, const std::string& name, const std::string& value)
    {
        const Strings reply = Ask(manager, {QVTag::SetVariableRequest, name, value}, QVTag::Acknowledgement);
        return reply.empty() ? reply : Strings(reply.begin() + 1, reply.end());
    }

    std::string GetVariable(RawUdpPeer& manager, const std::string& name)
    {
        const Strings reply = Ask(manager, {QVTag::GetVariableRequest, name}, QVTag::VariableValue);
        return reply.size() == 3 && reply[1] == "1" ? reply[2] : "(not read)";
    }

    // A reload through the manager: the watching client's closing notice shows
    // that the old server is gone, the answer to PING that the new one serves.
    void Reload(RawUdpPeer& manager)
    {
        RawUdpPeer watcher;
        ASSERT_FALSE(Join(watcher, "UID-WATCHER").empty());
        ASSERT_TRUE(manager.Send({QVTag::RestartServerRequest}, m_Server.Endpoint()));
        Datagram closing;
        ASSERT_TRUE(watcher.ReceiveTag(QVTag::ClosingNotice, closing, kReplyWaitMs));
        ASSERT_TRUE(m_Server.WaitServing());
    }

    int StatusClientCount(RawUdpPeer& manager)
    {
        const Strings header =
            Ask(manager, {QVTag::StatusRequest, QVProtocol::kProtocolVersionText}, QVTag::StatusHeader);
        manager.Drain();
        return header.size() > 3 ? std::stoi(header[3]) : -1;
    }
};

TEST_F(HostilePeerTest, APortThatCannotBeTakenWholeIsRefusedAndNeitherUsedNorStored)
{
    StartServer();
    RawUdpPeer manager;
    TestSupport::StrictManager strict(m_Server.Endpoint());
    const uint16_t busyUdp = TestSupport::FreeUdpAndTcpPort();
    RawUdpPeer udpHolder("127.0.0.1", busyUdp);
    const uint16_t busyTcp = TestSupport::FreeUdpAndTcpPort();
    RawTcpListener tcpHolder("127.0.0.1", busyTcp);
    for (const uint16_t busy : {busyUdp, busyTcp})
    {
        SCOPED_TRACE(busy == busyUdp ? "datagram side taken" : "stream side taken");
        const Strings reply = SetVariable(manager, "PORT", std::to_string(busy));
        ASSERT_EQ(reply.size(), 3u);
        EXPECT_EQ(reply[0], "314");
        EXPECT_TRUE(Contains(reply[1], "Error creating socket: ")) << reply[1];
        EXPECT_EQ(GetVariable(manager, "PORT"), std::to_string(m_Server.Port()));
        EXPECT_FALSE(Contains(QuorvisServerRunner::LogText(), "Set port to " + std::to_string(busy)));
        // A manager that reads strictly is told the same, from the port it knows.
        EXPECT_EQ(strict.SetVariable("PORT", std::to_string(busy)), 314);
        std::string port;
        EXPECT_EQ(strict.GetVariable("PORT", port), 0);
        EXPECT_EQ(port, std::to_string(m_Server.Port()));
        EXPECT_EQ(strict.ForeignDropped() + strict.UnknownDropped(), 0u);
    }
    // Nothing was stored: a reload comes back on the same port.
    Reload(manager);
    EXPECT_EQ(GetVariable(manager, "PORT"), std::to_string(m_Server.Port()));
    EXPECT_TRUE(m_Server.IsRunning());
}

TEST_F(HostilePeerTest, NoListLocksTheLocalMachineOutOfManagingAndListsMeanWhatTheySay)
{
    StartServer();
    RawUdpPeer manager;
    // Blocking every manager, the local one named too, is stored but never locks it out.
    for (const std::string& blocked : {std::string("127.0.0.1"), std::string("*")})
    {
        SCOPED_TRACE(blocked);
        EXPECT_EQ(SetVariable(manager, "BLOCKED_MANAGERS", blocked), (Strings{"0", "", ""}));
        EXPECT_EQ(GetVariable(manager, "BLOCKED_MANAGERS"), blocked);
    }
    Reload(manager);
    EXPECT_EQ(GetVariable(manager, "BLOCKED_MANAGERS"), "*");

    // A number after a "*" would be ignored when matching: such a pattern is refused,
    // and the refusal names it and says why.
    const std::string kWhy = ": A number after a * is never compared: matching stops at the first *.";
    const std::string kRefused = "Invalid address pattern - access list not changed";
    for (const auto& [widening, named] : {std::pair<std::string, std::string>{"*.1.2.3", "*.1.2.3"},
                                          {"10.*.0.1", "10.*.0.1"},
                                          {"10.0.0.1,1.*.*.5", "1.*.*.5"}})
    {
        SCOPED_TRACE(widening);
        EXPECT_EQ(SetVariable(manager, "ALLOWED_CLIENTS", widening), (Strings{"301", kRefused, named + kWhy}));
    }
    // A port would never be compared either: the gate sees a sender's address only.
    const std::string kPortWhy = ": A port is never compared: the access lists match addresses only, so a pattern "
                                 "has no :port.";
    for (const auto& [withPort, named] : {std::pair<std::string, std::string>{"127.0.0.5:9", "127.0.0.5:9"},
                                          {"10.*,10.1.*.*:7312", "10.1.*.*:7312"},
                                          {"10.0.0.1(80)", "10.0.0.1(80)"}})
    {
        SCOPED_TRACE(withPort);
        EXPECT_EQ(SetVariable(manager, "BLOCKED_CLIENTS", withPort), (Strings{"301", kRefused, named + kPortWhy}));
    }
    EXPECT_EQ(GetVariable(manager, "ALLOWED_CLIENTS"), "127.0.0.1,*.*.*.*");
    EXPECT_EQ(GetVariable(manager, "BLOCKED_CLIENTS"), "");
    EXPECT_EQ(SetVariable(manager, "ALLOWED_CLIENTS", "10.*,10.1.*.*"), (Strings{"0", "", ""}));
}

// Stored lists keep what they matched when an older server wrote them (it read an
// entry up to its first "*" or port): a port is dropped, a block with a number after
// a "*" still blocks what it blocked, an allow entry that let in more than it names
// is not read, and an allow list never falls back to every address because its
// entries were not read. The server says at start each entry it reads differently
// and how, in its log and on standard error.
TEST_F(HostilePeerTest, StoredPatternsKeepTheirMeaningAndTheServerSaysHow)
{
    const struct
    {
        const char* name;
        Strings allowed;
        Strings blocked;
        bool fiveAdmitted;
        bool sixAdmitted;
        std::string note;
    } cases[] = {
        {"a stored block with a port",
         {"127.0.0.1", "127.0.0.5", "127.0.0.6"},
         {"127.0.0.5(80)"},
         false,
         true,
         "The stored BLOCKED_CLIENTS entry \"127.0.0.5(80)\" is read as \"127.0.0.5\": its port was never compared, "
         "so it still matches 127.0.0.5 from any port."},
        {"a stored block with a number after a *",
         {"127.0.0.1", "127.0.0.5"},
         {"*.1.2.3"},
         false,
         false,
         "The stored BLOCKED_CLIENTS entry \"*.1.2.3\" is read as \"*.*.*.*\": a number after a * was never "
         "compared, so it still matches every address."},
        {"a stored allow with a number after a *",
         {"127.0.0.1", "*.0.0.9"},
         {},
         false,
         false,
         "The stored ALLOWED_CLIENTS entry \"*.0.0.9\" is not read: a number after a * was never compared, so it "
         "matched every address, more than it names, and an allow list lets in only what its entries name."},
        {"a stored allow of ports only",
         {"127.0.0.1:7", "127.0.0.5(9)"},
         {},
         true,
         false,
         "The stored ALLOWED_CLIENTS entry \"127.0.0.5(9)\" is read as \"127.0.0.5\": its port was never compared, "
         "so it still matches 127.0.0.5 from any port."},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_Server.SetList("ClientAccess", c.allowed);
        m_Server.SetList("ClientBlock", c.blocked);
        // Awaited by a status request: a block of every client leaves a PING unanswered.
        ASSERT_TRUE(m_Server.Start({}, false)) << m_Server.Stderr();
        // The wait asks again and again, and a reply to an earlier ask may still come:
        // the count is asked from a socket of its own.
        RawUdpPeer five("127.0.0.5"), six("127.0.0.6"), waiter, manager;
        ASSERT_TRUE(TestSupport::WaitUntil(
            [&] {
                return !waiter
                            .Ask({QVTag::StatusRequest, QVProtocol::kProtocolVersionText}, m_Server.Endpoint(),
                                 QVTag::StatusHeader, TestSupport::kWaitUntilIntervalMs)
                            .empty();
            },
            TestSupport::ScaledForBuild(kReplyWaitMs)));
        ASSERT_TRUE(five.Send(SessionStartMessage("NOID"), m_Server.Endpoint()));
        ASSERT_TRUE(six.Send(SessionStartMessage("NOID"), m_Server.Endpoint()));
        // Handled in the order sent (a management request, which no client list
        // refuses): once it is answered, a reply to each start was sent.
        EXPECT_EQ(StatusClientCount(manager), int{c.fiveAdmitted} + int{c.sixAdmitted});
        Datagram reply;
        EXPECT_EQ(c.fiveAdmitted, five.ReceiveTag(QVTag::SessionReply, reply, 0));
        EXPECT_EQ(c.sixAdmitted, six.ReceiveTag(QVTag::SessionReply, reply, 0));
        EXPECT_NE(m_Server.Stderr().find(c.note + "\n"), std::string::npos) << m_Server.Stderr();
        EXPECT_NE(QuorvisServerRunner::LogText().find("  : " + c.note + "\n"), std::string::npos);
        EXPECT_EQ(m_Server.Stop(SIGTERM), 0);
    }
}

TEST_F(HostilePeerTest, OneSenderHoldsOneEntryAndNoticesGoOncePerRequest)
{
    m_Server.SetValue("Password", kDigest);
    StartServer();
    RawUdpPeer restarting, manager, teacher;
    for (int i = 0; i < 300; ++i)
        ASSERT_TRUE(restarting.Send(SessionStartMessage("UID-R"), m_Server.Endpoint()));
    // Its answers may outgrow its socket's buffer: the manager sees that all were handled.
    EXPECT_EQ(Ask(manager, {QVTag::Ping}, QVTag::Ping).size(), 3u);
    EXPECT_EQ(StatusClientCount(manager), 1);
    restarting.Drain();
    EXPECT_EQ(Ask(restarting, SessionStartMessage("UID-R"), QVTag::SessionReply), (Strings{QVTag::SessionReply, "1"}));

    // One datagram naming the same client again and again draws one notice.
    const std::string teacherId = Join(teacher, "T");
    Strings notify = {QVTag::NotifyClients};
    notify.insert(notify.end(), 1500, "1");
    ASSERT_TRUE(teacher.Send(notify, m_Server.Endpoint()));
    EXPECT_EQ(Ask(teacher, {QVTag::Ping}, QVTag::Ping).size(), 3u);
    int notices = 0;
    Datagram datagram;
    while (restarting.Receive(datagram, kSilenceWaitMs))
        notices += datagram.Tag() == QVTag::Notice ? 1 : 0;
    EXPECT_EQ(notices, 1);
}

TEST_F(HostilePeerTest, ADatagramLongerThanTheProtocolAllowsIsDroppedNotCut)
{
    StartServer();
    RawUdpPeer peer;
    // A whole start message, then padding to 9 KB: cut at 4096 bytes it would admit the peer.
    const std::string start = TestSupport::PackMessage(SessionStartMessage("UID-9K"));
    ASSERT_TRUE(peer.SendBytes(start + std::string(9 * 1024 - start.size(), '\0'), m_Server.Endpoint()));
    EXPECT_EQ(Ask(peer, {QVTag::Ping}, QVTag::Ping).size(), 3u);
    Datagram datagram;
    EXPECT_FALSE(peer.ReceiveTag(QVTag::SessionReply, datagram, kSilenceWaitMs));
    EXPECT_EQ(CountLinesWith("UID-9K"), 0);
}

TEST_F(HostilePeerTest, RepeatedLinesFromOneSenderAreCountedNotWritten)
{
    m_Server.SetList("ClientAccess", {"127.0.0.1"});
    StartServer();
    RawUdpPeer refused("127.0.0.2"), stranger;
    for (int i = 0; i < 400; ++i)
    {
        ASSERT_TRUE(refused.Send(SessionStartMessage("NOID"), m_Server.Endpoint()));
        ASSERT_TRUE(stranger.Send({QVTag::PollAnswer}, m_Server.Endpoint()));
    }
    RawUdpPeer probe;
    EXPECT_EQ(Ask(probe, {QVTag::Ping}, QVTag::Ping).size(), 3u);
    EXPECT_EQ(CountLinesWith("Access control ignored client message"), 1);
    EXPECT_EQ(CountLinesWith("Unknown live client at address"), 1);
    // The counts are written when their minute is over, or when the server ends.
    EXPECT_EQ(m_Server.Stop(SIGTERM), 0);
    EXPECT_EQ(CountLinesWith("Access control ignored client message: 399 more like this from 1 sender in the last "
                             "minute (most from " +
                             refused.Endpoint().Text() + ")"),
              1);
    EXPECT_EQ(CountLinesWith("Unknown live client at address: 399 more like this from 1 sender in the last minute "
                             "(most from " +
                             stranger.Endpoint().Text() + ")"),
              1);
}

TEST_F(HostilePeerTest, AConsoleThatWentAwayDoesNotStopTheServer)
{
    ASSERT_TRUE(m_Server.StartWithStdoutPipe()) << m_Server.Stderr();
    m_Server.CloseStdoutPipe();
    RawUdpPeer client;
    // Each admission is echoed on the console that is gone.
    for (int i = 0; i < 20; ++i)
    {
        RawUdpPeer other;
        EXPECT_FALSE(Join(other, "UID-" + std::to_string(i)).empty());
    }
    EXPECT_EQ(Ask(client, {QVTag::Ping}, QVTag::Ping).size(), 3u);
    EXPECT_TRUE(m_Server.IsRunning());
    EXPECT_EQ(m_Server.Stop(SIGTERM), 0);
}

TEST_F(HostilePeerTest, AManagersCommentCannotForgeALineOnTheConsole)
{
    StartServer();
    RawUdpPeer manager;
    ASSERT_EQ(Ask(manager, {QVTag::LogCommentRequest, "first\n(1) : 10.0.0.1(1) : Adding client id: 99"},
                  QVTag::Acknowledgement)
                  .size(),
              1u);
    ASSERT_TRUE(m_Server.WaitForStdout("Adding client id: 99", kReplyWaitMs));
    for (const std::string& text : {m_Server.Stdout(), QuorvisServerRunner::LogText()})
    {
        EXPECT_TRUE(Contains(text, "  : Comment: first\n(")) << text;
        EXPECT_TRUE(Contains(text, "  : Comment: (1) : 10.0.0.1(1) : Adding client id: 99\n")) << text;
        EXPECT_FALSE(Contains(text, "\n(1) : 10.0.0.1(1)")) << text;
    }
}

TEST_F(HostilePeerTest, TextsThatAreNotUtf8AreKeptAndPassedOnWithReplacementCharacters)
{
    m_Server.SetValue("Password", kDigest);
    StartServer();
    RawUdpPeer student, teacher, manager;
    // The student's start is the first from this host: its add-request line is written.
    Strings start = SessionStartMessage("UID-\xFF");
    start[7] = "PC\xE2\x80\xAE\xC2\x85\xC0\xAF"; // computer: a bidirectional and a C1 control, an overlong form
    start[8] = "Ann\xED\xA0\x80";                // user: an encoded surrogate
    ASSERT_EQ(Ask(student, start, QVTag::SessionReply), (Strings{QVTag::SessionReply, "1"}));
    Join(teacher, "T");
    ASSERT_EQ(Ask(teacher, {QVTag::TakeTeacherRole, kDigest}, QVTag::TeacherGranted).size(), 1u);
    ASSERT_TRUE(student.Send({QVTag::ScoreName, "Sonata\xFE"}, m_Server.Endpoint()));
    EXPECT_EQ(Ask(student, {QVTag::Ping}, QVTag::Ping).size(), 3u);

    const std::string bad = "\xEF\xBF\xBD"; // U+FFFD
    const std::string computer = "PC\xE2\x80\xAE\xC2\x85" + bad + bad;
    const std::string user = "Ann" + bad + bad + bad;
    ASSERT_TRUE(manager.Send({QVTag::StatusRequest, QVProtocol::kProtocolVersionText}, m_Server.Endpoint()));
    Datagram record;
    ASSERT_TRUE(manager.ReceiveTag(QVTag::StatusClientRecord, record, kReplyWaitMs));
    const Strings fields = record.Args();
    ASSERT_EQ(fields.size(), 10u);
    EXPECT_EQ(fields[1], "UID-" + bad);
    EXPECT_EQ(fields[8], computer);
    EXPECT_EQ(fields[9], user);
    const Strings list = Ask(teacher, {QVTag::ListClients}, QVTag::ClientList);
    EXPECT_EQ(list, (Strings{QVTag::ClientList, "1", computer, "0", "0", user, "Sonata" + bad, "0"}));
    // Passed on to the student the same way.
    EXPECT_EQ(Ask(teacher, {QVTag::StudentRequest, "1", "1", "Eyes front\xC3"}, QVTag::StudentRequestReply),
              (Strings{QVTag::StudentRequestReply, "1"}));
    Datagram freeze;
    ASSERT_TRUE(student.ReceiveTag(QVTag::FreezeNotice, freeze, kReplyWaitMs));
    EXPECT_EQ(freeze.Args(), (Strings{"1", "2", "Eyes front" + bad}));
    // The log shows the controls written out.
    EXPECT_TRUE(
        QuorvisServerRunner::WaitForLogLine("comp: PC\\u202E\\u0085" + bad + bad + ", user: " + user, kReplyWaitMs))
        << QuorvisServerRunner::LogText();
}

TEST_F(HostilePeerTest, AnUploadThatBroughtNoFileOffersNothing)
{
    m_Server.SetValue("Password", kDigest);
    StartServer();
    RawUdpPeer teacher, student;
    Join(teacher, "T");
    ASSERT_EQ(Ask(teacher, {QVTag::TakeTeacherRole, kDigest}, QVTag::TeacherGranted).size(), 1u);
    const std::string studentId = Join(student, "S");
    ASSERT_EQ(Ask(teacher, {QVTag::SendFiles, "1", studentId, "0", "1", "f", "0"}, QVTag::TransferReply),
              (Strings{QVTag::TransferReply, "1"}));
    // The teacher connects and goes away without sending a frame.
    RawTcpStream::Connect("127.0.0.1", m_Server.Port()).reset();
    ASSERT_TRUE(QuorvisServerRunner::WaitForLogLine("Server has failed to receive file stream 1 of 1", kReplyWaitMs));
    EXPECT_EQ(Ask(teacher, {QVTag::Ping}, QVTag::Ping).size(), 3u);
    Datagram offer;
    EXPECT_FALSE(student.ReceiveTag(QVTag::StreamsComing, offer, kSilenceWaitMs));
    EXPECT_TRUE(QuorvisServerRunner::WaitForLogLine("nothing relayed", kReplyWaitMs));
}

TEST_F(HostilePeerTest, CommandLineFailuresSayWhyAndSendNothing)
{
    StartServer();
    RawUdpPeer client;
    Join(client, "UID-C");
    const std::string server = ServerText();
    const std::string unwritable = std::string(std::getenv("TMPDIR")) + "/no-such-folder/server.log";
    struct Case
    {
        Strings arguments;
        std::string out;
        std::string err;
        int exitCode;
    };
    const Case cases[] = {
        {{"-query", "127.0.0.1:118155"},
         "",
         "Invalid port in \"127.0.0.1:118155\": a port is a number from 1 to 65535\n",
         1},
        {{"-getvar", "PORT", "127.0.0.1:0"}, "Error getting variable", "Invalid port in \"127.0.0.1:0\"", 1},
        {{"-stop", "127.0.0.1:"}, "", "Invalid port in \"127.0.0.1:\"", 1},
        {{"-query", ":" + std::to_string(m_Server.Port())}, "", "Unknown host \"\"\n", 1},
        {{"-discover", "127.255.255.255", "70000"}, "", "Invalid port \"70000\"", 1},
        {{"-kick", "", server}, "", "An empty client selector names no client: give all or * for every client\n", 1},
        {{"-warn", std::string(5000, 'w'), "all", server}, "", "The text is too long", 1},
        {{"-getvar", "NOSUCH", server}, "Error getting variable", "Unknown variable \"NOSUCH\"\n", 1},
        {{"-getvar", "TEACHER_PASSWORD", server}, "Error getting variable", "TEACHER_PASSWORD cannot be read", 1},
        {{"-setvar", "NOSUCH", "1", server}, "Error setting variable", "Unknown variable \"NOSUCH\"\n", 1},
        {{"-setvar", "ALLOWED_CLIENTS", "*.1.2.3", server},
         "Error setting variable",
         "The server refused the value of ALLOWED_CLIENTS\n",
         1},
        {{"-setvar", "TEACHER_PASSWORD", std::string(":") + kDigest, server}, "Set variable TEACHER_PASSWORD\n", "", 0},
        {{"-dumplog", unwritable, server},
         "Unable to obtain log file\n",
         "Cannot write the log to " + unwritable + "\n",
         1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.arguments[0] + " " + c.arguments[1]);
        const ProgramRun run = Run(c.arguments);
        EXPECT_EQ(run.out, c.out);
        EXPECT_TRUE(Contains(run.err, c.err)) << run.err;
        EXPECT_TRUE(run.err.empty() || run.err.back() == '\n') << run.err;
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_FALSE(Contains(run.out + run.err, kDigest));
    }
    // The empty selector closed nobody.
    Datagram closing;
    EXPECT_FALSE(client.ReceiveTag(QVTag::ClosingNotice, closing, kSilenceWaitMs));
}

} // namespace
