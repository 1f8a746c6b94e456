// The server object: construction, initialisation, the step, the intake, the
// states and the log.
#include "ServerTestFixture.h"

#include "Gui/GuiServices/Settings.h"
#include "Protocol/QVMessageTags.h"
#include "Utils/Network/SimpleUDPSocket.h"
#include "Utils/PreferenceText.h"
#include "Utils/Preferences.h"
#include "Utils/TreeNode.h"

#include <regex>

using namespace ServerTest;
using TestSupport::RawUdpPeer;

namespace {

// The log's first line, written bare: the lines after it begin with a number in brackets.
const char kHeader[] = "Marovant Quorvis 7.1.0 build 54";

// Covers the two ways to log: LogLine names a peer after the number, LogText leaves that place
// empty, which gives the two spaces before the colon. The last argument is the line's level; a
// line is written when the level is not above the VERBOSITY setting.
TEST_F(ServerFixture, LogStartsWithTheHeaderAndGatesLinesByVerbosity)
{
    // With false the server is constructed but not initialised; the log is already open and has
    // its header.
    Quorvis& server = MakeServer(false);
    EXPECT_EQ(LogLines(), (std::vector<std::string>{kHeader}));

    const KNIPAddr peer("172.16.1.6", 2062);
    server.LogLine("Kicked Client id 3", peer, 1);
    server.LogLine("not at verbosity 1", peer, 2);
    // One text gives one log line per text line. A newline at the end adds no further line, while
    // an empty text still gives a line with nothing after its prefix.
    server.LogText("A\nB", 1);
    server.LogText("ends\n", 1);
    server.LogText("", 1);
    ChangeSetting("VERBOSITY", "0");
    server.LogText("always", 0);
    server.LogLine("gated", peer, 1);

    const std::vector<std::string> lines = LogLines();
    // The header, the kick, A, B, ends, the empty line and the level 0 line make seven; the level
    // 2 line and the one gated at verbosity 0 are absent. Asserted, since the indexes below rely
    // on it.
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[0], kHeader);
    EXPECT_TRUE(std::regex_match(lines[1], std::regex(R"(\(\d+\) : 172\.16\.1\.6\(2062\) : Kicked Client id 3)")))
        << lines[1];
    EXPECT_TRUE(std::regex_match(lines[2], std::regex(R"(\(\d+\)  : A)"))) << lines[2];
    EXPECT_TRUE(std::regex_match(lines[3], std::regex(R"(\(\d+\)  : B)"))) << lines[3];
    EXPECT_TRUE(std::regex_match(lines[4], std::regex(R"(\(\d+\)  : ends)"))) << lines[4];
    EXPECT_TRUE(std::regex_match(lines[5], std::regex(R"(\(\d+\)  : )"))) << lines[5];
    EXPECT_TRUE(std::regex_match(lines[6], std::regex(R"(\(\d+\)  : always)"))) << lines[6];

    // Reopening empties the file and starts it with the header again.
    server.GetLogger().Open();
    EXPECT_EQ(LogLines(), (std::vector<std::string>{kHeader}));
}

TEST_F(ServerFixture, ControlCharactersNeverForgeLogLines)
{
    Quorvis& server = MakeServer(false);
    // The text imitates the start of a genuine log line after a line break. LogLine writes control
    // characters as \x and two hex digits, so the break becomes visible text and the log holds two
    // lines, the header and this one. LogText, in contrast, splits at a newline.
    server.LogLine("name\r\n(0) : 1.2.3.4(5) : forged\x1b[0m", KNIPAddr("127.0.0.1", 1), 1);
    const std::vector<std::string> lines = LogLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[1].find("name\\x0D\\x0A(0) : 1.2.3.4(5) : forged\\x1B[0m"), std::string::npos) << lines[1];
}

