// The classroom relay as peers written from the protocol see it: strict copies
// and managers (TestSupport) that take a reply from their socket and never search
// what they put aside. One connection awaited from an address at a time, nothing
// sent that was not asked for, transfers shared between senders, and the
// peer's own connection getting through.
#include "Projects/Quorvis/Server/Tests/ClassroomTestFixture.h"
#include "TestSupport/StrictCopy.h"
#include "TestSupport/StrictManager.h"
#include "TestSupport/TempEnv.h"
#include "TestSupport/WaitUntil.h"
#include "Utils/ProtocolErrorCodes.h"

#include <arpa/inet.h>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <netinet/in.h>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using TestSupport::StrictCopy;
using TestSupport::StrictManager;
using TestSupport::StrictStream;

// The server's share of the open transfers for one sender.
const size_t kSenderShare = 8;

std::string Text(int number)
{
    return std::to_string(number);
}

// The connection's own end as the server logs its peer: "a.b.c.d(port)".
std::string LocalEnd(const RawTcpStream& stream)
{
    sockaddr_in address = {};
    socklen_t size = sizeof(address);
    if (::getsockname(stream.Descriptor(), reinterpret_cast<sockaddr*>(&address), &size) != 0)
        return std::string();
    char ip[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &address.sin_addr, ip, sizeof(ip));
    return std::string(ip) + "(" + std::to_string(ntohs(address.sin_port)) + ")";
}

class StrictRelayTest : public ClassroomRelayTest
{
protected:
    // The offers the copy was sent before the answer to a PING it asks for now:
    // the server answers in order.
    static size_t OffersBeforeAPing(StrictCopy& copy)
    {
        EXPECT_FALSE(copy.Request(QVTag::Ping, {}, QVTag::Ping).empty());
        return copy.CountKept(QVTag::StreamsComing);
    }

    // Handles the copy's messages until it holds the deliveries.
    static bool HandleUntilDelivered(StrictCopy& copy, size_t deliveries)
    {
        return copy.HandleUntil([&] { return copy.Deliveries().size() >= deliveries; }, kFrameWaitMs);
    }

    static Strings Streams(const TestSupport::StrictDelivery& delivery)
    {
        Strings texts;
        for (const StrictStream& stream : delivery.streams)
        {
            texts.push_back(stream.name);
            texts.push_back(stream.payload);
        }
        return texts;
    }
};

// Two students on one address (a NAT, a terminal server): the second one's offer
// waits until the first one's connection is taken, so each gets its own file.
TEST_F(StrictRelayTest, TwoStudentsOnOneAddressEachGetTheirOwnFile)
{
    StartServer();
    std::unique_ptr<StrictCopy> first = Copy("127.0.0.2", "T1", true), second = Copy("127.0.0.4", "T2", true);
    std::unique_ptr<StrictCopy> one = Copy("127.0.0.3", "S1"), other = Copy("127.0.0.3", "S2");
    const std::string a = Payload(100000, 1), b = Payload(100000, 2);
    ASSERT_EQ(first->SendFiles({one->ClientId()}, {{"a", a}}), 0);
    ASSERT_EQ(second->SendFiles({other->ClientId()}, {{"b", b}}), 0);
    // The second file is in (its delivery begins in the same turn): the first
    // student has not answered its offer yet, so the second has none.
    ASSERT_TRUE(QuorvisServerRunner::WaitForLogLine(
        "Server has received file stream 1 of 1, 97 kb in length from client with ID " + Text(second->ClientId()),
        kReplyWaitMs));
    EXPECT_EQ(OffersBeforeAPing(*other), 0u);

    ASSERT_TRUE(HandleUntilDelivered(*one, 1));
    ASSERT_TRUE(HandleUntilDelivered(*other, 1));
    EXPECT_EQ(Streams(one->Deliveries()[0]), (Strings{"a", a}));
    EXPECT_EQ(one->Deliveries()[0].senderId, first->ClientId());
    EXPECT_EQ(Streams(other->Deliveries()[0]), (Strings{"b", b}));
    EXPECT_EQ(other->Deliveries()[0].senderId, second->ClientId());
}

