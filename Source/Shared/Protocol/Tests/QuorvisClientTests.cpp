/*
 * Drives a client against a fake server over loopback UDP and checks both ends: the datagrams the
 * server received and the events a recording callback saw. Most tests start a session, have the
 * server send a message to the client's endpoint, and let ProcessNextMessage handle one message at
 * a time. Events are recorded only while the client processes messages, so a test must do that
 * before it looks at them. Take is used to compare the events since the last look. The later tests
 * cover the queue, stale replies, size limits, callback changes and reconnecting.
 */
#include "ClientTestSupport.h"

#include "Protocol/QVMessageTags.h"
#include "Protocol/SerialiseMessage.h"
#include "TestSupport/RawUdpPeer.h"
#include "Utils/ProtocolErrorCodes.h"

#include <gtest/gtest.h>

using namespace ClientTests;
using TestSupport::Datagram;
using TestSupport::FakeQuorvisServer;
using TestSupport::RawUdpPeer;

namespace {
using Strings = std::vector<std::string>;

// Makes the server answer the next message of tag with the given message.
void AnswerWith(FakeQuorvisServer& server, const std::string& tag, const Strings& answer)
{
    // The answer is captured by value because the script runs when the message arrives, after this
    // function has returned.
    server.Script(tag, [answer](FakeQuorvisServer& s, const Datagram& d) { s.SendTo(d.from, answer); });
}

// The client's own address as the server saw it.
TestSupport::UdpEndpoint ClientEndpoint(FakeQuorvisServer& server)
{
    // The client must already have sent its session start, since the endpoint is read from that
    // datagram. A time-out is reported as a failure, but the test goes on with a default endpoint.
    Datagram d;
    EXPECT_TRUE(server.WaitForMessage(QVTag::SessionStart, &d, kWaitMs));
    return d.from;
}
} // namespace

TEST(QuorvisClient, SessionStartCarriesTheTenArguments)
{
    FakeQuorvisServer server;
    server.Silence(QVTag::SessionStart);
    RecordingCallback callback;
    QuorvisClient client(&callback, AddressOf(server), "7.1", "", QVProtocol::kProtocolVersion);
    ASSERT_FALSE(client.SendAlive().IsError());
    Datagram d;
    ASSERT_TRUE(server.WaitForMessage(QVTag::SessionStart, &d, kWaitMs));
    const std::string number = std::to_string(client.GetClientNumber());
    // The user field depends on the machine running the test, so the expected value is taken from
    // the client's own message.
    const std::string user = client.BuildSessionStart()[7];
    EXPECT_LT(client.GetClientNumber(), 100000u);
    EXPECT_EQ(d.Args(), (Strings{"7.1", "Marovant", "NOID", QVProtocol::kProtocolVersionText, number, "NOID", "", user,
                                 "0", QVProtocol::kProtocolVersionText}));
    // The empty computer name travels as 0x7F.
    EXPECT_EQ(d.bytes, TestSupport::PackRaw({"SessionStart", "7.1", "Marovant", "NOID",
                                             QVProtocol::kProtocolVersionText, number, "NOID", "\x7f",
                                             user.empty() ? "\x7f" : user, "0", QVProtocol::kProtocolVersionText}));

    // Older protocols carry fewer fields; the feature and ids as given.
    QuorvisClient old(&callback, AddressOf(server), "Lite", "6.0", "U9", 4000);
    old.SetMachineId("m1");
    old.SetComputerName("box");
    // Protocol 4000 carries nine fields where the current one carries ten. The feature is at index
    // 1, the given id at 2, the machine id at 5 and the computer name at 6.
    EXPECT_EQ(old.BuildSessionStart().size(), 9u);
    EXPECT_EQ(old.BuildSessionStart()[1], "Lite");
    EXPECT_EQ(old.BuildSessionStart()[2], "U9");
    EXPECT_EQ(old.BuildSessionStart()[5], "m1");
    EXPECT_EQ(old.BuildSessionStart()[6], "box");
    // Protocol 1000 is cut down to version and feature; with no feature passed in, "Marovant" is
    // used.
    QuorvisClient oldest(&callback, AddressOf(server), "6.0", "", 1000);
    EXPECT_EQ(oldest.BuildSessionStart(), (Strings{"6.0", "Marovant"}));
}

