// The raw peer and the fake server are what every protocol test stands on, so
// they are checked against each other here with hand-made datagrams.
#include "Protocol/QVMessageTags.h"
#include "TestSupport/FakeQuorvisServer.h"
#include "TestSupport/RawUdpPeer.h"

#include <gtest/gtest.h>

using namespace TestSupport;

namespace {
// A ceiling for datagrams that are expected; checks for silence pass their own shorter waits of 0,
// 100 or 200.
constexpr int kWaitMs = 2000;

// The defaults make a request the fake server admits, and the tests change single arguments to
// provoke a takeover or a refusal. The position of each string matters: "42" comes back as the
// client number, "Ann" as the user name, and "box" in the client list.
std::vector<std::string> StartArgs(const std::string& uid, const std::string& heldId = "0",
                                   const std::string& protocol = QVProtocol::kProtocolVersionText,
                                   const std::string& lowest = QVProtocol::kProtocolVersionText)
{
    return {QVTag::SessionStart, "7.1", "Marovant", uid, protocol, "42", "NOID", "box", "Ann", heldId, lowest};
}
} // namespace

TEST(RawUdpPeer, PacksReadsAndSplits)
{
    // An empty argument travels as the byte 0x7f, because a bare NUL would end the message: four
    // strings of two bytes each make 8. The length is given because a plain literal would stop at
    // its first NUL.
    EXPECT_EQ(PackMessage({"T", "A", "", "B"}), std::string("T\0A\0\x7f\0B\0", 8));
    // PackRaw makes no such substitution: "T" and its NUL, then the lone NUL of the empty string,
    // 3 bytes.
    EXPECT_EQ(PackRaw({"T", ""}), std::string("T\0\0", 3));
    EXPECT_EQ(ReadMessage(std::string("T\0A\0\x7f\0B\0", 8)), (std::vector<std::string>{"T", "A", "", "B"}));
    // An empty string ends the message; a missing final NUL ends at the datagram's end.
    EXPECT_EQ(ReadMessage(std::string("T\0\0A\0", 5)), (std::vector<std::string>{"T"}));
    EXPECT_EQ(ReadMessage(std::string("T\0AB", 4)), (std::vector<std::string>{"T", "AB"}));
    Datagram d;
    // Pieces splits the raw bytes and keeps the empty piece at which ReadMessage would stop.
    d.bytes = std::string("A\0B\0\0", 5);
    EXPECT_EQ(d.Pieces(), (std::vector<std::string>{"A", "B", ""}));
}

TEST(RawUdpPeer, RoundTripOnLoopbackAddresses)
{
    // Two loopback addresses make the sender check below cover the address as well as the port.
    RawUdpPeer a("127.0.0.1");
    RawUdpPeer b("127.0.0.2");
    EXPECT_NE(a.Port(), 0);
    EXPECT_NE(a.Port(), 7312);
    ASSERT_TRUE(a.Send({"Hello", "", "x"}, b.Endpoint()));
    UdpEndpoint from;
    EXPECT_EQ(b.ReceiveStrings(kWaitMs, &from), (std::vector<std::string>{"Hello", "", "x"}));
    EXPECT_EQ(from, a.Endpoint());
    EXPECT_EQ(from.Text(), "127.0.0.1(" + std::to_string(a.Port()) + ")");
    // One send gives one datagram, already read above, so no waiting time is needed.
    EXPECT_TRUE(b.ReceiveStrings(0).empty());
}

TEST(FakeQuorvisServer, AdmitsPollsAndCloses)
{
    FakeQuorvisServer server;
    RawUdpPeer copy;
    ASSERT_TRUE(copy.Send(StartArgs("U1"), server.Endpoint()));
    // The reply is awaited before the client list is read, since the server handles the datagram
    // in its own time.
    EXPECT_EQ(copy.ReceiveStrings(kWaitMs), (std::vector<std::string>{QVTag::SessionReply, "1"}));
    auto clients = server.Clients();
    ASSERT_EQ(clients.size(), 1u);
    EXPECT_EQ(clients[0].userName, "Ann");
    EXPECT_EQ(clients[0].clientNumber, 42);

    // Same uid from another port: refused; with the held id: the entry is taken over.
    RawUdpPeer other;
    other.Send(StartArgs("U1"), server.Endpoint());
    EXPECT_EQ(other.ReceiveStrings(kWaitMs), (std::vector<std::string>{QVTag::DuplicateIdRefusal}));
    other.Send(StartArgs("U1", "1"), server.Endpoint());
    // The id is 1 again, not 2: the existing entry moved to this socket and no second one was
    // made.
    EXPECT_EQ(other.ReceiveStrings(kWaitMs), (std::vector<std::string>{QVTag::SessionReply, "1"}));

    // The poll for client 1 must now reach the second socket, which shows that the entry's address
    // changed with the takeover.
    ASSERT_TRUE(server.PollClient(1));
    Datagram poll;
    ASSERT_TRUE(other.ReceiveTag(QVTag::Poll, poll, kWaitMs));
    EXPECT_EQ(poll.from, server.Endpoint());

    other.Send({QVTag::Exit, "7.1"}, server.Endpoint());
    EXPECT_EQ(other.ReceiveStrings(kWaitMs), (std::vector<std::string>{QVTag::ClosingNotice}));
    EXPECT_TRUE(server.Clients().empty());
}