// A manager's log link and a teacher's upload from one address: the teacher's
// answer is held until the manager's connection is taken, so each connection goes
// to its own transfer.
TEST_F(StrictRelayTest, AManagersLinkAndATeachersUploadOnOneAddressTakeTurns)
{
    StartServer();
    // Raw peers: the test orders their steps.
    RawUdpPeer teacher("127.0.0.1"), manager("127.0.0.1");
    JoinTeacher(teacher, "T");
    std::unique_ptr<StrictCopy> student = Copy("127.0.0.3", "S");
    ASSERT_EQ(Ask(manager, {QVTag::OpenStreamLinkRequest}, QVTag::Acknowledgement), Strings{QVTag::Acknowledgement});
    ASSERT_TRUE(
        teacher.Send({QVTag::SendFiles, "1", Text(student->ClientId()), "0", "1", "score", "0"}, m_Server.Endpoint()));
    // The request was read before this answer.
    ASSERT_EQ(Ask(teacher, {QVTag::Ping}, QVTag::Ping).size(), 3u);

    EXPECT_EQ(DownloadLogOverLink(manager).rfind("Marovant Quorvis", 0), 0u);

    Datagram answer;
    ASSERT_TRUE(teacher.ReceiveTag(QVTag::TransferReply, answer, kReplyWaitMs));
    EXPECT_EQ(answer.Strings(), (Strings{QVTag::TransferReply, "1"}));
    std::unique_ptr<RawTcpStream> upload = ConnectFrom(teacher);
    ASSERT_TRUE(upload && upload->SendFrame("score bytes"));
    ASSERT_TRUE(HandleUntilDelivered(*student, 1));
    EXPECT_EQ(Streams(student->Deliveries()[0]), (Strings{"score", "score bytes"}));
}

// An upload that failed after its "1": the teacher is warned, and the answer to its
// next send is that send's own.
TEST_F(StrictRelayTest, ATeacherWhoseUploadFailedIsWarnedAndItsNextSendIsAnswered)
{
    StartServer();
    std::unique_ptr<StrictCopy> teacher = Copy("127.0.0.2", "T", true);
    std::unique_ptr<StrictCopy> student = Copy("127.0.0.3", "S");
    const std::string studentId = Text(student->ClientId());
    // Asked as a copy asks, and a frame damaged on the way.
    Datagram answer;
    ASSERT_TRUE(teacher->Send(QVTag::SendFiles, {"1", studentId, "0", "1", "score", "0"}));
    ASSERT_TRUE(teacher->WaitForReply(QVTag::TransferReply, answer, kReplyWaitMs));
    ASSERT_EQ(answer.Strings(), (Strings{QVTag::TransferReply, "1"}));
    std::string damaged = TestSupport::PackFrame("score bytes");
    damaged.back() ^= 1;
    std::unique_ptr<RawTcpStream> link = ConnectFrom(teacher->Ip());
    ASSERT_TRUE(link && link->SendAll(damaged));
    EXPECT_TRUE(link->WaitForClose(kReplyWaitMs));

    EXPECT_EQ(teacher->SendFiles({student->ClientId()}, {{"next", "next bytes"}}), 0);
    ASSERT_TRUE(HandleUntilDelivered(*student, 1));
    EXPECT_EQ(Streams(student->Deliveries()[0]), (Strings{"next", "next bytes"}));
    ASSERT_TRUE(teacher->Settle());
    EXPECT_EQ(teacher->Warnings(), Strings{"Your files did not reach the client(s) with ID " + studentId +
                                           " (the server did not receive them)."});
}

// Without a log file the open-stream-link request is refused where the manager
// waits for its answer, and nothing comes later to be taken for another answer.
TEST_F(StrictRelayTest, ARefusedLogDownloadIsRefusedWhereTheManagerWaits)
{
    // A link planted where the log file would go: the server keeps no log file.
    const std::string target = std::string(std::getenv("TMPDIR")) + "/precious";
    TestSupport::WriteFile(target, "precious\n");
    const std::string log = QuorvisServerRunner::LogPath();
    ::mkdir(std::getenv("QV_LOG_DIR"), 0700);
    ::mkdir(log.substr(0, log.rfind('/')).c_str(), 0700);
    ASSERT_EQ(::symlink(target.c_str(), QuorvisServerRunner::LogPath().c_str()), 0);
    StartServer();
    StrictManager manager(m_Server.Endpoint());
    const Strings refused = manager.Request(QVTag::OpenStreamLinkRequest, {}, QVTag::Acknowledgement);
    ASSERT_EQ(refused.size(), 4u);
    EXPECT_EQ(refused[1], "301");
    EXPECT_EQ(refused[2], "The server has no log file");
    EXPECT_TRUE(Contains(refused[3], "symbolic link")) << refused[3];

    // A manager that connects whatever it is told gets no log, and nothing after.
    std::string payload;
    EXPECT_EQ(manager.DownloadLog(1, payload), PROTOCOL_NOT_SENT);
    EXPECT_EQ(manager.SetVariable("VERBOSITY", "1"), 0);
    EXPECT_EQ(manager.Acknowledged(QVTag::LogMarkRequest, {}), 0);
}