TEST(QuorvisClient, AcceptedReplySetsTheIdThatPollAnswersCarry)
{
    FakeQuorvisServer server;
    // The fake server's own first id is 1, so 42 can only have come from this reply.
    AnswerWith(server, QVTag::SessionStart, {QVTag::SessionReply, "42"});
    server.Silence(QVTag::PollAnswer);
    RecordingCallback callback;
    QuorvisClient client(&callback, AddressOf(server), "7.1", "", QVProtocol::kProtocolVersion);
    ASSERT_FALSE(client.SendAlive().IsError());
    ASSERT_TRUE(client.ProcessNextMessage(kProcessSeconds));
    EXPECT_EQ(client.GetClientId(), 42);
    EXPECT_EQ(callback.Take(), (Strings{"Authorised(42)"}));

    // One call does both halves: it tells the callback the poll's argument, 17, and sends an
    // answer holding the version and the accepted id, not the 17.
    server.SendTo(ClientEndpoint(server), {QVTag::Poll, "17"});
    ASSERT_TRUE(client.ProcessNextMessage(kProcessSeconds));
    EXPECT_EQ(callback.Take(), (Strings{"Polled(17)"}));
    Datagram answer;
    ASSERT_TRUE(server.WaitForMessage(QVTag::PollAnswer, &answer, kWaitMs));
    EXPECT_EQ(answer.Args(), (Strings{"7.1", "42"}));

    // A poll without its argument is answered all the same.
    server.SendTo(ClientEndpoint(server), {QVTag::Poll});
    ASSERT_TRUE(client.ProcessNextMessage(kProcessSeconds));
    EXPECT_EQ(callback.Take(), (Strings{"Polled(0)"}));
    // The count covers the whole life of the server, so 2 waits for the answer to this second
    // poll.
    EXPECT_TRUE(server.WaitForMessage(QVTag::PollAnswer, nullptr, kWaitMs, 2));
}

TEST(QuorvisClient, NoticesMapToCodesAfterUnfreezing)
{
    // Each message is paired with the exact events it must cause. Messages that end or refuse the
    // session unfreeze first and then give a notice code: 323 becomes 6, 307 and 308 both become
    // 5, and an unknown 5000 or an absent code becomes 0. A session reply without an id counts as
    // a refusal. The others leave the frozen state alone.
    struct Case
    {
        Strings message;
        Strings events;
    } cases[] = {
        {{QVTag::SessionReply}, {"Unfrozen(0)", "Notice(3)"}},
        {{QVTag::ClosingNotice, "323"}, {"Unfrozen(0)", "Notice(6)"}},
        {{QVTag::ClosingNotice, "5000"}, {"Unfrozen(0)", "Notice(0)"}},
        {{QVTag::ClosingNotice}, {"Unfrozen(0)", "Notice(0)"}},
        {{QVTag::ClosingNotice, "307"}, {"Unfrozen(0)", "Notice(5)"}},
        {{QVTag::ClosingNotice, "308"}, {"Unfrozen(0)", "Notice(5)"}},
        {{QVTag::DuplicateIdRefusal}, {"Unfrozen(0)", "Notice(2)"}},
        {{QVTag::TeacherGranted}, {"Teacher(1)"}},
        {{QVTag::TeacherRefused}, {"Teacher(0)"}},
        {{QVTag::Warning, "Save now"}, {"Warning(Save now)"}},
        {{QVTag::Warning}, {}},
        {{QVTag::Notice}, {"Notified"}},
        {{QVTag::FileRequestRejected, "9"}, {"Rejected(9)"}},
    };
    FakeQuorvisServer server;
    Session s(server);
    ASSERT_TRUE(s.Start());
    auto client = ClientEndpoint(server);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.message.front() + (c.message.size() > 1 ? " " + c.message[1] : ""));
        server.SendTo(client, c.message);
        // True means the message was handled, even where nothing is told, as for a warning without
        // text.
        EXPECT_TRUE(s.client.ProcessNextMessage(kProcessSeconds));
        EXPECT_EQ(s.callback.Take(), c.events);
    }
    // A refused reply leaves the client id as it was; two callbacks are told in order.
    RecordingCallback second;
    s.client.AddCallback(&second);
    server.SendTo(client, {QVTag::SessionReply});
    EXPECT_TRUE(s.client.ProcessNextMessage(kProcessSeconds));
    // 1 is the id the session was given at its start.
    EXPECT_EQ(s.client.GetClientId(), 1);
    EXPECT_EQ(second.Take(), (Strings{"Unfrozen(0)", "Notice(3)"}));
}