TEST_F(ServerFixture, StatusTextListsPortAndAccessLists)
{
    Quorvis& server = MakeServer(false);
    // Both allow lists are set here so that the expected text does not depend on their defaults;
    // the block lists are expected to be empty without being set.
    ChangeSetting("ALLOWED_CLIENTS", "127.0.0.1");
    ChangeSetting("ALLOWED_MANAGERS", "127.0.0.1");
    const std::string port = std::to_string(server.GetPort());
    EXPECT_EQ(server.GetStatusText(), "Port:             " + port +
                                          "\nClients Allowed: 127.0.0.1\nManagers Allowed: 127.0.0.1\n"
                                          "Clients Blocked: \nManagers Blocked: \n\n"
                                          "------------------------------------------\n"
                                          "Time (s)   addr (port)\n");
}

TEST_F(ServerFixture, InitialiseOnceAndBusyPortFailsWith314)
{
    Quorvis& server = MakeServer(false);
    EXPECT_EQ(server.GetState(), SERVER_STOPPED);
    ASSERT_FALSE(server.Initialise().IsError());
    EXPECT_EQ(server.GetState(), SERVER_RUNNING);
    // Kept to show that a second Initialise succeeds without replacing the socket: the pointer
    // must stay the same.
    SimpleUDPSocket* socket = server.GetUDPSocket();
    EXPECT_FALSE(server.Initialise().IsError());
    EXPECT_EQ(server.GetUDPSocket(), socket);
    EXPECT_TRUE(LogHas("Time (s)   addr (port)"));

    // A second server on the same port cannot bind it.
    Quorvis second(m_App.get(), 0, server.GetPort());
    const Error result = second.Initialise();
    EXPECT_EQ(result.GetCategory(), 18);
    EXPECT_EQ(result.GetCode(), 314);
    // The wording is left open; the test asks just that the error carries a message.
    EXPECT_FALSE(PreferenceText::ToUtf8(result.GetMessage()).empty());
    EXPECT_FALSE(second.IsInitialised());
    // The state does not tell a failed start from a good one: it reads RUNNING here too.
    // IsInitialised and the missing socket are what show the failure.
    EXPECT_EQ(second.GetState(), SERVER_RUNNING);
    EXPECT_EQ(second.GetUDPSocket(), nullptr);
    EXPECT_TRUE(LogHas("Error binding socket"));
}

// Stored access lists may hold nothing usable; the server is never left without
// its allow lists for it: it runs, answers clients and managers on its own machine.
// Allow lists of which no stored entry can be read: the server still runs, for the
// local host only; the client list never falls back to every address.
TEST_F(ServerFixture, StoredListsWithNothingUsableStillLetTheServerRun)
{
    // The lists are put into the machine store before the server is made, because the server takes
    // its access lists from there when it starts.
    TreeNode* root = m_App->GetSettings()->GetMachineStore().GetRootNode();
    for (const wchar_t* key : {L"ClientAccess", L"ManagerAccess"})
    {
        TreeNode* list = new TreeNode(Kel::String(key));
        // The entry exists but its value cannot be read as an address, which is a different case
        // from an absent or empty list.
        list->AddChild(new TreeNode(Kel::String(L"Entry0"), Kel::String(L"no address")));
        root->AddChild(list);
    }
    Quorvis& server = MakeServer();
    ASSERT_TRUE(server.IsInitialised());
    EXPECT_EQ(server.GetState(), SERVER_RUNNING);
    RawUdpPeer other("127.0.0.2"), client, manager;
    ASSERT_TRUE(other.Send({QVTag::Ping}, ServerEndpoint()));
    ASSERT_TRUE(client.Send({QVTag::Ping}, ServerEndpoint()));
    ASSERT_TRUE(manager.Send({QVTag::GetVariableRequest, "TIMEOUT"}, ServerEndpoint()));
    ASSERT_TRUE(server.WaitForDatagram(kReplyWaitMs));
    server.Step();
    EXPECT_EQ(Reply(client), (std::vector<std::string>{QVTag::Ping, QVProtocol::kProtocolVersionText,
                                                       QVProtocol::kProtocolVersionText}));
    EXPECT_EQ(Reply(manager), (std::vector<std::string>{QVTag::VariableValue, "1", "300"}));
    // Handled before the two answered: refused.
    EXPECT_TRUE(Reply(other, 0).empty());
}

