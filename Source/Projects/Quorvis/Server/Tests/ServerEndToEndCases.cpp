// The real Quorvis program in the test's temporary environment, on a free port
// written into its machine store, spoken to by raw UDP peers.
#include "Projects/Quorvis/Server/Tests/ProgramTestFixture.h"
#include "TestSupport/StrictCopy.h"

#include <csignal>
#include <gtest/gtest.h>

namespace {

using TestSupport::StrictCopy;

const int kSilenceWaitMs = 500;

bool Silent(RawUdpPeer& peer)
{
    Datagram datagram;
    return !peer.Receive(datagram, kSilenceWaitMs);
}

bool LogHas(const std::string& text)
{
    return QuorvisServerRunner::WaitForLogLine(text, kReplyWaitMs);
}

using ServerEndToEndTest = QuorvisProgramTest;

TEST_F(ServerEndToEndTest, ClientsJoinRejoinAreRefusedAndLeaveThenSigtermEndsWithZero)
{
    StartServer();
    RawUdpPeer first, rejoin, old;
    EXPECT_EQ(Ask(first, SessionStartMessage("UID-1"), QVTag::SessionReply), (Strings{QVTag::SessionReply, "1"}));
    // The first step after the admission polls the new client with the server time.
    Datagram poll;
    ASSERT_TRUE(first.ReceiveTag(QVTag::Poll, poll, kReplyWaitMs));
    EXPECT_EQ(poll.Args().size(), 1u);

    EXPECT_EQ(Ask(rejoin, SessionStartMessage("NOID", 1), QVTag::SessionReply), (Strings{QVTag::SessionReply, "1"}));
    EXPECT_EQ(Ask(old, SessionStartMessage("NOID", 0, 4000), QVTag::ClosingNotice),
              (Strings{QVTag::ClosingNotice, QVProtocol::kProtocolVersionText}));
    EXPECT_EQ(Ask(old, {QVTag::Ping2}, QVTag::Ping2),
              (Strings{QVTag::Ping2, QVProtocol::kProtocolVersionText, QVProtocol::kProtocolVersionText}));
    EXPECT_EQ(Ask(rejoin, {QVTag::Exit, "Marovant", "7.1"}, QVTag::ClosingNotice), (Strings{QVTag::ClosingNotice}));
    // The entry is gone: a poll answer from that address is a stranger's.
    EXPECT_EQ(Ask(rejoin, {QVTag::PollAnswer}, QVTag::ClosingNotice), (Strings{QVTag::ClosingNotice}));

    // A copy that reads strictly sees the same: accepted, polled from the server's
    // port, taken back with its id, closed on its exit.
    StrictCopy strict(m_Server.Endpoint(), "127.0.0.2", "UID-STRICT");
    const int strictId = strict.Join();
    ASSERT_GT(strictId, 0);
    ASSERT_TRUE(strict.HandleUntil([&] { return strict.CountHandled(QVTag::Poll) > 0; }, kReplyWaitMs));
    EXPECT_EQ(strict.Join(), strictId);
    ASSERT_TRUE(strict.Exit());
    EXPECT_TRUE(strict.HandleUntil([&] { return strict.LastNotice() == StrictCopy::kNoticeClosed; }, kReplyWaitMs));
    EXPECT_EQ(strict.ForeignDropped() + strict.UnknownDropped(), 0u);

    EXPECT_TRUE(LogHas("Adding client id: 1"));
    EXPECT_TRUE(LogHas("Adding reconnecting client id: 1 "));
    EXPECT_TRUE(LogHas(std::string("A client needs to support a minumum protocol version of ") +
                       QVProtocol::kProtocolVersionText));
    EXPECT_TRUE(LogHas("Client dead, id 1"));
    EXPECT_EQ(m_Server.Stop(SIGTERM), 0);
    const std::string console = m_Server.Stdout();
    EXPECT_EQ(console.rfind("Starting main server loop\n", 0), 0u) << console;
    EXPECT_NE(console.find(") : " + first.Endpoint().Text() + " : Adding client id: 1\n"), std::string::npos);
    EXPECT_NE(console.find("Received Interrupt/Kill signal"), std::string::npos);
    const std::vector<std::string> lines = QuorvisServerRunner::LogLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], "Marovant Quorvis 7.1.0 build 54");
    EXPECT_NE(lines[1].find("  : Port:             " + std::to_string(m_Server.Port())), std::string::npos);
}

TEST_F(ServerEndToEndTest, AccessListsRefuseOtherSendersWithoutAnswer)
{
    m_Server.SetList("ClientAccess", {"127.0.0.1"});
    StartServer();
    RawUdpPeer local, other("127.0.0.2");
    EXPECT_EQ(Ask(local, {QVTag::Ping}, QVTag::Ping),
              (Strings{QVTag::Ping, QVProtocol::kProtocolVersionText, QVProtocol::kProtocolVersionText}));
    ASSERT_TRUE(other.Send({QVTag::Ping}, m_Server.Endpoint()));
    ASSERT_TRUE(other.Send(SessionStartMessage("NOID"), m_Server.Endpoint()));
    EXPECT_TRUE(Silent(other));
    EXPECT_TRUE(LogHas(other.Endpoint().Text() + " : Access control ignored client message"));
    // The manager list still admits only 127.0.0.1.
    ASSERT_TRUE(other.Send({QVTag::StatusRequest, QVProtocol::kProtocolVersionText}, m_Server.Endpoint()));
    EXPECT_TRUE(LogHas(other.Endpoint().Text() + " : Access control ignored management message"));
    EXPECT_EQ(m_Server.Stop(SIGINT), 0);
}