TEST(QuorvisClient, UnknownAndShortMessagesAreDropped)
{
    FakeQuorvisServer server;
    Session s(server);
    ASSERT_TRUE(s.Start());
    auto client = ClientEndpoint(server);
    // Nothing is left over from the session start, so each false below belongs to the message just
    // sent.
    EXPECT_FALSE(s.client.ProcessNextMessage(0));
    for (const Strings& m : {Strings{"NoSuchTag"}, Strings{QVTag::FreezeNotice, "1"}, Strings{QVTag::FileRequest, "3"},
                             Strings{QVTag::StreamsComing, "1", "0", "5", "x", "0"}})
    {
        // One tag is unknown, two messages have too few arguments, and the last has "x" among
        // numbers. Each is read and dropped with false as the result.
        server.SendTo(client, m);
        EXPECT_FALSE(s.client.ProcessNextMessage(kProcessSeconds)) << m.front();
    }
    EXPECT_TRUE(s.callback.Take().empty());
    EXPECT_FALSE(s.client.IsFrozen());
    // A dropped stream announcement must not be confirmed to the server.
    EXPECT_EQ(server.CountReceived(QVTag::StreamsReady), 0u);
}

TEST(QuorvisClient, TakesDatagramsOnlyFromTheServersAddressAndPort)
{
    FakeQuorvisServer server;
    Session s(server);
    ASSERT_TRUE(s.Start());
    auto client = ClientEndpoint(server);
    RawUdpPeer samePortOtherAddress("127.0.0.2");
    RawUdpPeer sameAddressOtherPort("127.0.0.1");
    sameAddressOtherPort.Send({QVTag::Notice}, client);
    samePortOtherAddress.Send({QVTag::Notice}, client);
    QVMessage m;
    // Both are read and dropped; nothing reaches the callbacks.
    for (int i = 0; i < 2; ++i)
    {
        // Something is pending as soon as a datagram is on the socket, whoever sent it. The sender
        // is checked on reading, and 0 is the result for a dropped datagram.
        ASSERT_TRUE(s.client.HasPendingMessage(kProcessSeconds));
        EXPECT_EQ(s.client.ReceiveMessage(m), 0);
    }
    EXPECT_TRUE(s.callback.Take().empty());
    server.SendTo(client, {QVTag::Notice});
    ASSERT_TRUE(s.client.ProcessNextMessage(kProcessSeconds));
    EXPECT_EQ(s.callback.Take(), (Strings{"Notified"}));
}

TEST(QuorvisClient, MessagesReadDuringAWaitAreHandledLaterInOrder)
{
    FakeQuorvisServer server;
    Session s(server);
    ASSERT_TRUE(s.Start());
    // The two unrelated messages go out ahead of the reply, so the wait has to read past them to
    // reach it.
    server.Script(QVTag::ReleaseTeacherRole, [](FakeQuorvisServer& srv, const Datagram& d) {
        srv.SendTo(d.from, {QVTag::Notice});
        srv.SendTo(d.from, {QVTag::Warning, "w"});
        srv.SendTo(d.from, {QVTag::ReleaseTeacherReply, "0"});
    });
    EXPECT_FALSE(s.client.ReleaseTeacherPrivilege().IsError());
    EXPECT_TRUE(s.callback.Take().empty());
    // Only the messages passed over are queued; the awaited reply is used up by the wait.
    EXPECT_EQ(s.client.GetMessageQueue().GetCount(), 2u);
    // No waiting time is needed, because these come from the queue and not from the socket.
    EXPECT_TRUE(s.client.ProcessNextMessage(0));
    EXPECT_TRUE(s.client.ProcessNextMessage(0));
    EXPECT_EQ(s.callback.Take(), (Strings{"Notified", "Warning(w)"}));
}

TEST(QuorvisClient, StaleRepliesAreDroppedBeforeARequest)
{
    FakeQuorvisServer server;
    Session s(server);
    ASSERT_TRUE(s.Start());
    auto client = ClientEndpoint(server);
    // A late answer to an earlier request is already waiting.
    server.SendTo(client, {QVTag::StudentRequestReply, "1"});
    // The stale reply must have arrived before the request is made; otherwise it could come in
    // after the old ones are dropped and pass for the answer.
    ASSERT_TRUE(s.client.HasPendingMessage(kProcessSeconds));
    AnswerWith(server, QVTag::StudentRequest, {QVTag::StudentRequestReply, "0"});
    // The refusal comes from the fresh "0"; the waiting "1" was thrown away first.
    EXPECT_EQ(s.client.FreezeClient(7, Kel::String()).GetCode(), PROTOCOL_NOT_SENT);
}

