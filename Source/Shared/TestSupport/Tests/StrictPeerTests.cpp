// The strict copy and manager read as peers written from the protocol's
// description do: checked against the scripted fake server, with the datagrams a
// lenient reader would hide (strangers, unknown tags, stale and early replies).
#include "Protocol/QVMessageTags.h"
#include "TestSupport/FakeQuorvisServer.h"
#include "TestSupport/FakeStreamRelay.h"
#include "TestSupport/RawTcpLink.h"
#include "TestSupport/StrictCopy.h"
#include "TestSupport/StrictManager.h"
#include "TestSupport/WaitUntil.h"

#include <gtest/gtest.h>

using namespace TestSupport;
using Strings = std::vector<std::string>;

namespace {
constexpr int kWaitMs = 5000;
// A wait that is sure to find nothing: what it looks for is not on its way.
constexpr int kNothingOnItsWayMs = 200;
const char kDigest[] = "0123456789abcdef0123456789abcdef";

// A client-list record of the fake server's form.
Strings Record(const std::string& id)
{
    return {id, "box", "0", "0", "Ann", "", "0"};
}

Strings Concat(Strings head, const Strings& tail)
{
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
}
} // namespace

TEST(StrictCopy, DropsStrangersAndUnknownTagsAndCountsThem)
{
    FakeQuorvisServer server;
    StrictCopy copy(server.Endpoint());
    ASSERT_EQ(copy.Join(), 1);

    // Another port of the server's own address, another address, and a tag no copy knows.
    RawUdpPeer samePlace("127.0.0.1"), elsewhere("127.0.0.2");
    ASSERT_TRUE(samePlace.Send({QVTag::SessionReply, "99"}, copy.Endpoint()));
    ASSERT_TRUE(elsewhere.Send({QVTag::TeacherGranted}, copy.Endpoint()));
    ASSERT_TRUE(server.SendTo(copy.Endpoint(), {"NoSuchTag"}));
    ASSERT_TRUE(copy.Settle());
    EXPECT_EQ(copy.ForeignDropped(), 2u);
    EXPECT_EQ(copy.UnknownDropped(), 1u);
    EXPECT_EQ(copy.ClientId(), 1);
    EXPECT_FALSE(copy.IsTeacher());
}

TEST(StrictCopy, PutsAsideWithoutSearchingAndTakesAStaleReplyAsTheAnswer)
{
    FakeQuorvisServer server;
    server.SetPasswordDigest(kDigest);
    StrictCopy teacher(server.Endpoint());
    ASSERT_EQ(teacher.Join(), 1);
    ASSERT_TRUE(teacher.BecomeTeacher(kDigest));

    // Each list request answered twice, a warning first.
    int asked = 0;
    server.Script(QVTag::ListClients, [&](FakeQuorvisServer& s, const Datagram& d) {
        ++asked;
        s.SendTo(d.from, {QVTag::Warning, "first"});
        s.SendTo(d.from, Concat({QVTag::ClientList}, Record(std::to_string(10 * asked))));
        s.SendTo(d.from, Concat({QVTag::ClientList}, Record(std::to_string(10 * asked + 1))));
    });
    std::vector<Strings> records;
    ASSERT_EQ(teacher.ListClients(true, false, records), 0);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0][0], "10");
    // The warning waits in the queue; the second list stays on the socket and is
    // the answer to the next request, whatever the server answers that one with.
    const std::vector<Datagram> aside = teacher.PutAside();
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(aside[0].Tag(), QVTag::Warning);
    records.clear();
    ASSERT_EQ(teacher.ListClients(true, false, records), 0);
    EXPECT_EQ(records[0][0], "11");

    // A reply put aside is not found by a later wait for its tag.
    ASSERT_TRUE(teacher.Settle());
    server.Silence(QVTag::ListClients);
    server.Script(QVTag::Ping, [](FakeQuorvisServer& s, const Datagram& d) {
        s.SendTo(d.from, Concat({QVTag::ClientList}, Record("77")));
        s.SendTo(d.from, {QVTag::Ping});
    });
    ASSERT_EQ(teacher.Request(QVTag::Ping, {}, QVTag::Ping).size(), 1u);
    EXPECT_TRUE(teacher.Request(QVTag::ListClients, {"1", "0"}, QVTag::ClientList, kNothingOnItsWayMs).empty());
    ASSERT_EQ(teacher.PutAside().size(), 1u);
    // Handled later, an old reply is dropped and changes nothing.
    Datagram taken;
    ASSERT_TRUE(teacher.HandleNext(0, &taken));
    EXPECT_EQ(taken.Tag(), QVTag::ClientList);
    EXPECT_EQ(teacher.Warnings(), (Strings{"first", "first"}));
}