TEST(FakeQuorvisServer, RefusesOtherProtocolsAndAnswersNotRunning)
{
    FakeQuorvisServer server;
    RawUdpPeer copy;
    copy.Send(StartArgs("", "0", "4999"), server.Endpoint());
    EXPECT_EQ(copy.ReceiveStrings(kWaitMs),
              (std::vector<std::string>{QVTag::ClosingNotice, QVProtocol::kProtocolVersionText}));
    // Now the protocol matches and only the lowest one, 5001, is out of line; the refusal is the
    // same.
    copy.Send(StartArgs("", "0", QVProtocol::kProtocolVersionText, "5001"), server.Endpoint());
    EXPECT_EQ(copy.ReceiveStrings(kWaitMs),
              (std::vector<std::string>{QVTag::ClosingNotice, QVProtocol::kProtocolVersionText}));
    // Even a ping from a peer without a session gets the closing notice now. Its argument 323
    // tells it apart from the refusals above, which carry the protocol version.
    server.SetRunning(false);
    copy.Send({QVTag::Ping}, server.Endpoint());
    EXPECT_EQ(copy.ReceiveStrings(kWaitMs), (std::vector<std::string>{QVTag::ClosingNotice, "323"}));
}

TEST(FakeQuorvisServer, TeacherListsAndFreezesStudents)
{
    FakeQuorvisServer server;
    server.SetPasswordDigest("0123456789abcdef0123456789abcdef");
    RawUdpPeer teacher, student;
    // The order of these two sends decides the ids: the teacher becomes client 1 and the student
    // client 2, the number used in the requests below.
    teacher.Send(StartArgs("T"), server.Endpoint());
    student.Send(StartArgs("S"), server.Endpoint());
    ASSERT_TRUE(server.WaitForClientCount(2, kWaitMs));
    // Clears the session replies, so that each later read returns the answer to the request just
    // before it.
    teacher.Drain();
    student.Drain();

    // Before the role is granted the list comes back as a bare tag, although two clients are
    // connected.
    teacher.Send({QVTag::ListClients, "1", "0"}, server.Endpoint());
    EXPECT_EQ(teacher.ReceiveStrings(kWaitMs), (std::vector<std::string>{QVTag::ClientList}));
    teacher.Send({QVTag::TakeTeacherRole, "wrong"}, server.Endpoint());
    EXPECT_EQ(teacher.ReceiveStrings(kWaitMs), (std::vector<std::string>{QVTag::TeacherRefused}));
    teacher.Send({QVTag::TakeTeacherRole, "0123456789abcdef0123456789abcdef"}, server.Endpoint());
    EXPECT_EQ(teacher.ReceiveStrings(kWaitMs), (std::vector<std::string>{QVTag::TeacherGranted}));

    student.Send({QVTag::ScoreName, "Etude"}, server.Endpoint());
    // Datagrams from two sockets have no order between them. Without this wait the list could be
    // asked for before the score name has arrived.
    ASSERT_TRUE(server.WaitForMessage(QVTag::ScoreName, nullptr, kWaitMs));
    teacher.Send({QVTag::ListClients, "1", "0"}, server.Endpoint());
    // A single record of seven strings follows the tag, the student's; the teacher who asks is not
    // in it.
    EXPECT_EQ(teacher.ReceiveStrings(kWaitMs),
              (std::vector<std::string>{QVTag::ClientList, "2", "box", "0", "0", "Ann", "Etude", "0"}));

    teacher.Send({QVTag::StudentRequest, "2", "1", "Stop"}, server.Endpoint());
    EXPECT_EQ(student.ReceiveStrings(kWaitMs), (std::vector<std::string>{QVTag::FreezeNotice, "1", "1", "Stop"}));
    EXPECT_EQ(teacher.ReceiveStrings(kWaitMs), (std::vector<std::string>{QVTag::StudentRequestReply, "1"}));
    // No client has the id 99, so the answer is "0" where the request for client 2 gave "1".
    teacher.Send({QVTag::StudentRequest, "99", "0"}, server.Endpoint());
    EXPECT_EQ(teacher.ReceiveStrings(kWaitMs), (std::vector<std::string>{QVTag::StudentRequestReply, "0"}));

    // The student gets the bare notice; the "77" is not passed on.
    teacher.Send({QVTag::NotifyClients, "2", "0", "77"}, server.Endpoint());
    EXPECT_EQ(student.ReceiveStrings(kWaitMs), (std::vector<std::string>{QVTag::Notice}));
}