TEST_F(ServerFixture, StoredPortOutOfRangeFallsBackToTheDefaultAndIsSaved)
{
    {
        // A port given to the constructor is stored in the settings. The inner blocks end one
        // server before the next is built, so that what passes between them is the stored value.
        // 65535 fits a port number but lies outside the accepted range.
        Quorvis configure(m_App.get(), 0, 65535);
    }
    {
        Quorvis fromSettings(m_App.get(), 0, Quorvis::kPortFromSettings);
        EXPECT_EQ(fromSettings.GetPort(), 7312);
        // The default has also replaced the bad value in the settings, not just in the running
        // server.
        EXPECT_EQ(fromSettings.GetSettings().GetPort(), 7312);
    }
    {
        Quorvis configure(m_App.get(), 0, 4321);
    }
    // The counterpart: a stored port within range is taken as it is.
    Quorvis fromSettings(m_App.get(), 0, Quorvis::kPortFromSettings);
    EXPECT_EQ(fromSettings.GetPort(), 4321);
}

// Datagrams are read within their length; 0x7F is an empty argument; an empty
// string ends the arguments.
TEST_F(ServerFixture, DatagramsAreReadAsTheProtocolWritesThem)
{
    struct Case
    {
        std::string bytes;
        std::string tag;
        std::vector<std::string> arguments;
    };
    // The lengths are given because the texts hold zero bytes, at which a plain literal would end.
    // In the first row 0x7F between two zero bytes yields the empty argument between a and b. In
    // the second, two zero bytes in a row end the list, so b is not read. The last two rows lack
    // the closing zero byte, and the datagram's length ends the string.
    const Case cases[] = {
        {std::string("Tag\0a\0\x7F\0b\0", 10), "Tag", {"a", "", "b"}},
        {std::string("Tag\0a\0\0b\0", 9), "Tag", {"a"}},
        {std::string("Tag"), "Tag", {}},
        {std::string("Tag\0last", 8), "Tag", {"last"}},
    };
    Quorvis& server = MakeServer();
    RawUdpPeer peer;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.tag + " " + std::to_string(c.bytes.size()));
        ASSERT_TRUE(peer.SendBytes(c.bytes, ServerEndpoint()));
        ASSERT_TRUE(server.WaitForDatagram(kReplyWaitMs));
        QVMessage message;
        // The result is the datagram's full size, even where reading the arguments stopped early,
        // as in the second row with its 9 bytes.
        ASSERT_EQ(server.ReadDatagram(message), static_cast<int>(c.bytes.size()));
        EXPECT_EQ(message.GetTag(), c.tag);
        EXPECT_EQ(message.GetArguments(), c.arguments);
        EXPECT_EQ(message.GetSender(), AddressOf(peer));
    }
}

