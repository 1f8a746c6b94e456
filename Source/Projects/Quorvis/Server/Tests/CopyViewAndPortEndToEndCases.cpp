// Program copies and managers that read as the protocol describes them (the strict
// peers of the test support), against the real program: what a copy believes of
// its role and freeze stays what the server holds when it comes back, and a port
// change closes every copy from the port that copy knows.
#include "Projects/Quorvis/Server/Tests/ProgramTestFixture.h"
#include "TestSupport/StrictCopy.h"
#include "TestSupport/StrictManager.h"
#include "TestSupport/WaitUntil.h"

#include <csignal>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>

namespace {

using TestSupport::StrictCopy;
using TestSupport::StrictManager;
using TestSupport::StrictStatus;

// A student-list record: id, computer, teacher, frozen, ...
constexpr size_t kListedTeacher = 2;
constexpr size_t kListedFrozen = 3;

// Whether the process is stopped (by SIGSTOP): its state in /proc is "T".
bool IsStopped(pid_t pid)
{
    std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(file, line);
    const size_t name = line.rfind(')');
    return name != std::string::npos && line.compare(name, 3, ") T") == 0;
}

class CopyViewTest : public QuorvisProgramTest
{
protected:
    void SetUp() override
    {
        m_Server.SetValue("Password", kDigest);
        m_Server.SetValue("IdentifyReconnectingClients", "1");
        StartServer();
    }

    // The server's teacher and frozen flags of a client as a teacher's list shows
    // them ("1"/"0"); empty when the list does not show it.
    static Strings Listed(StrictCopy& teacher, int clientId)
    {
        std::vector<Strings> records;
        EXPECT_EQ(teacher.ListClients(true, true, records), 0);
        for (const Strings& record : records)
            if (record[0] == std::to_string(clientId))
                return {record[kListedTeacher], record[kListedFrozen]};
        return {};
    }
};

// A teacher and a frozen student that send their start again with their ids from
// their computers keep what they hold, from the port the server knows or from a new
// socket with their uids: the teacher's list and push still work, the student stays
// frozen, and neither copy is told otherwise.
TEST_F(CopyViewTest, CopiesThatCarryOnTheirSessionKeepTheirRoleAndFreeze)
{
    struct Case
    {
        const char* what;
        bool newSocket;
    };
    const Case cases[] = {{"from the port the server knows", false}, {"from a new port with their uids", true}};
    int round = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::string suffix = std::to_string(++round);
        StrictCopy teacher(m_Server.Endpoint(), "127.0.0.2", "UID-T" + suffix),
            student(m_Server.Endpoint(), "127.0.0.3", "UID-S" + suffix);
        ASSERT_GT(teacher.Join(), 0);
        const int studentId = student.Join();
        ASSERT_GT(studentId, 0);
        ASSERT_TRUE(teacher.BecomeTeacher(kDigest));
        ASSERT_TRUE(teacher.Freeze(studentId, "Eyes front"));
        ASSERT_TRUE(student.Settle());
        ASSERT_TRUE(student.IsFrozen());

        if (c.newSocket)
        {
            teacher.Reopen();
            student.Reopen();
        }
        EXPECT_EQ(teacher.Join(), teacher.ClientId());
        EXPECT_EQ(student.Join(), studentId);
        ASSERT_TRUE(teacher.Settle());
        ASSERT_TRUE(student.Settle());
        EXPECT_TRUE(teacher.IsTeacher());
        EXPECT_TRUE(student.IsFrozen());
        EXPECT_EQ(teacher.CountHandled(QVTag::TeacherRefused), 0u);
        EXPECT_EQ(student.CountHandled(QVTag::FreezeNotice), 1u);
        EXPECT_EQ(Listed(teacher, teacher.ClientId()), (Strings{"1", "0"}));
        EXPECT_EQ(Listed(teacher, studentId), (Strings{"0", "1"}));
        ASSERT_EQ(teacher.SendFiles({studentId}, {{"score", "abc"}}), 0);
        ASSERT_TRUE(student.HandleUntil([&] { return !student.Deliveries().empty(); }, kReplyWaitMs));
        EXPECT_EQ(student.Deliveries()[0].streams[0].payload, "abc");
        teacher.Exit();
        student.Exit();
    }
}