TEST(StrictCopy, AnswersPollsFollowsItsRoleAndFreezeAndHearsClosing)
{
    FakeQuorvisServer server;
    server.SetPasswordDigest(kDigest);
    StrictCopy teacher(server.Endpoint()), student(server.Endpoint(), "127.0.0.2");
    ASSERT_EQ(teacher.Join(), 1);
    ASSERT_EQ(student.Join(), 2);
    EXPECT_FALSE(teacher.BecomeTeacher("wrong"));
    ASSERT_TRUE(teacher.BecomeTeacher(kDigest));
    ASSERT_TRUE(teacher.Freeze(2, "Eyes front"));
    ASSERT_TRUE(student.Settle());
    EXPECT_TRUE(student.IsFrozen());
    EXPECT_EQ(student.FreezeMessage(), "Eyes front");
    ASSERT_TRUE(teacher.Unfreeze(2));
    ASSERT_TRUE(teacher.ReleaseTeacherRole());
    EXPECT_FALSE(teacher.IsTeacher());

    student.StartHandling();
    ASSERT_TRUE(server.PollClient(2));
    EXPECT_TRUE(server.WaitForMessage(QVTag::PollAnswer, nullptr, kWaitMs));
    EXPECT_TRUE(WaitUntil([&] { return !student.IsFrozen(); }, kWaitMs));
    ASSERT_TRUE(student.Exit());
    EXPECT_TRUE(WaitUntil([&] { return student.LastNotice() == StrictCopy::kNoticeClosed; }, kWaitMs));
    student.StopHandling();
    Datagram answer;
    ASSERT_TRUE(server.WaitForMessage(QVTag::PollAnswer, &answer, kWaitMs));
    EXPECT_EQ(answer.Args(), (Strings{StrictCopy::kVersion, "2"}));
}

TEST(StrictCopy, ARecipientTakesItsFilesAtOnceAndAHolderSendsItsOffer)
{
    FakeQuorvisServer server("127.0.0.1", FreeUdpAndTcpPort());
    server.SetPasswordDigest(kDigest);
    FakeStreamRelay relay(server);
    StrictCopy teacher(server.Endpoint()), student(server.Endpoint(), "127.0.0.2"),
        busy(server.Endpoint(), "127.0.0.3");
    ASSERT_EQ(teacher.Join(), 1);
    ASSERT_EQ(student.Join(), 2);
    ASSERT_EQ(busy.Join(), 3);
    ASSERT_TRUE(teacher.BecomeTeacher(kDigest));
    busy.SetRecipient(false);

    ASSERT_EQ(teacher.SendFiles({2, 3}, {{"score", "abc"}, {"parts", std::string(9000, 'p')}}, "5"), 0);
    ASSERT_TRUE(student.HandleUntil([&] { return !student.Deliveries().empty(); }, kWaitMs));
    const StrictDelivery got = student.Deliveries()[0];
    EXPECT_EQ(got.senderId, 1);
    EXPECT_EQ(got.value, "5");
    EXPECT_FALSE(got.requested);
    ASSERT_EQ(got.streams.size(), 2u);
    EXPECT_EQ(got.streams[1].payload, std::string(9000, 'p'));
    Datagram receipt;
    ASSERT_TRUE(server.WaitForMessage(QVTag::StreamReceipt, &receipt, kWaitMs));
    EXPECT_EQ(receipt.Args(), (Strings{"1", "2"}));
    ASSERT_TRUE(busy.HandleUntil([&] { return busy.CountHandled(QVTag::StreamsComing) > 0; }, kWaitMs));
    Datagram ready;
    ASSERT_TRUE(server.WaitForMessage(QVTag::StreamsReady, &ready, kWaitMs, 2));
    EXPECT_EQ(ready.Args(), (Strings{"0"}));
    EXPECT_TRUE(busy.Deliveries().empty());

    // A file request: the holder with an offer sends it, the other declines.
    student.SetOffer({"answer", "xyz"});
    ASSERT_EQ(teacher.RequestFiles({2}), 0);
    ASSERT_TRUE(student.HandleUntil([&] { return student.CountHandled(QVTag::FileRequest) > 0; }, kWaitMs));
    ASSERT_TRUE(teacher.HandleUntil([&] { return !teacher.Deliveries().empty(); }, kWaitMs));
    EXPECT_TRUE(teacher.Deliveries()[0].requested);
    EXPECT_EQ(teacher.Deliveries()[0].streams[0].payload, "xyz");
    ASSERT_EQ(teacher.RequestFiles({3}), 0);
    ASSERT_TRUE(busy.HandleUntil([&] { return busy.CountHandled(QVTag::FileRequest) > 0; }, kWaitMs));
    ASSERT_TRUE(teacher.HandleUntil([&] { return !teacher.Rejections().empty(); }, kWaitMs));
    EXPECT_EQ(teacher.Rejections(), (std::vector<int>{3}));
}