// A holder's answer to a file request waits its turn too; when it is refused, the
// teacher that asked for the file hears that none comes.
TEST_F(StrictRelayTest, AHoldersAnswerRefusedForItsAddressDeclinesTheRequest)
{
    StartServer();
    std::unique_ptr<StrictCopy> teacher = Copy("127.0.0.2", "T", true);
    // A student that never answers its offer keeps the address awaited.
    RawUdpPeer silent("127.0.0.3"), holder("127.0.0.3");
    const std::string silentId = Join(silent, "Q"), holderId = Join(holder, "H");
    ASSERT_EQ(teacher->SendFiles({std::stoi(silentId)}, {{"score", "bytes"}}), 0);
    Datagram message;
    ASSERT_TRUE(silent.ReceiveTag(QVTag::StreamsComing, message, kReplyWaitMs));

    ASSERT_EQ(teacher->RequestFiles({std::stoi(holderId)}), 0);
    ASSERT_TRUE(holder.ReceiveTag(QVTag::FileRequest, message, kReplyWaitMs));
    ASSERT_TRUE(holder.Send({QVTag::FileRequestAnswer, "1"}, m_Server.Endpoint()));
    EXPECT_EQ(
        Ask(holder, {QVTag::SendFiles, "1", Text(teacher->ClientId()), "0", "1", "pulled", "1"}, QVTag::TransferReply),
        (Strings{QVTag::TransferReply, "0"}));
    ASSERT_TRUE(teacher->HandleUntil([&] { return !teacher->Rejections().empty(); }, kReplyWaitMs));
    EXPECT_EQ(teacher->Rejections(), std::vector<int>{std::stoi(holderId)});
    EXPECT_TRUE(QuorvisServerRunner::WaitForLogLine(
        "Refused the send-files request: another transfer awaits a connection from this address", kReplyWaitMs));
}

// A link request whose turn does not come while its manager waits is answered
// with the reason, which the command line prints.
TEST_F(StrictRelayTest, ALinkRequestThatCannotBeServedInTimeIsAnsweredWithTheReason)
{
    StartServer();
    // The first manager's link is taken and has sent nothing yet.
    RawUdpPeer first;
    ASSERT_EQ(Ask(first, {QVTag::OpenStreamLinkRequest}, QVTag::Acknowledgement), Strings{QVTag::Acknowledgement});
    std::unique_ptr<RawTcpStream> held = ConnectFrom(first);
    ASSERT_TRUE(held);
    ASSERT_EQ(Ask(first, {QVTag::Ping}, QVTag::Ping).size(), 3u);

    StrictManager second(m_Server.Endpoint());
    EXPECT_EQ(second.Request(QVTag::OpenStreamLinkRequest, {}, QVTag::Acknowledgement),
              (Strings{QVTag::Acknowledgement, "301", "The stream link is busy", "another manager's link is open"}));
    const ProgramRun dump = Run({"-dumplog", std::string(std::getenv("TMPDIR")) + "/copy.log", ServerText()});
    EXPECT_EQ(dump.exitCode, 1);
    EXPECT_TRUE(Contains(dump.err, "The stream link is busy")) << dump.err;
    EXPECT_TRUE(Contains(dump.err, "another manager's link is open")) << dump.err;

    // A manager that asks for the log whatever it was told gets nothing, and the
    // first link carries only what its own manager asks for.
    std::string none;
    EXPECT_EQ(second.DownloadLog(2, none), PROTOCOL_NOT_SENT);
    ASSERT_TRUE(first.Send({QVTag::SendLogRequest, QVProtocol::kProtocolVersionText, "1"}, m_Server.Endpoint()));
    std::string firstLog;
    ASSERT_TRUE(held->ReceiveFrame(firstLog, kFrameWaitMs));
    EXPECT_EQ(firstLog.rfind("Marovant Quorvis", 0), 0u);

    // Once the first link is closed, the next download goes through.
    ASSERT_TRUE(first.Send({QVTag::CloseStreamLinkRequest}, m_Server.Endpoint()));
    ASSERT_EQ(Ask(first, {QVTag::Ping}, QVTag::Ping).size(), 3u);
    std::string log;
    EXPECT_EQ(second.DownloadLog(1, log), 0);
    EXPECT_EQ(log.rfind("Marovant Quorvis", 0), 0u);
}