// The relay's awaited answers come through the ordinary intake: only the tag it
// awaits from the client it asked counts, and everything else is handled at once
// as it always is; nothing is put aside.
TEST_F(ServerFixture, AnAwaitedAnswerIsTakenByTagAndSenderAndNothingIsPutAside)
{
    Quorvis& server = MakeServer();
    RawUdpPeer teacher, holder, other, stranger;
    // The order of admission fixes the ids used below: teacher 1, holder 2, other 3.
    Dispatch(0, teacher, QVTag::SessionStart, StartArguments("T"));
    Dispatch(0, holder, QVTag::SessionStart, StartArguments("H"));
    Dispatch(0, other, QVTag::SessionStart, StartArguments("O"));
    // Whatever the admissions sent is thrown away, so that the next Reply of a peer belongs to the
    // request under test.
    for (RawUdpPeer* peer : {&teacher, &holder, &other})
        peer->Drain();
    BecomeTeacher(teacher);

    // One holder is asked, client 2, with value 9, which reaches it as the last argument of the
    // file request.
    Dispatch(0, teacher, QVTag::RequestFiles, {"1", "2", "9"});
    EXPECT_EQ(Reply(teacher), (std::vector<std::string>{QVTag::TransferReply, "1"}));
    EXPECT_EQ(Reply(holder), (std::vector<std::string>{QVTag::FileRequest, "1", "9"}));

    // The right tag from another client, another tag from the holder, a stranger's
    // poll answer, then the holder's answer: all in one step, in that order.
    ASSERT_TRUE(other.Send({QVTag::FileRequestAnswer, "1"}, ServerEndpoint()));
    ASSERT_TRUE(holder.Send({QVTag::StreamsReady, "1"}, ServerEndpoint()));
    ASSERT_TRUE(stranger.Send({QVTag::PollAnswer}, ServerEndpoint()));
    // The holder declines with 0, while the other client sent 1 before it. Were the sender not
    // checked, that 1 would be taken as the awaited answer and the teacher would not get the
    // rejection naming client 2.
    ASSERT_TRUE(holder.Send({QVTag::FileRequestAnswer, "0"}, ServerEndpoint()));
    ASSERT_TRUE(server.WaitForDatagram(kReplyWaitMs));
    server.ReadWaitingDatagrams();
    // The stranger's message arrived while the answer was still awaited, and it is answered in the
    // same read.
    EXPECT_EQ(Reply(stranger), (std::vector<std::string>{QVTag::ClosingNotice}));
    EXPECT_EQ(Reply(teacher), (std::vector<std::string>{QVTag::FileRequestRejected, "2"}));
    EXPECT_TRUE(LogHas("Client ID 2 has rejected request to send a file to client ID 1"));
    // Guards against the other client's 1 having been taken as the holder's consent.
    EXPECT_FALSE(LogHas("has accepted request to send a file"));
    EXPECT_TRUE(NothingComes(other));
}

TEST_F(ServerFixture, AccessGateRefusesSendersOffTheClientList)
{
    Quorvis& server = MakeServer();
    ChangeSetting("ALLOWED_CLIENTS", "127.0.0.1");
    RawUdpPeer local, other("127.0.0.2");
    // These two tags are refused without an answer and without a log line, whereas the session
    // start and the status request further down are refused without an answer but logged.
    for (const char* tag : {QVTag::Ping, QVTag::TakeTeacherRole})
        ASSERT_TRUE(other.Send({tag}, ServerEndpoint()));
    server.Step();
    EXPECT_TRUE(NothingComes(other));
    EXPECT_FALSE(LogHas("Access control ignored"));

    ASSERT_TRUE(other.Send({QVTag::SessionStart}, ServerEndpoint()));
    ASSERT_TRUE(other.Send({QVTag::StatusRequest}, ServerEndpoint()));
    server.Step();
    EXPECT_TRUE(NothingComes(other));
    EXPECT_TRUE(LogHas(" : 127.0.0.2(" + std::to_string(other.Port()) + ") : Access control ignored client message"));
    EXPECT_TRUE(LogHas("Access control ignored management message"));
    // A refused session start must not leave an entry in the client list.
    EXPECT_EQ(server.GetClients().GetCount(), 0);

    // A block entry wins over an allow entry.
    ChangeSetting("BLOCKED_CLIENTS", "127.0.0.1");
    // The local address is now on both lists, and the ping goes unanswered. Emptying the block
    // list afterwards lets the same peer through again without a restart.
    ASSERT_TRUE(local.Send({QVTag::Ping}, ServerEndpoint()));
    server.Step();
    EXPECT_TRUE(NothingComes(local));
    ChangeSetting("BLOCKED_CLIENTS", "");
    ASSERT_TRUE(local.Send({QVTag::Ping}, ServerEndpoint()));
    server.Step();
    EXPECT_EQ(Reply(local), (std::vector<std::string>{QVTag::Ping, QVProtocol::kProtocolVersionText,
                                                      QVProtocol::kProtocolVersionText}));
}