TEST(QuorvisClient, WaitForReplyOfZeroSecondsReadsNothing)
{
    FakeQuorvisServer server;
    Session s(server);
    ASSERT_TRUE(s.Start());
    server.SendTo(ClientEndpoint(server), {QVTag::Notice});
    ASSERT_TRUE(s.client.HasPendingMessage(kProcessSeconds));
    // Even with the notice already on the socket, zero seconds gives false. The empty queue shows
    // that it was not read and set aside, and the one-second wait then finds it.
    EXPECT_FALSE(s.client.WaitForReply(QVTag::Notice, 0, nullptr));
    EXPECT_FALSE(s.client.GetMessageQueue().HasMessages());
    EXPECT_TRUE(s.client.WaitForReply(QVTag::Notice, 1, nullptr));
}

TEST(QuorvisClient, OversizedMessagesAreRefusedNotCut)
{
    FakeQuorvisServer server;
    Session s(server);
    ASSERT_TRUE(s.Start());
    const std::string big(5000, 'x');
    EXPECT_EQ(s.client.SendMessage(QVTag::ScoreName, {big}), 0);
    EXPECT_EQ(s.client.SendScoreName(Kel::String(std::wstring(5000, L'x'))).GetCode(), PROTOCOL_NOT_SENT);
    // A thousand six-digit ids are 6000 bytes before any separator, well over the limit of 4096.
    std::vector<int32_t> ids(1000, 123456);
    EXPECT_EQ(s.client.NotifyClients(ids).GetCode(), PROTOCOL_NOT_SENT);
    // Exactly at the limit still goes out: "ScoreName" + NUL is 10 bytes.
    EXPECT_EQ(s.client.SendMessage(QVTag::ScoreName, {std::string(4085, 'y')}), 4096);
    Datagram d;
    ASSERT_TRUE(server.WaitForMessage(QVTag::ScoreName, &d, kWaitMs));
    // The sum is 10 for the tag, 4085 for the text and 1 for its NUL.
    EXPECT_EQ(d.bytes.size(), 4096u);
    // One datagram in all: the refused messages did not go out in a shortened form.
    EXPECT_EQ(server.CountReceived(QVTag::ScoreName), 1u);
    EXPECT_EQ(server.CountReceived(QVTag::NotifyClients), 0u);
}

TEST(QuorvisClient, CallbackRegistration)
{
    FakeQuorvisServer server;
    RecordingCallback a, b;
    QuorvisClient client(&a, AddressOf(server), "7.1", "", QVProtocol::kProtocolVersion);
    // Adding a callback twice, adding null and removing one that was never added change nothing.
    // AddCallbacks then appends b and skips a, which keeps its place in front.
    client.AddCallback(&a);
    client.AddCallback(nullptr);
    client.RemoveCallback(&b);
    client.AddCallbacks({&b, &a});
    EXPECT_EQ(client.GetCallbacks(), (std::vector<QuorvisClientCallback*>{&a, &b}));
    client.RemoveCallback(&a);
    EXPECT_EQ(client.GetCallbacks(), (std::vector<QuorvisClientCallback*>{&b}));
}

namespace {
// Removes itself and adds another callback from within the copied-list events.
class SelfRemovingCallback : public RecordingCallback
{
public:
    // Both pointers are borrowed and must be set before the first notice arrives, as OnNotified
    // uses them unchecked.
    QuorvisClient* client = nullptr;
    RecordingCallback* other = nullptr;
    void OnNotified() override
    {
        Add("Notified");
        // Changing the list in the middle of a delivery works because this event goes round a copy
        // of it.
        client->RemoveCallback(this);
        client->AddCallback(other);
    }
};
} // namespace

TEST(QuorvisClient, CallbacksMayChangeTheListFromCopiedEvents)
{
    FakeQuorvisServer server;
    Session s(server);
    ASSERT_TRUE(s.Start());
    SelfRemovingCallback self;
    RecordingCallback later;
    self.client = &s.client;
    self.other = &later;
    s.client.AddCallback(&self);
    auto client = ClientEndpoint(server);
    server.SendTo(client, {QVTag::Notice});
    ASSERT_TRUE(s.client.ProcessNextMessage(kProcessSeconds));
    EXPECT_EQ(self.Take(), (Strings{"Notified"}));
    // The callback added during the first notice was not in the copy being told, so it hears only
    // the second one.
    EXPECT_TRUE(later.Take().empty());
    server.SendTo(client, {QVTag::Notice});
    ASSERT_TRUE(s.client.ProcessNextMessage(kProcessSeconds));
    EXPECT_TRUE(self.Take().empty());
    EXPECT_EQ(later.Take(), (Strings{"Notified"}));
}