// Every other way back ends the role and the freeze, and the copy that holds the
// entry now is told so right after its acceptance: its own view follows, and it
// matches what the server shows.
TEST_F(CopyViewTest, ACopyWhoseRoleAndFreezeEndIsToldSo)
{
    struct Case
    {
        const char* what;
        bool samePort;
        bool sendsId;
        const char* machineId;
        const char* ip;
        const char* otherUid;
    };
    const Case cases[] = {
        {"its session started anew from the same port", true, false, "", "127.0.0.2", ""},
        {"another port with its id and another uid", false, true, "", "127.0.0.2", "UID-X"},
        {"another port with its machine id", false, false, "MACHINE-1", "127.0.0.2", ""},
        {"another address with its id and uid", false, true, "", "127.0.0.4", ""},
    };
    StrictCopy observer(m_Server.Endpoint(), "127.0.0.9", "UID-O");
    ASSERT_GT(observer.Join(), 0);
    ASSERT_TRUE(observer.BecomeTeacher(kDigest));
    int round = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::string uid = "UID-" + std::to_string(++round);
        // A teacher that froze itself: it holds both.
        StrictCopy first(m_Server.Endpoint(), "127.0.0.2", uid);
        first.SetMachineId(c.machineId);
        const int id = first.Join();
        ASSERT_GT(id, 0);
        ASSERT_TRUE(first.BecomeTeacher(kDigest));
        ASSERT_TRUE(first.Freeze(id));
        ASSERT_TRUE(first.Settle());
        ASSERT_TRUE(first.IsFrozen());

        StrictCopy other(m_Server.Endpoint(), c.ip, *c.otherUid ? c.otherUid + std::to_string(round) : uid);
        StrictCopy& back = c.samePort ? first : other;
        back.SetMachineId(c.machineId);
        back.SetClientId(c.sendsId ? id : 0);
        EXPECT_EQ(back.Join(), id);
        ASSERT_TRUE(back.Settle());
        EXPECT_EQ(back.CountHandled(QVTag::TeacherRefused), 1u);
        EXPECT_FALSE(back.IsTeacher());
        EXPECT_FALSE(back.IsFrozen());
        EXPECT_EQ(Listed(observer, id), (Strings{"0", "0"}));
        EXPECT_EQ(back.ForeignDropped(), 0u);
        back.Exit();
    }
}

// A teacher that asks for the role again with a mistyped password is refused, and
// keeps the role it held: its list and its push still work, and another teacher's
// list shows it as a teacher.
TEST_F(CopyViewTest, ARefusedTeacherRequestLeavesTheRoleItHeld)
{
    StrictCopy teacher(m_Server.Endpoint(), "127.0.0.2", "UID-T"), observer(m_Server.Endpoint(), "127.0.0.3", "UID-O");
    const int teacherId = teacher.Join();
    ASSERT_GT(teacherId, 0);
    const int observerId = observer.Join();
    ASSERT_GT(observerId, 0);
    ASSERT_TRUE(observer.BecomeTeacher(kDigest));
    ASSERT_TRUE(teacher.BecomeTeacher(kDigest));
    EXPECT_FALSE(teacher.BecomeTeacher("0123456789abcdef0123456789abcdef"));
    EXPECT_EQ(teacher.CountHandled(QVTag::TeacherRefused), 1u);
    std::vector<Strings> records;
    EXPECT_EQ(teacher.ListClients(true, true, records), 0);
    EXPECT_EQ(records.size(), 2u);
    EXPECT_EQ(Listed(observer, teacherId), (Strings{"1", "0"}));
    ASSERT_EQ(teacher.SendFiles({observerId}, {{"score", "abc"}}), 0);
    ASSERT_TRUE(observer.HandleUntil([&] { return !observer.Deliveries().empty(); }, kReplyWaitMs));
}