TEST_F(ServerFixture, StoppingClosesEveryClientAndIdsGoOn)
{
    Quorvis& server = MakeServer();
    std::vector<std::unique_ptr<RawUdpPeer>> peers;
    for (int i = 0; i < 5; ++i)
    {
        peers.push_back(std::make_unique<RawUdpPeer>());
        // NOID makes every peer a new client, so the ids run from 1 to 5, one above the peer's
        // index.
        Dispatch(1, *peers.back(), QVTag::SessionStart, StartArguments("NOID"));
        ASSERT_EQ(Reply(*peers.back()), (std::vector<std::string>{QVTag::SessionReply, std::to_string(i + 1)}));
    }
    // Indexes 0, 1 and 3 are the ids 1, 2 and 4. Clients 3 and 5 stay, which leaves gaps before
    // and between them for the closing loop to cope with.
    for (int gone : {0, 1, 3})
    {
        Dispatch(2, *peers[gone], QVTag::Exit, {"Marovant", "7.1"});
        EXPECT_EQ(Reply(*peers[gone]), (std::vector<std::string>{QVTag::ClosingNotice}));
    }
    EXPECT_TRUE(LogHas("Client dead, id 4"));
    EXPECT_TRUE(LogHas("Removed client from list"));
    // Empties the log, so that the four lines counted below are the header and what the change of
    // state writes.
    server.GetLogger().Open();

    // The first argument is the state being left, the second the new one. Leaving RUNNING closes
    // the remaining clients before the change is logged, which is why both kicks come first in the
    // log.
    server.SetState(SERVER_RUNNING, SERVER_CONFIGURING);
    EXPECT_EQ(Reply(*peers[2]), (std::vector<std::string>{QVTag::ClosingNotice}));
    EXPECT_EQ(Reply(*peers[4]), (std::vector<std::string>{QVTag::ClosingNotice}));
    const std::vector<std::string> lines = LogLines();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_NE(lines[1].find(std::string(peers[2]->Endpoint().Text()) + " : Kicked Client id 3"), std::string::npos);
    EXPECT_NE(lines[2].find(std::string(peers[4]->Endpoint().Text()) + " : Kicked Client id 5"), std::string::npos);
    EXPECT_NE(lines[3].find("  : Server state changed from RUNNING to CONFIGURING"), std::string::npos);
    EXPECT_EQ(server.GetClients().GetCount(), 0);
    EXPECT_EQ(server.GetState(), SERVER_CONFIGURING);

    // Not running: every client message is told so, discovery included.
    RawUdpPeer newcomer;
    Dispatch(3, newcomer, QVTag::Ping);
    // The code 323 sets this notice apart from the bare one that a client gets on its exit or when
    // it is kicked.
    EXPECT_EQ(Reply(newcomer), (std::vector<std::string>{QVTag::ClosingNotice, "323"}));
    Dispatch(3, newcomer, QVTag::SessionStart, StartArguments("NOID"));
    EXPECT_EQ(Reply(newcomer), (std::vector<std::string>{QVTag::ClosingNotice, "323"}));

    server.SetState(SERVER_CONFIGURING, SERVER_RUNNING);
    EXPECT_TRUE(LogHas("Server state changed from CONFIGURING to RUNNING"));
    Dispatch(4, newcomer, QVTag::SessionStart, StartArguments("NOID"));
    // The list was emptied but the id counter was not reset: after 1 to 5 the next client gets 6,
    // so an old id is not given to someone else.
    EXPECT_EQ(Reply(newcomer), (std::vector<std::string>{QVTag::SessionReply, "6"}));
}

TEST_F(ServerFixture, StopServingDropsTheSocketAndStepsDoNothing)
{
    Quorvis& server = MakeServer();
    RawUdpPeer peer;
    Dispatch(1, peer, QVTag::SessionStart, StartArguments("NOID"));
    // Two strings, the tag and the id, mean that the peer was admitted; otherwise the closing
    // notice below would prove nothing.
    ASSERT_EQ(Reply(peer).size(), 2u);
    server.StopServing();
    EXPECT_EQ(Reply(peer), (std::vector<std::string>{QVTag::ClosingNotice}));
    EXPECT_EQ(server.GetUDPSocket(), nullptr);
    EXPECT_EQ(server.GetClients().GetCount(), 0);
    // Without a socket nothing is sent and the result is 0, not the negative value that a message
    // too long gives.
    EXPECT_EQ(server.SendMessage(AddressOf(peer), QVTag::Ping, {}), 0);
    // No expectation follows: the step has to return normally although there is no socket to read
    // from.
    server.Step();
}