TEST(FakeQuorvisServer, EmptyDigestRefusesTheTeacherRole)
{
    FakeQuorvisServer server;
    RawUdpPeer copy;
    copy.Send(StartArgs(""), server.Endpoint());
    // Takes the session reply off the socket, or the next read would return it in place of the
    // refusal.
    copy.ReceiveStrings(kWaitMs);
    copy.Send({QVTag::TakeTeacherRole, ""}, server.Endpoint());
    EXPECT_EQ(copy.ReceiveStrings(kWaitMs), (std::vector<std::string>{QVTag::TeacherRefused}));
}

TEST(FakeQuorvisServer, ScriptsSilenceAndAccessFilter)
{
    FakeQuorvisServer server;
    RawUdpPeer copy, stranger;
    server.Silence(QVTag::Ping);
    // The script takes the place of the server's own answer to this tag.
    server.Script(QVTag::Ping2, [](FakeQuorvisServer& s, const Datagram& d) { s.SendTo(d.from, {"Custom"}); });
    server.SetAccessFilter([&](const UdpEndpoint& e) { return e != stranger.Endpoint(); });
    copy.Send({QVTag::Ping}, server.Endpoint());
    copy.Send({QVTag::Ping2}, server.Endpoint());
    stranger.Send({QVTag::Ping2}, server.Endpoint());
    // The ping was sent first, so reading "Custom" first shows that it went unanswered, without a
    // wait for silence.
    EXPECT_EQ(copy.ReceiveStrings(kWaitMs), (std::vector<std::string>{"Custom"}));
    // Waits for two messages of this tag, the copy's and the stranger's. The filtered one is
    // therefore known to have arrived before the silence is checked, and it still counts as
    // received.
    ASSERT_TRUE(server.WaitForMessage(QVTag::Ping2, nullptr, kWaitMs, 2));
    EXPECT_TRUE(stranger.ReceiveStrings(100).empty());
    // Silencing stops the answer, not the record of what was received.
    EXPECT_EQ(server.CountReceived(QVTag::Ping), 1u);
}

TEST(FakeQuorvisServer, AnswersDiscoveryBroadcastOnLoopback)
{
    FakeQuorvisServer server("0.0.0.0");
    RawUdpPeer probe("127.0.0.1", 0, true);
    ASSERT_TRUE(probe.Send({QVTag::Ping2}, UdpEndpoint{"127.255.255.255", server.Port()}));
    UdpEndpoint from;
    EXPECT_EQ(
        probe.ReceiveStrings(kWaitMs, &from),
        (std::vector<std::string>{QVTag::Ping2, QVProtocol::kProtocolVersionText, QVProtocol::kProtocolVersionText}));
    // Only the port is compared: the system picks the source address for a socket bound to
    // 0.0.0.0.
    EXPECT_EQ(from.port, server.Port());
}

TEST(FakeQuorvisServer, PollsAndDropsSilentClients)
{
    FakeQuorvisServer server;
    // Both values are small enough for the poll and the drop to fall within kWaitMs.
    server.SetPolling(50, 300);
    RawUdpPeer copy;
    copy.Send(StartArgs(""), server.Endpoint());
    Datagram d;
    // ReceiveTag passes over the session reply that comes first. The poll is deliberately left
    // unanswered, which leads to the closing notice.
    ASSERT_TRUE(copy.ReceiveTag(QVTag::Poll, d, kWaitMs));
    ASSERT_TRUE(copy.ReceiveTag(QVTag::ClosingNotice, d, kWaitMs));
    EXPECT_TRUE(d.Args().empty());
    EXPECT_TRUE(server.Clients().empty());
}