TEST_F(ServerEndToEndTest, BusyPortEndsTheProgramWithOne)
{
    RawUdpPeer holder("127.0.0.1", m_Server.Port());
    ASSERT_TRUE(m_Server.Start({}, false)) << m_Server.Stdout();
    int exitCode = -1;
    ASSERT_TRUE(m_Server.WaitForExit(exitCode));
    EXPECT_EQ(exitCode, 1);
    EXPECT_NE(m_Server.Stdout().find("Error initialising Quorvis, error code: 314 "), std::string::npos)
        << m_Server.Stdout();
    EXPECT_TRUE(LogHas("Error binding socket"));
}

TEST_F(ServerEndToEndTest, BadInputLeavesTheServerAndItsClientsAlone)
{
    m_Server.SetValue("Verbosity", "2");
    StartServer();
    RawUdpPeer client, attacker;
    ASSERT_EQ(Ask(client, SessionStartMessage("UID-1"), QVTag::SessionReply), (Strings{QVTag::SessionReply, "1"}));

    Strings manyArguments = {QVTag::SessionStart};
    manyArguments.insert(manyArguments.end(), 1500, "9");
    const std::string bad[] = {
        std::string(),                           // empty datagram
        std::string(8000, 'A'),                  // longer than any datagram
        TestSupport::PackMessage(manyArguments), // huge argument count
        TestSupport::PackMessage({QVTag::SessionStart, "7.1", "Marovant", "NOID", "five thousand", "x", "NOID",
                                  "\xFF\xFE\xC0", "\xE2\x82", "-99999999999999999999", "1e9"}),
        TestSupport::PackMessage({QVTag::Exit, "\x7F"}), // the attacker was never a client
        std::string("PING\0\0\0\0", 8),
        TestSupport::PackMessage({QVTag::PollAnswer, std::string(3000, '\n')}),
    };
    for (const std::string& datagram : bad)
        ASSERT_TRUE(attacker.SendBytes(datagram, m_Server.Endpoint()));

    EXPECT_EQ(Ask(attacker, {QVTag::Ping}, QVTag::Ping),
              (Strings{QVTag::Ping, QVProtocol::kProtocolVersionText, QVProtocol::kProtocolVersionText}));
    // The known client is still known: its poll answer is logged, not refused.
    ASSERT_TRUE(client.Send({QVTag::PollAnswer, "Marovant", "7.1", "1"}, m_Server.Endpoint()));
    EXPECT_TRUE(LogHas(client.Endpoint().Text() + " : Poll response from client id 1"));
    Datagram closing;
    EXPECT_FALSE(client.ReceiveTag(QVTag::ClosingNotice, closing, kSilenceWaitMs));
    EXPECT_EQ(m_Server.Stop(SIGTERM), 0);
    // Every line of the log is one line: nothing a peer sent split or forged one.
    for (const std::string& line : QuorvisServerRunner::LogLines())
        EXPECT_TRUE(line.empty() || line[0] == '(' || line.rfind("Marovant Quorvis", 0) == 0) << line;
}

TEST_F(ServerEndToEndTest, HangupWithDaemonFlagReloadsTheServer)
{
    StartServer({"-D"});
    RawUdpPeer before, after;
    ASSERT_EQ(Ask(before, SessionStartMessage("UID-1"), QVTag::SessionReply), (Strings{QVTag::SessionReply, "1"}));
    ASSERT_TRUE(LogHas("Adding client id: 1"));

    // The new server reads the settings again.
    m_Server.SetList("ClientAccess", {"127.0.0.1", "127.0.0.3"});
    m_Server.WriteSettings();
    ASSERT_TRUE(m_Server.Signal(SIGHUP));
    // The old server closes its clients before the new one starts.
    Datagram closing;
    EXPECT_TRUE(before.ReceiveTag(QVTag::ClosingNotice, closing, kReplyWaitMs));
    EXPECT_TRUE(m_Server.WaitForStdout("Received Hangup signal - reloading", kReplyWaitMs));
    ASSERT_TRUE(m_Server.WaitServing());
    // A new generation: ids start at 1 again and the log was emptied.
    EXPECT_EQ(Ask(after, SessionStartMessage("UID-2"), QVTag::SessionReply), (Strings{QVTag::SessionReply, "1"}));
    EXPECT_TRUE(LogHas("New client uid: UID-2 at this address"));
    EXPECT_TRUE(LogHas("  : Clients Allowed: 127.0.0.1, 127.0.0.3"));
    for (const std::string& line : QuorvisServerRunner::LogLines())
        EXPECT_EQ(line.find("UID-1"), std::string::npos) << line;
    EXPECT_TRUE(m_Server.IsRunning());
    EXPECT_EQ(m_Server.Stop(SIGTERM), 0);
}

} // namespace