// One teacher's send to many students takes its share of the open transfers and
// no more: the other deliveries wait, and another teacher's send is taken and
// passes meanwhile. A target named again and again is one delivery.
TEST_F(StrictRelayTest, ASendersShareLeavesRoomForOthersAndARepeatedTargetIsOneDelivery)
{
    StartServer();
    RawUdpPeer greedy("127.0.0.2");
    JoinTeacher(greedy, "G");
    std::vector<std::unique_ptr<RawUdpPeer>> silent;
    Strings ids;
    for (size_t i = 0; i <= kSenderShare; ++i)
    {
        silent.emplace_back(new RawUdpPeer("127.0.2." + std::to_string(i + 1)));
        ids.push_back(Join(*silent.back(), "S" + std::to_string(i)));
    }
    Strings targets(40, ids[0]);
    targets.insert(targets.end(), ids.begin() + 1, ids.end());
    Upload(greedy, targets, {"for the class"});
    std::string named;
    for (const std::string& id : ids)
        named += (named.empty() ? "" : ", ") + id;
    EXPECT_TRUE(QuorvisServerRunner::WaitForLogLine(
        "to the following client ID(s): " + named + ". The server has accepted this request", kReplyWaitMs));
    ASSERT_TRUE(QuorvisServerRunner::WaitForLogLine("Server has received file stream 1 of 1", kReplyWaitMs));
    size_t offered = 0;
    for (const std::unique_ptr<RawUdpPeer>& student : silent)
    {
        student->Send({QVTag::Ping}, m_Server.Endpoint());
        size_t offers = 0;
        for (Datagram datagram; student->Receive(datagram, kReplyWaitMs) && datagram.Tag() != QVTag::Ping;)
            offers += datagram.Tag() == QVTag::StreamsComing;
        offered += offers > 0;
    }
    EXPECT_EQ(offered, kSenderShare);

    std::unique_ptr<StrictCopy> teacher = Copy("127.0.0.4", "T", true), student = Copy("127.0.0.5", "S");
    EXPECT_EQ(teacher->SendFiles({student->ClientId()}, {{"mine", "my bytes"}}), 0);
    ASSERT_TRUE(HandleUntilDelivered(*student, 1));
    EXPECT_EQ(Streams(student->Deliveries()[0]), (Strings{"mine", "my bytes"}));
}

// A student that connects again and again before it answers its offer keeps room
// for two of its connections only: another student's early connection is kept
// and takes its file.
TEST_F(StrictRelayTest, AStudentsConnectionsBeforeItsAnswerDoNotUseUpTheRoomOfOthers)
{
    StartServer();
    RawUdpPeer teacher("127.0.0.2"), greedy("127.0.0.3"), student("127.0.0.5");
    JoinTeacher(teacher, "T");
    const std::string greedyId = Join(greedy, "G"), studentId = Join(student, "S");
    const std::string payload = Payload(50000, 3);
    Upload(teacher, {greedyId, studentId}, {payload});
    Datagram offer;
    ASSERT_TRUE(greedy.ReceiveTag(QVTag::StreamsComing, offer, kFrameWaitMs));
    ASSERT_TRUE(student.ReceiveTag(QVTag::StreamsComing, offer, kFrameWaitMs));

    std::vector<std::unique_ptr<RawTcpStream>> crowd;
    for (int i = 0; i < kMaxOpenTransfers; ++i)
        crowd.push_back(ConnectFrom(greedy));
    ASSERT_EQ(Ask(greedy, {QVTag::Ping}, QVTag::Ping).size(), 3u);
    // The student connects first and answers after, as a copy may be read.
    std::unique_ptr<RawTcpStream> link = ConnectFrom(student);
    ASSERT_TRUE(link);
    ASSERT_TRUE(student.Send({QVTag::StreamsReady, "1"}, m_Server.Endpoint()));
    std::string received;
    ASSERT_TRUE(link->ReceiveFrame(received, kFrameWaitMs));
    EXPECT_TRUE(received == payload);
}

// A process on the teacher's address that sends a frame first is relayed in the
// teacher's place (nothing on the wire tells them apart); the teacher's own
// connection is then refused with a log line, not turned away unseen.
TEST_F(StrictRelayTest, TheTeachersConnectionAfterAnotherFromItsAddressIsRefusedAndLogged)
{
    StartServer();
    RawUdpPeer teacher("127.0.0.2"), student("127.0.0.3");
    JoinTeacher(teacher, "T");
    AskToSend(teacher, Join(student, "S"), "score");
    std::unique_ptr<RawTcpStream> first = ConnectFrom(teacher);
    const std::string frame = TestSupport::PackFrame(Payload(100000, 5));
    ASSERT_TRUE(first && first->SendAll(frame.substr(0, frame.size() / 2)));
    ASSERT_EQ(Ask(teacher, {QVTag::Ping}, QVTag::Ping).size(), 3u);

    std::unique_ptr<RawTcpStream> own = RawTcpStream::Connect("127.0.0.1", m_Server.Port(), teacher.Ip());
    ASSERT_TRUE(own) << "refused unseen";
    EXPECT_TRUE(own->WaitForClose(kReplyWaitMs));
    EXPECT_TRUE(QuorvisServerRunner::WaitForLogLine(LocalEnd(*own) + " : Refused a second stream link connection",
                                                    kReplyWaitMs));
}