TEST_F(ServerFixture, MessagesTooLongForOneDatagramAreRefusedNotCut)
{
    Quorvis& server = MakeServer();
    RawUdpPeer peer;
    // A negative result means refused as a whole; the peer must not get a shortened message. The
    // short one after it shows that the refusal leaves the socket usable.
    EXPECT_LT(server.SendMessage(AddressOf(peer), QVTag::Warning, {std::string(5000, 'x')}), 0);
    EXPECT_TRUE(NothingComes(peer));
    EXPECT_GT(server.SendMessage(AddressOf(peer), QVTag::Warning, {"short"}), 0);
}

TEST_F(ServerFixture, UnknownTagsLeaveNoTrace)
{
    Quorvis& server = MakeServer();
    // The highest verbosity, so that a line of any level would show up in the count.
    ChangeSetting("VERBOSITY", "4");
    RawUdpPeer peer;
    // Counted after the setting was changed, so that a line logged for the change itself cannot
    // spoil the comparison.
    const size_t before = LogLines().size();
    ASSERT_TRUE(peer.Send({"NoSuchTag", "1"}, ServerEndpoint()));
    // An empty datagram has no tag at all and must be passed over just as quietly as an unknown
    // one.
    ASSERT_TRUE(peer.SendBytes(std::string(), ServerEndpoint()));
    server.Step();
    EXPECT_TRUE(NothingComes(peer));
    EXPECT_EQ(LogLines().size(), before);
    EXPECT_EQ(server.GetClients().GetCount(), 0);
}

} // namespace

// Datagrams are read and answered in batches: more than a read's worth of log
// marks with a datagram too long for the protocol among them; every mark is
// answered and logged once, no more than a read's worth per read.
TEST_F(ServerFixture, BatchedReadsAnswerEveryDatagramInOrderAndDropTheTooLong)
{
    Quorvis& server = MakeServer();
    RawUdpPeer peer;
    // With the long datagram this makes 45 more than one read takes, so a second read is needed
    // and is enough.
    const int kPings = Quorvis::kMaxDatagramsPerRead + 44;
    for (int i = 0; i < kPings; ++i)
    {
        ASSERT_TRUE(peer.Send({QVTag::LogMarkRequest}, ServerEndpoint()));
        if (i == 100)
        {
            // One byte above the 4096 that a message may have. It goes in after 101 marks, so that
            // it lies within the first read and has valid datagrams on both sides.
            ASSERT_TRUE(peer.SendBytes(std::string(4097, 'x'), ServerEndpoint()));
        }
    }
    ASSERT_TRUE(server.WaitForDatagram(kReplyWaitMs));
    server.ReadWaitingDatagrams();
    int answers = 0;
    TestSupport::Datagram datagram;
    // The number of answers is not assumed: the loop ends when nothing has come for the silence
    // wait.
    while (peer.Receive(datagram, kSilenceWaitMs))
    {
        ASSERT_EQ(datagram.Strings(), (std::vector<std::string>{QVTag::Acknowledgement}));
        ++answers;
    }
    // The long one counts as read.
    EXPECT_EQ(answers, Quorvis::kMaxDatagramsPerRead - 1);
    // Takes the 45 marks left over. The first read answered one less than its limit, and together
    // that is the limit plus 44, which equals kPings.
    server.ReadWaitingDatagrams();
    while (peer.Receive(datagram, kSilenceWaitMs))
        ++answers;
    EXPECT_EQ(answers, kPings);
    int marks = 0;
    // A mark is recognised by its row of 69 dashes. Counting them in the log shows that no mark
    // was lost or written twice, which the answers alone would not prove.
    for (const std::string& line : LogLines())
        marks += line.find(std::string(69, '-')) != std::string::npos ? 1 : 0;
    EXPECT_EQ(marks, kPings);
}