TEST(QuorvisClient, ExitIsConfirmedByAClosingNotice)
{
    FakeQuorvisServer server;
    Session s(server);
    ASSERT_TRUE(s.Start());
    // Sending the exit tells the callbacks nothing yet; the events follow when the server's
    // closing notice is processed.
    EXPECT_FALSE(s.client.SendExit().IsError());
    Datagram d;
    ASSERT_TRUE(server.WaitForMessage(QVTag::Exit, &d, kWaitMs));
    EXPECT_EQ(d.Args(), (Strings{"7.1"}));
    ASSERT_TRUE(s.client.ProcessNextMessage(kProcessSeconds));
    EXPECT_EQ(s.callback.Take(), (Strings{"Unfrozen(0)", "Notice(0)"}));
    EXPECT_TRUE(server.Clients().empty());
}

TEST(QuorvisClient, PingIsAnswered)
{
    FakeQuorvisServer server;
    RecordingCallback callback;
    QuorvisClient client(&callback, AddressOf(server), "7.1", "", QVProtocol::kProtocolVersion);
    EXPECT_FALSE(client.Ping().IsError());
    // An answered ping is not repeated.
    EXPECT_EQ(server.CountReceived(QVTag::Ping), 1u);
}

TEST(QuorvisClient, CheckSessionReplyReportsErrorValues)
{
    FakeQuorvisServer server;
    Session s(server);
    auto& client = s.client;
    bool accepted = true;
    int32_t id = 0;
    Error serverError;
    // With no reply waiting there is no error, but accepted is set to false, so a caller cannot be
    // misled by an old true.
    EXPECT_FALSE(client.CheckSessionReply(accepted, id, serverError).IsError());
    EXPECT_FALSE(accepted);
    ASSERT_FALSE(client.SendAlive().IsError());
    ASSERT_TRUE(client.HasPendingMessage(kProcessSeconds));
    EXPECT_FALSE(client.CheckSessionReply(accepted, id, serverError).IsError());
    EXPECT_TRUE(accepted);
    EXPECT_EQ(id, 1);
    auto endpoint = ClientEndpoint(server);
    server.SendTo(endpoint, {QVTag::ClosingNotice, "323"});
    ASSERT_TRUE(client.HasPendingMessage(kProcessSeconds));
    // Two codes come back: the result says that the session was closed, while serverError holds
    // the server's own 323.
    EXPECT_EQ(client.CheckSessionReply(accepted, id, serverError).GetCode(), PROTOCOL_SESSION_CLOSED);
    EXPECT_EQ(serverError.GetCode(), 323);
    server.SendTo(endpoint, {QVTag::DuplicateIdRefusal});
    ASSERT_TRUE(client.HasPendingMessage(kProcessSeconds));
    EXPECT_EQ(client.CheckSessionReply(accepted, id, serverError).GetCode(), PROTOCOL_DUPLICATE_ID);
    // These checks read the replies directly, so the callbacks are told nothing, not even about
    // the closing.
    EXPECT_TRUE(s.callback.Take().empty());
}

TEST(QuorvisClient, DisconnectKeepsTheQueueAndTheNextSendReconnects)
{
    FakeQuorvisServer server;
    Session s(server);
    ASSERT_TRUE(s.Start());
    EXPECT_TRUE(s.client.IsConnected());
    // Put straight into the queue, so that it can be handled later without a socket.
    s.client.GetMessageQueue().PushBack(QVMessage(QVTag::Notice, KNIPAddr(), {}));
    EXPECT_TRUE(s.client.Disconnect());
    EXPECT_FALSE(s.client.IsConnected());
    EXPECT_EQ(s.client.GetClientSocket(), nullptr);
    EXPECT_TRUE(s.client.HasPendingMessage(0)); // the queue survives
    EXPECT_TRUE(s.client.ProcessNextMessage(0));
    EXPECT_EQ(s.callback.Take(), (Strings{"Notified"}));

    // Sending opens a new socket by itself; a result above 0 means that the message went out.
    ASSERT_GT(s.client.SendMessage(QVTag::ScoreName, {"x"}), 0);
    Datagram d;
    ASSERT_TRUE(server.WaitForMessage(QVTag::ScoreName, &d, kWaitMs));
    EXPECT_TRUE(s.client.IsConnected());
}