// While the holder that accepted a file request has not sent its file, the next
// holder is not asked: its yes would leave the first one's send refused and its
// teacher untold. Each teacher gets the file it asked for.
TEST_F(StrictRelayTest, TheNextHolderIsAskedOnlyOnceTheOneThatAcceptedHasSent)
{
    StartServer();
    std::unique_ptr<StrictCopy> first = Copy("127.0.0.2", "T1", true), second = Copy("127.0.0.4", "T2", true);
    // A holder that takes its time between its yes and its file (a person picking it).
    RawUdpPeer slow("127.0.0.3");
    const std::string slowId = Join(slow, "S");
    std::unique_ptr<StrictCopy> quick = Copy("127.0.0.5", "Q");
    quick->SetOffer({"quick", "quick bytes"});

    ASSERT_EQ(first->RequestFiles({std::stoi(slowId)}), 0);
    Datagram request;
    ASSERT_TRUE(slow.ReceiveTag(QVTag::FileRequest, request, kReplyWaitMs));
    ASSERT_TRUE(slow.Send({QVTag::FileRequestAnswer, "1"}, m_Server.Endpoint()));
    // The yes was read before this answer.
    ASSERT_EQ(Ask(slow, {QVTag::Ping}, QVTag::Ping).size(), 3u);
    ASSERT_EQ(second->RequestFiles({quick->ClientId()}), 0);
    ASSERT_TRUE(quick->Settle());
    EXPECT_EQ(quick->CountHandled(QVTag::FileRequest), 0u);

    EXPECT_EQ(Ask(slow, {QVTag::SendFiles, "1", Text(first->ClientId()), "0", "1", "slow", "1"}, QVTag::TransferReply),
              (Strings{QVTag::TransferReply, "1"}));
    std::unique_ptr<RawTcpStream> link = ConnectFrom(slow);
    ASSERT_TRUE(link && link->SendFrame("slow bytes"));
    ASSERT_TRUE(HandleUntilDelivered(*first, 1));
    EXPECT_EQ(Streams(first->Deliveries()[0]), (Strings{"slow", "slow bytes"}));

    quick->StartHandling();
    ASSERT_TRUE(HandleUntilDelivered(*second, 1));
    EXPECT_EQ(Streams(second->Deliveries()[0]), (Strings{"quick", "quick bytes"}));
    EXPECT_TRUE(first->Rejections().empty());
    EXPECT_TRUE(second->Rejections().empty());
}

// A student's copy that starts its session again from a new port with its id gets
// its entry back; its delivery, whether it waited for its turn or was offered
// already, is offered where the copy is now, and the teacher is not warned. A copy
// that kept the offer it had put aside answers it from its new port; the offer
// made again there is then answered too, and that link refused.
TEST_F(StrictRelayTest, ADeliveryFollowsItsTargetToTheNewPortOfItsSession)
{
    struct Case
    {
        const char* what;
        bool offeredFirst;
        bool sameCopy;
    };
    const Case cases[] = {
        {"waiting for its turn", false, false},
        {"offered already", true, false},
        {"offered already, to a copy that keeps what it put aside", true, true},
    };
    StartServer();
    std::unique_ptr<StrictCopy> teacher = Copy("127.0.0.2", "T", true);
    int round = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::string suffix = Text(++round);
        // Two students behind one address: one delivery is offered at a time.
        std::unique_ptr<StrictCopy> other = Copy("127.0.0.3", "O" + suffix), first = Copy("127.0.0.3", "M" + suffix);
        const int id = first->ClientId();
        const std::vector<int> targets =
            c.offeredFirst ? std::vector<int>{id, other->ClientId()} : std::vector<int>{other->ClientId(), id};
        ASSERT_EQ(teacher->SendFiles(targets, {{"score", "bytes " + suffix}}), 0);
        StrictCopy& offered = c.offeredFirst ? *first : *other;
        ASSERT_TRUE(
            QuorvisServerRunner::WaitForLogLine(offered.Endpoint().Text() + " : Informing client", kReplyWaitMs));
        ASSERT_EQ(OffersBeforeAPing(offered), 1u);

        std::unique_ptr<StrictCopy> again;
        if (!c.sameCopy)
            again.reset(new StrictCopy(m_Server.Endpoint(), "127.0.0.3", "M" + suffix));
        StrictCopy& moving = c.sameCopy ? *first : *again;
        if (c.sameCopy)
            moving.Reopen();
        moving.SetClientId(id);
        ASSERT_EQ(moving.Join(), id);
        // Each reads its queue, as a copy does.
        moving.StartHandling();
        other->StartHandling();
        ASSERT_TRUE(TestSupport::WaitUntil([&] { return !moving.Deliveries().empty() && !other->Deliveries().empty(); },
                                           kFrameWaitMs))
            << QuorvisServerRunner::LogText();
        ASSERT_TRUE(moving.Settle());
        moving.StopHandling();
        other->StopHandling();
        EXPECT_EQ(moving.Deliveries().size(), 1u);
        EXPECT_EQ(Streams(moving.Deliveries()[0]), (Strings{"score", "bytes " + suffix}));
        EXPECT_EQ(Streams(other->Deliveries()[0]), (Strings{"score", "bytes " + suffix}));
        ASSERT_TRUE(teacher->Settle());
        EXPECT_TRUE(teacher->Warnings().empty());
    }
}