TEST(StrictManager, ReadsEachShapeAsTheManagementClientDoes)
{
    FakeQuorvisServer server("127.0.0.1", FreeUdpAndTcpPort());
    // The log over the stream link, to the manager that connected.
    RawTcpListener listener("127.0.0.1", server.Port());
    server.Script(QVTag::OpenStreamLinkRequest,
                  [](FakeQuorvisServer& s, const Datagram& d) { s.SendTo(d.from, {QVTag::Acknowledgement}); });
    server.Script(QVTag::SendLogRequest, [&](FakeQuorvisServer&, const Datagram&) {
        if (std::unique_ptr<RawTcpStream> link = listener.Accept(kWaitMs))
            link->SendFrame("one\ntwo");
    });
    StrictCopy copy(server.Endpoint());
    ASSERT_EQ(copy.Join(), 1);
    StrictManager manager(server.Endpoint());

    Strings reply;
    EXPECT_EQ(manager.SetVariable("TIMEOUT", "5", &reply), 0);
    EXPECT_EQ(reply, (Strings{QVTag::Acknowledgement, "0", "", ""}));
    EXPECT_EQ(manager.SetVariable("NOPE", "1"), 301);
    std::string value;
    EXPECT_EQ(manager.GetVariable("TIMEOUT", value), 0);
    EXPECT_EQ(value, "30");
    StrictStatus status;
    ASSERT_EQ(manager.GetStatus(status), 0);
    EXPECT_EQ(status.clientCount, 1);
    ASSERT_EQ(status.records.size(), 1u);
    EXPECT_EQ(status.records[0][0], "1");
    std::string log;
    ASSERT_EQ(manager.DownloadLog(1, log), 0);
    EXPECT_EQ(log, "one\ntwo");
    EXPECT_EQ(manager.Acknowledged(QVTag::LogMarkRequest, {}), 0);

    // Close and warn take what was put aside first: an early acknowledgement
    // answers them although the server never did.
    server.Script(QVTag::GetVariableRequest, [](FakeQuorvisServer& s, const Datagram& d) {
        s.SendTo(d.from, {QVTag::Acknowledgement});
        s.SendTo(d.from, {QVTag::VariableValue, "1", "x"});
    });
    ASSERT_EQ(manager.GetVariable("ANY", value), 0);
    server.Silence(QVTag::CloseClientsRequest);
    EXPECT_EQ(manager.CloseClients({"1"}), 0);
    EXPECT_EQ(server.Clients().size(), 1u);

    // A closing notice is nothing a manager reads; a stranger's reply is dropped.
    RawUdpPeer stranger;
    ASSERT_TRUE(stranger.Send({QVTag::Acknowledgement}, manager.Endpoint()));
    ASSERT_TRUE(server.SendTo(manager.Endpoint(), {QVTag::ClosingNotice}));
    server.Silence(QVTag::LogStatusRequest);
    EXPECT_EQ(manager.Acknowledged(QVTag::LogStatusRequest, {}, nullptr, kNothingOnItsWayMs), 309);
    EXPECT_EQ(manager.ForeignDropped(), 1u);
    EXPECT_EQ(manager.UnknownDropped(), 1u);
}