TEST(FakeQuorvisServer, AnswersManagers)
{
    FakeQuorvisServer server;
    server.SetPasswordDigest("0123456789abcdef0123456789abcdef");
    RawUdpPeer copy, manager;
    copy.Send(StartArgs("U1"), server.Endpoint());
    // The client must be admitted first, or the status could come back without its record.
    ASSERT_TRUE(server.WaitForClientCount(1, kWaitMs));

    manager.Send({QVTag::StatusRequest, QVProtocol::kProtocolVersionText}, server.Endpoint());
    auto header = manager.ReceiveStrings(kWaitMs);
    // The tag and seven arguments, so header[3] is the third argument, the count of the one
    // client. One record for that client and then the acknowledgement follow as separate
    // datagrams.
    ASSERT_EQ(header.size(), 8u);
    EXPECT_EQ(header[0], QVTag::StatusHeader);
    EXPECT_EQ(header[3], "1");
    EXPECT_EQ(header[6], QVProtocol::kProtocolVersionText);
    EXPECT_EQ(header[7], "2");
    auto record = manager.ReceiveStrings(kWaitMs);
    ASSERT_EQ(record.size(), 11u);
    EXPECT_EQ(record[1], "1");
    EXPECT_EQ(record[2], "U1");
    EXPECT_EQ(record[3], copy.Endpoint().Text());
    EXPECT_EQ(manager.ReceiveStrings(kWaitMs), (std::vector<std::string>{QVTag::Acknowledgement}));

    manager.Send({QVTag::SetVariableRequest, "TIMEOUT", "5"}, server.Endpoint());
    EXPECT_EQ(manager.ReceiveStrings(kWaitMs), (std::vector<std::string>{QVTag::Acknowledgement, "0", "", ""}));
    manager.Send({QVTag::GetVariableRequest, "TIMEOUT"}, server.Endpoint());
    // Code 0 does not mean that the value reads back as sent: 5 was set and 30 is returned.
    EXPECT_EQ(manager.ReceiveStrings(kWaitMs), (std::vector<std::string>{QVTag::VariableValue, "1", "30"}));
    // The part before the colon differs from the digest set at the start, which gives 320; the
    // unknown name further down gives 301.
    manager.Send({QVTag::SetVariableRequest, "TEACHER_PASSWORD", "wrong:fedcba9876543210fedcba9876543210"},
                 server.Endpoint());
    EXPECT_EQ(manager.ReceiveStrings(kWaitMs), (std::vector<std::string>{QVTag::Acknowledgement, "320", "", ""}));
    manager.Send({QVTag::SetVariableRequest, "NOPE", "1"}, server.Endpoint());
    EXPECT_EQ(manager.ReceiveStrings(kWaitMs), (std::vector<std::string>{QVTag::Acknowledgement, "301", "", ""}));

    manager.Send({QVTag::WarnClientsRequest, "Save now", "1"}, server.Endpoint());
    // The copy has not read anything since it joined, so its session reply is still ahead of the
    // warning.
    EXPECT_EQ(copy.ReceiveStrings(kWaitMs), (std::vector<std::string>{QVTag::SessionReply, "1"}));
    EXPECT_EQ(copy.ReceiveStrings(kWaitMs), (std::vector<std::string>{QVTag::Warning, "Save now"}));
    Datagram d;
    ASSERT_TRUE(manager.ReceiveTag(QVTag::Acknowledgement, d, kWaitMs));
    // The warning chose its client by id; this request chooses it by "ip:port", a different form
    // from the "ip(port)" that Text() gives.
    manager.Send({QVTag::CloseClientsRequest, copy.Endpoint().ip + ":" + std::to_string(copy.Port())},
                 server.Endpoint());
    EXPECT_EQ(copy.ReceiveStrings(kWaitMs), (std::vector<std::string>{QVTag::ClosingNotice}));
    ASSERT_TRUE(manager.ReceiveTag(QVTag::Acknowledgement, d, kWaitMs));
    EXPECT_TRUE(server.Clients().empty());

    manager.Send({QVTag::StopServerRequest}, server.Endpoint());
    ASSERT_TRUE(server.WaitForMessage(QVTag::StopServerRequest, nullptr, kWaitMs));
    EXPECT_EQ(server.GetState(), SERVER_CONFIGURING);
    // The same status request was answered above, so the silence comes from the filter, which
    // turns every manager away.
    server.SetManagerFilter([](const UdpEndpoint&) { return false; });
    manager.Send({QVTag::StatusRequest, QVProtocol::kProtocolVersionText}, server.Endpoint());
    EXPECT_TRUE(manager.ReceiveStrings(200).empty());
}