// A transfer whose peer left while its connection was awaited, or whose sender's
// upload saw only a connection that sent no file stream and then left, frees its
// address at once: a manager there gets its log link, and the sender that is
// still a client is warned.
TEST_F(StrictRelayTest, ATransferWhosePeerLeftFreesItsAddressAtOnce)
{
    struct Case
    {
        const char* what;
        bool delivery;
        bool garbage;
    };
    const Case cases[] = {
        {"a teacher that left before its connection", false, false},
        {"a teacher that left after a connection that sent no file stream", false, true},
        {"a student that left before it answered its offer", true, false},
    };
    m_Server.SetList("ManagerAccess", {"127.0.0.1", "127.0.3.*"});
    StartServer();
    std::unique_ptr<StrictCopy> sender = Copy("127.0.0.2", "S", true);
    int round = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::string address = "127.0.3." + Text(++round);
        RawUdpPeer peer(address);
        const std::string peerId = Join(peer, "P" + Text(round));
        if (c.delivery)
        {
            ASSERT_EQ(sender->SendFiles({std::stoi(peerId)}, {{"score", "bytes"}}), 0);
            Datagram offer;
            ASSERT_TRUE(peer.ReceiveTag(QVTag::StreamsComing, offer, kReplyWaitMs));
        }
        else
        {
            ASSERT_EQ(Ask(peer, {QVTag::TakeTeacherRole, kDigest}, QVTag::TeacherGranted).size(), 1u);
            AskToSend(peer, Text(sender->ClientId()), "score");
            if (c.garbage)
            {
                std::unique_ptr<RawTcpStream> impostor = ConnectFrom(peer);
                ASSERT_TRUE(impostor && impostor->SendAll("GET / HTTP/1.0\r\n\r\n"));
                EXPECT_TRUE(impostor->WaitForClose(kReplyWaitMs));
            }
        }
        ASSERT_EQ(Ask(peer, {QVTag::Exit, "7.1"}, QVTag::ClosingNotice).size(), 1u);

        StrictManager manager(m_Server.Endpoint(), address);
        std::string log;
        EXPECT_EQ(manager.DownloadLog(1, log), 0);
        if (c.delivery)
        {
            ASSERT_TRUE(sender->HandleUntil([&] { return !sender->Warnings().empty(); }, kReplyWaitMs));
            EXPECT_EQ(sender->Warnings(), Strings{"Your files did not reach the client(s) with ID " + peerId + "."});
        }
    }
}