// However the port is changed, every copy hears its closing notice from the port it
// knows before the server moves, and the server then serves on the new port alone.
TEST(PortChangeTest, EveryCopyIsClosedFromTheOldPortThenTheServerMoves)
{
    struct Case
    {
        const char* what;
        bool commandLine;
    };
    const Case cases[] = {{"a manager's request", false}, {"the command line's -setvar", true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        QuorvisServerRunner server(QUORVIS_BINARY);
        server.SetValue("Password", kDigest);
        ASSERT_TRUE(server.Start()) << server.Stdout() << server.Stderr();
        StrictCopy teacher(server.Endpoint(), "127.0.0.2", "UID-T"), student(server.Endpoint(), "127.0.0.3");
        ASSERT_GT(teacher.Join(), 0);
        ASSERT_GT(student.Join(), 0);
        ASSERT_TRUE(teacher.BecomeTeacher(kDigest));

        const std::string newPort = std::to_string(TestSupport::FreeUdpAndTcpPort());
        if (c.commandLine)
        {
            const ProgramRun run =
                RunProgram(QUORVIS_BINARY, {"-setvar", "PORT", newPort, "127.0.0.1:" + std::to_string(server.Port())});
            EXPECT_TRUE(Contains(run.out, "Set variable PORT = " + newPort)) << run.out << run.err;
        }
        else
        {
            StrictManager manager(server.Endpoint());
            EXPECT_EQ(manager.SetVariable("PORT", newPort), 0);
        }
        for (StrictCopy* copy : {&teacher, &student})
        {
            EXPECT_TRUE(
                copy->HandleUntil([&] { return copy->LastNotice() == StrictCopy::kNoticeClosed; }, kReplyWaitMs));
            EXPECT_EQ(copy->ForeignDropped(), 0u);
        }
        StrictManager moved(TestSupport::UdpEndpoint{"127.0.0.1", static_cast<uint16_t>(std::stoi(newPort))});
        StrictStatus status;
        ASSERT_EQ(moved.GetStatus(status), 0);
        EXPECT_EQ(status.clientCount, 0);
        EXPECT_TRUE(server.WaitForStdout(student.Endpoint().Text() + " : Kicked Client id 2", kReplyWaitMs))
            << server.Stdout();
        EXPECT_EQ(server.Stop(), 0);
    }
}

// A copy's start that the server reads in one go with a manager's port change
// (as a loaded server does) is not answered from the new port, which the copy does
// not know: it goes as the rest of the old port's queue goes, and the server on
// the new port holds no client the copy was never told of.
TEST(PortChangeTest, DatagramsReadWithThePortChangeAreNotAnsweredFromTheNewPort)
{
    QuorvisServerRunner server(QUORVIS_BINARY);
    ASSERT_TRUE(server.Start()) << server.Stdout() << server.Stderr();
    RawUdpPeer manager, copy("127.0.0.2");
    const uint16_t newPort = TestSupport::FreeUdpAndTcpPort();
    const TestSupport::UdpEndpoint moved = {"127.0.0.1", newPort};

    // The server held still, so that the two wait for it side by side.
    ASSERT_TRUE(server.Signal(SIGSTOP));
    ASSERT_TRUE(TestSupport::WaitUntil([&] { return IsStopped(server.Pid()); }, kReplyWaitMs));
    ASSERT_TRUE(manager.Send({QVTag::SetVariableRequest, "PORT", std::to_string(newPort)}, server.Endpoint()));
    ASSERT_TRUE(copy.Send(SessionStartMessage("UID-C"), server.Endpoint()));
    ASSERT_TRUE(server.Signal(SIGCONT));
    Datagram acknowledged;
    ASSERT_TRUE(manager.ReceiveTag(QVTag::Acknowledgement, acknowledged, kReplyWaitMs));
    EXPECT_EQ(acknowledged.from, server.Endpoint());

    // The status answer goes after anything the server sent before it.
    StrictManager onNewPort(moved);
    StrictStatus status;
    ASSERT_EQ(onNewPort.GetStatus(status), 0);
    EXPECT_EQ(status.clientCount, 0);
    Datagram stray;
    EXPECT_FALSE(copy.Receive(stray, 0)) << stray.Tag() << " from " << stray.from.Text();
    EXPECT_EQ(server.Stop(), 0);
}

// A machine on two networks: copies and managers that address the server's second
// address hear every answer, poll and notice from that address, and drop what comes
// from another (as such peers do). The status reply comes in bursts past the first,
// and the log over the stream link.
TEST(ServerAddressTest, PeersThatAddressTheServersSecondAddressAreAnsweredFromIt)
{
    // More clients than one burst of a status reply holds.
    const int kListed = QVProtocol::kStatusRecordsPerBurst + 2;
    QuorvisServerRunner server(QUORVIS_BINARY);
    server.SetValue("Password", kDigest);
    ASSERT_TRUE(server.Start()) << server.Stdout() << server.Stderr();
    const TestSupport::UdpEndpoint second = {"127.0.0.5", server.Port()};
    StrictCopy teacher(server.Endpoint(), "127.0.0.2", "UID-T"), student(second, "127.0.0.3", "UID-S");
    ASSERT_GT(teacher.Join(), 0);
    const int studentId = student.Join();
    ASSERT_GT(studentId, 0);
    ASSERT_TRUE(teacher.BecomeTeacher(kDigest));
    ASSERT_TRUE(teacher.Freeze(studentId, "Eyes front"));
    ASSERT_TRUE(teacher.Notify({studentId}));
    ASSERT_TRUE(student.HandleUntil(
        [&] { return student.IsFrozen() && student.Notices() == 1 && student.CountHandled(QVTag::Poll) > 0; },
        TestSupport::ScaledForBuild(kReplyWaitMs)));
    ASSERT_TRUE(student.Settle());
    EXPECT_EQ(student.ForeignDropped(), 0u);
    EXPECT_EQ(teacher.ForeignDropped(), 0u);

    std::vector<std::unique_ptr<RawUdpPeer>> crowd;
    for (int i = 2; i < kListed; ++i)
    {
        crowd.emplace_back(new RawUdpPeer("127.0.0.6"));
        ASSERT_EQ(crowd.back()->Ask(SessionStartMessage("NOID"), second, QVTag::SessionReply, kReplyWaitMs).size(), 2u);
    }
    StrictManager manager(second);
    StrictStatus status;
    ASSERT_EQ(manager.GetStatus(status), 0);
    EXPECT_EQ(status.records.size(), static_cast<size_t>(kListed));
    std::string log;
    EXPECT_EQ(manager.DownloadLog(1, log), 0);
    EXPECT_EQ(log.rfind("Marovant Quorvis", 0), 0u);
    EXPECT_EQ(manager.ForeignDropped(), 0u);
    EXPECT_EQ(server.Stop(), 0);
}

} // namespace