// Deliveries that wait for their turn are bounded per sender: a send whose
// targets would pass its sender's share is refused while its sender awaits the
// answer, and logged; another teacher's send to its class is taken and reaches
// every student meanwhile, however many the first teacher's deliveries are.
TEST_F(StrictRelayTest, ASendPastItsSendersWaitingShareIsRefusedAndAnotherTeachersSendPasses)
{
    // The server's share for one sender, and a class that nearly fills it in three
    // sends: the students share an address and never answer, so their deliveries
    // go one at a time and wait for minutes.
    const size_t kSenderWaitingShare = 2048;
    const int kStudents = 700;
    const size_t kThirdSend = 640;
    const int kOtherClass = 30;
    const uint16_t kFirstPort = 42000;
    StartServer();
    std::unique_ptr<StrictCopy> teacher = Copy("127.0.0.2", "T", true);
    std::vector<int> students;
    for (uint16_t port = kFirstPort; students.size() < static_cast<size_t>(kStudents); ++port)
    {
        std::unique_ptr<RawUdpPeer> student;
        try
        {
            student = std::make_unique<RawUdpPeer>("127.0.0.3", port);
        }
        catch (const std::runtime_error&)
        {
            continue; // a port something else holds
        }
        const std::string id = Join(*student, "NOID");
        ASSERT_FALSE(id.empty());
        students.push_back(std::stoi(id));
    }
    ASSERT_EQ(teacher->SendFiles(students, {{"a", "first"}}), 0);
    ASSERT_EQ(teacher->SendFiles(students, {{"b", "second"}}), 0);
    const std::vector<int> third(students.begin(), students.begin() + kThirdSend);
    ASSERT_EQ(teacher->SendFiles(third, {{"c", "third"}}), 0);
    const size_t sent = 2 * students.size() + kThirdSend;
    ASSERT_LE(sent, kSenderWaitingShare);
    ASSERT_GT(sent + students.size(), kSenderWaitingShare);
    EXPECT_EQ(teacher->SendFiles(students, {{"d", "fourth"}}), PROTOCOL_NOT_SENT);
    EXPECT_TRUE(QuorvisServerRunner::WaitForLogLine("of the sender's deliveries wait for their turn", kReplyWaitMs));

    // The other class is more than the room the first teacher left of a share
    // (one of its deliveries may have started).
    ASSERT_GT(sent + kOtherClass, kSenderWaitingShare + 1);
    std::unique_ptr<StrictCopy> other = Copy("127.0.0.4", "O", true);
    std::vector<std::unique_ptr<StrictCopy>> mine;
    std::vector<int> mineIds;
    for (int i = 1; i <= kOtherClass; ++i)
    {
        mine.push_back(Copy("127.0.1." + Text(i), "S" + Text(i)));
        mineIds.push_back(mine.back()->ClientId());
        mine.back()->StartHandling();
    }
    ASSERT_EQ(other->SendFiles(mineIds, {{"mine", "my bytes"}}), 0);
    for (const std::unique_ptr<StrictCopy>& student : mine)
    {
        SCOPED_TRACE(student->ClientId());
        ASSERT_TRUE(TestSupport::WaitUntil([&] { return !student->Deliveries().empty(); }, kFrameWaitMs));
        EXPECT_EQ(Streams(student->Deliveries()[0]), (Strings{"mine", "my bytes"}));
        EXPECT_EQ(student->Deliveries()[0].senderId, other->ClientId());
    }
}

// Senders take turns at an address that takes one transfer at a time: once it is
// free, another teacher's delivery that waits for it goes before the next of the
// first teacher's, which came before it.
TEST_F(StrictRelayTest, TeachersTakeTurnsAtAnAddressThatTakesOneTransferAtATime)
{
    StartServer();
    std::unique_ptr<StrictCopy> first = Copy("127.0.0.2", "T1", true), second = Copy("127.0.0.4", "T2", true);
    // The first teacher's class and the second's student behind one address; the
    // first teacher's students never answer, and the one offered first leaves.
    std::vector<std::unique_ptr<RawUdpPeer>> theirs;
    std::vector<int> theirIds;
    for (int i = 0; i < 4; ++i)
    {
        theirs.emplace_back(new RawUdpPeer("127.0.0.3"));
        theirIds.push_back(std::stoi(Join(*theirs.back(), "A" + Text(i))));
    }
    std::unique_ptr<StrictCopy> mine = Copy("127.0.0.3", "B");
    mine->StartHandling();
    ASSERT_EQ(first->SendFiles(theirIds, {{"a", "theirs"}}), 0);
    Datagram offer;
    ASSERT_TRUE(theirs[0]->ReceiveTag(QVTag::StreamsComing, offer, kFrameWaitMs));
    ASSERT_EQ(second->SendFiles({mine->ClientId()}, {{"b", "mine"}}), 0);
    ASSERT_TRUE(QuorvisServerRunner::WaitForLogLine(
        "Server has received file stream 1 of 1, 0 kb in length from client with ID " + Text(second->ClientId()),
        kReplyWaitMs));
    ASSERT_EQ(Ask(*theirs[0], {QVTag::Exit, "7.1"}, QVTag::ClosingNotice).size(), 1u);

    ASSERT_TRUE(TestSupport::WaitUntil([&] { return !mine->Deliveries().empty(); }, kFrameWaitMs));
    EXPECT_EQ(Streams(mine->Deliveries()[0]), (Strings{"b", "mine"}));
    const std::string log = QuorvisServerRunner::LogText();
    const std::string offered = " : Informing client that we want to send it";
    const size_t mineOffered = log.find(mine->Endpoint().Text() + offered);
    ASSERT_NE(mineOffered, std::string::npos);
    for (size_t i = 1; i < theirs.size(); ++i)
    {
        const size_t theirOffered = log.find(theirs[i]->Endpoint().Text() + offered);
        EXPECT_TRUE(theirOffered == std::string::npos || theirOffered > mineOffered) << i;
    }
}

// Each way the server stops or moves while a teacher's file waits for a student's
// answer and its file requests wait for their holders: the teacher is warned and
// told of each holder, from the port it knows, before any closing notice; the
// warning says why.
TEST_F(StrictRelayTest, ATeacherIsToldWhenAStopOrAPortChangeEndsItsDeliveryAndItsRequests)
{
    struct Case
    {
        const char* name;
        std::function<void(QuorvisServerRunner&, RawUdpPeer&)> stop;
        const char* reason;
    };
    const Case cases[] = {
        {"SIGTERM", [](QuorvisServerRunner& s, RawUdpPeer&) { s.Signal(SIGTERM); }, "the server is stopping"},
        {"QuitServerRequest",
         [](QuorvisServerRunner& s, RawUdpPeer& manager) { manager.Send({QVTag::QuitServerRequest}, s.Endpoint()); },
         "the server is stopping"},
        {"StopServerRequest",
         [](QuorvisServerRunner& s, RawUdpPeer& manager) { manager.Send({QVTag::StopServerRequest}, s.Endpoint()); },
         "the server is stopping"},
        {"a port change",
         [](QuorvisServerRunner& s, RawUdpPeer& manager) {
             const std::string port = std::to_string(TestSupport::FreeUdpAndTcpPort());
             manager.Send({QVTag::SetVariableRequest, "PORT", port}, s.Endpoint());
         },
         "the port changed"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        QuorvisServerRunner server(QUORVIS_BINARY);
        server.SetValue("Password", kDigest);
        ASSERT_TRUE(server.Start()) << server.Stderr();
        StrictCopy teacher(server.Endpoint(), "127.0.0.2", "T");
        ASSERT_GT(teacher.Join(), 0);
        ASSERT_TRUE(teacher.BecomeTeacher(kDigest));
        RawUdpPeer silent("127.0.0.3"), holder("127.0.0.4"), manager;
        const Strings joined =
            silent.Ask(SessionStartMessage("S"), server.Endpoint(), QVTag::SessionReply, kReplyWaitMs);
        ASSERT_EQ(joined.size(), 2u);
        const Strings holderJoined =
            holder.Ask(SessionStartMessage("H"), server.Endpoint(), QVTag::SessionReply, kReplyWaitMs);
        ASSERT_EQ(holderJoined.size(), 2u);
        ASSERT_EQ(teacher.SendFiles({std::stoi(joined[1])}, {{"score", "bytes"}}), 0);
        Datagram offer;
        ASSERT_TRUE(silent.ReceiveTag(QVTag::StreamsComing, offer, kReplyWaitMs));
        // The holder is asked and does not answer; the student waits its turn.
        const std::vector<int> holders = {std::stoi(holderJoined[1]), std::stoi(joined[1])};
        ASSERT_EQ(teacher.RequestFiles(holders), 0);
        ASSERT_TRUE(holder.ReceiveTag(QVTag::FileRequest, offer, kReplyWaitMs));

        c.stop(server, manager);
        ASSERT_TRUE(teacher.HandleUntil(
            [&] { return !teacher.Warnings().empty() && teacher.Rejections().size() >= holders.size(); },
            kReplyWaitMs));
        EXPECT_EQ(teacher.Warnings(),
                  Strings{"Your files did not reach the client(s) with ID " + joined[1] + " (" + c.reason + ")."});
        EXPECT_EQ(teacher.Rejections(), holders);
        EXPECT_EQ(teacher.CountHandled(QVTag::ClosingNotice), 0u) << "the closing notice came first";
        EXPECT_TRUE(QuorvisServerRunner::WaitForLogLine("has been told that its file request(s) to client ID(s) " +
                                                            holderJoined[1] + ", " + joined[1] + " ended (" + c.reason +
                                                            ")",
                                                        kReplyWaitMs));
        server.Stop();
    }
}

} // namespace
