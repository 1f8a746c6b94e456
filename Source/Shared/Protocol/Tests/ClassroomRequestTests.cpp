/*
 * Checks the client's classroom requests against a fake server: the teacher role, freezing,
 * notifying, score names and the client list. Each test starts one or two sessions, makes
 * requests, and compares the datagrams the server received or the events the callback recorded.
 * Role answers and freeze notices change a client only once ProcessNextMessage has handled them,
 * so the tests call it before looking at the state. Where a reply matters, AnswerInTurn scripts it
 * before the session starts.
 */
#include "ClientTestSupport.h"

#include "Protocol/QVMessageTags.h"
#include "Utils/ProtocolErrorCodes.h"

#include <gtest/gtest.h>

using namespace ClientTests;
using TestSupport::Datagram;
using TestSupport::FakeQuorvisServer;

namespace {
using Strings = std::vector<std::string>;
const char kDigest[] = "0123456789abcdef0123456789abcdef";

// Answers every message of tag with the next answer of the list (the last one repeats).
void AnswerInTurn(FakeQuorvisServer& server, const std::string& tag, const std::vector<Strings>& answers)
{
    // Shared, so that the position outlives this function and every copy of the handler advances
    // the same one. With two answers the indexes run 0, 1, 1 and so on. The list must hold at
    // least one answer, because size() - 1 wraps round for an empty one.
    auto next = std::make_shared<size_t>(0);
    server.Script(tag, [answers, next](FakeQuorvisServer& s, const Datagram& d) {
        s.SendTo(d.from, answers[std::min(*next, answers.size() - 1)]);
        ++*next;
    });
}
} // namespace

// Takes one teacher and one student through the whole cycle. The order of starting matters: the
// student starts second and is addressed as client 2 below.
TEST(ClassroomRequests, TeacherFreezesAndUnfreezesAStudent)
{
    FakeQuorvisServer server;
    server.SetPasswordDigest(kDigest);
    Session teacher(server, "T");
    Session student(server, "S");
    ASSERT_TRUE(teacher.Start());
    ASSERT_TRUE(student.Start());

    // No error means only that the request went out; a refused password gives none either.
    EXPECT_FALSE(teacher.client.RequestTeacherPrivilege(kDigest).IsError());
    EXPECT_FALSE(teacher.client.IsTeacher()); // only the server's answer changes it
    ASSERT_TRUE(teacher.client.ProcessNextMessage(kProcessSeconds));
    EXPECT_TRUE(teacher.client.IsTeacher());
    EXPECT_EQ(teacher.callback.Take(), (Strings{"Teacher(1)"}));

    EXPECT_FALSE(student.client.SendScoreName(Kel::String(L"\u00c9tude")).IsError());
    // The name must have reached the server before the teacher asks for the list, or the list
    // could still lack it.
    ASSERT_TRUE(server.WaitForMessage(QVTag::ScoreName, nullptr, kWaitMs));
    std::vector<QVClassroomClient> list;
    ASSERT_FALSE(teacher.client.GetClientList(true, false, list).IsError());
    // With these flags the list holds the student alone, without the teacher who asked.
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].clientId, 2);
    EXPECT_FALSE(list[0].teacher);
    EXPECT_FALSE(list[0].frozen);
    EXPECT_EQ(list[0].scoreName, Kel::String(L"\u00c9tude"));

    EXPECT_FALSE(teacher.client.FreezeClient(2, Kel::String(L"Eyes front")).IsError());
    ASSERT_TRUE(student.client.ProcessNextMessage(kProcessSeconds));
    // The second number matches the length of the message: "Eyes front" has 10 characters.
    EXPECT_EQ(student.callback.Take(), (Strings{"Frozen(1,10)"}));
    EXPECT_TRUE(student.client.IsFrozen());
    EXPECT_EQ(student.client.GetFreezeMessage(), Kel::String(L"Eyes front"));

    EXPECT_FALSE(teacher.client.UnfreezeAllStudents().IsError());
    ASSERT_TRUE(student.client.ProcessNextMessage(kProcessSeconds));
    EXPECT_EQ(student.callback.Take(), (Strings{"Unfrozen(1)"}));
    EXPECT_FALSE(student.client.IsFrozen());
    // Unfreezing also clears the message, so that an old one does not linger.
    EXPECT_EQ(student.client.GetFreezeMessage(), Kel::String());

    EXPECT_FALSE(teacher.client.NotifyClients({2}).IsError());
    ASSERT_TRUE(student.client.ProcessNextMessage(kProcessSeconds));
    EXPECT_EQ(student.callback.Take(), (Strings{"Notified"}));

    EXPECT_FALSE(teacher.client.ReleaseTeacherPrivilege().IsError());
    // Giving up the role takes effect at once, with no message to process, unlike gaining it.
    EXPECT_FALSE(teacher.client.IsTeacher());
}

// A refusal arrives as a message to process, not as an error of the request, and leaves the role
// unchanged.
TEST(ClassroomRequests, WrongOrMissingPasswordIsRefusedByTheServer)
{
    FakeQuorvisServer server; // no digest stored: nobody is granted the role
    Session copy(server);
    ASSERT_TRUE(copy.Start());
    EXPECT_FALSE(copy.client.RequestTeacherPrivilege(kDigest).IsError());
    ASSERT_TRUE(copy.client.ProcessNextMessage(kProcessSeconds));
    EXPECT_EQ(copy.callback.Take(), (Strings{"Teacher(0)"}));
    EXPECT_FALSE(copy.client.IsTeacher());
    // A copy that is not the teacher gets an empty list and no error.
    std::vector<QVClassroomClient> list;
    EXPECT_FALSE(copy.client.GetClientList(true, true, list).IsError());
    EXPECT_TRUE(list.empty());
    Datagram d;
    ASSERT_TRUE(server.WaitForMessage(QVTag::ListClients, &d, kWaitMs));
    // Both flags travel as "1" for true, in the order of the parameters.
    EXPECT_EQ(d.Args(), (Strings{"1", "1"}));
}

// Pins the exact arguments sent for freezing, unfreezing and an empty score name.
TEST(ClassroomRequests, StudentRequestArguments)
{
    FakeQuorvisServer server;
    // The single answer repeats, so all three requests below are accepted.
    AnswerInTurn(server, QVTag::StudentRequest, {{QVTag::StudentRequestReply, "1"}});
    Session s(server);
    ASSERT_TRUE(s.Start());
    EXPECT_FALSE(s.client.FreezeClient(7, Kel::String()).IsError());
    EXPECT_FALSE(s.client.FreezeClient(7, Kel::String(L"Stop")).IsError());
    EXPECT_FALSE(s.client.UnfreezeClient(7).IsError());
    Datagram d;
    // The last argument picks which message of the tag is meant, counted from 1 in the order sent.
    ASSERT_TRUE(server.WaitForMessage(QVTag::StudentRequest, &d, kWaitMs, 1));
    // An empty freeze message is left out altogether, not sent as an empty third argument.
    EXPECT_EQ(d.Args(), (Strings{"7", "1"}));
    ASSERT_TRUE(server.WaitForMessage(QVTag::StudentRequest, &d, kWaitMs, 2));
    EXPECT_EQ(d.Args(), (Strings{"7", "1", "Stop"}));
    ASSERT_TRUE(server.WaitForMessage(QVTag::StudentRequest, &d, kWaitMs, 3));
    EXPECT_EQ(d.Args(), (Strings{"7", "0"}));

    EXPECT_FALSE(s.client.SendScoreName(Kel::String()).IsError());
    ASSERT_TRUE(server.WaitForMessage(QVTag::ScoreName, &d, kWaitMs));
    // An empty score name is replaced by this fixed word, so the server still gets one argument.
    EXPECT_EQ(d.Args(), (Strings{"NO_SCORE_NAME"}));
}

// The middle of three requests is refused. The third must still be sent, and its success must not
// hide the earlier failure.
TEST(ClassroomRequests, FreezeClientsReportsTheLastFailure)
{
    FakeQuorvisServer server;
    AnswerInTurn(
        server, QVTag::StudentRequest,
        {{QVTag::StudentRequestReply, "1"}, {QVTag::StudentRequestReply, "0"}, {QVTag::StudentRequestReply, "1"}});
    Session s(server);
    ASSERT_TRUE(s.Start());
    Error e = s.client.FreezeClients({3, 4, 5}, Kel::String());
    EXPECT_EQ(e.GetCategory(), kProtocolErrorCategory);
    EXPECT_EQ(e.GetCode(), PROTOCOL_NOT_SENT);
    EXPECT_EQ(server.CountReceived(QVTag::StudentRequest), 3u);
    // An empty list of clients is reported as an error too, since nothing could be sent.
    EXPECT_EQ(s.client.NotifyClients({}).GetCode(), PROTOCOL_NOT_SENT);
}

// A client list reply carries seven strings for each client. The checks below fix the first six as
// number, computer, teacher flag, frozen flag, user and score name; the last is not checked.
TEST(ClassroomRequests, ClientListReplies)
{
    const Strings record1{"3", "box", "0", "1", "Ann", "Fugue", "0"};
    const Strings record2{"4", "pc", "1", "0", "Bob", "", "0"};
    Strings twoRecords{QVTag::ClientList};
    twoRecords.insert(twoRecords.end(), record1.begin(), record1.end());
    twoRecords.insert(twoRecords.end(), record2.begin(), record2.end());
    // Dropping one of the 14 strings leaves 13, no multiple of seven. The whole reply is then
    // refused, and not even the complete first record is returned.
    Strings thirteen(twoRecords.begin(), twoRecords.end() - 1);
    // A bare tag is a valid list of no clients, while a single "-1" is the server's refusal; both
    // leave the list empty, so only the code tells them apart.
    struct Case
    {
        const char* name;
        Strings reply;
        int code;
        size_t entries;
    } cases[] = {
        {"two records", twoRecords, 0, 2},
        {"thirteen strings", thirteen, PROTOCOL_NOT_SENT, 0},
        {"refused", {QVTag::ClientList, "-1"}, PROTOCOL_REQUEST_NOT_ACCEPTED, 0},
        {"empty", {QVTag::ClientList}, 0, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each case gets a new server and session, so no script or late reply carries over from
        // the case before.
        FakeQuorvisServer server;
        AnswerInTurn(server, QVTag::ListClients, {c.reply});
        Session s(server);
        ASSERT_TRUE(s.Start());
        std::vector<QVClassroomClient> list;
        EXPECT_EQ(s.client.GetClientList(true, true, list).GetCode(), c.code);
        ASSERT_EQ(list.size(), c.entries);
        if (c.entries == 2)
        {
            EXPECT_EQ(list[0].clientId, 3);
            EXPECT_EQ(list[0].computerName, Kel::String(L"box"));
            EXPECT_FALSE(list[0].teacher);
            EXPECT_TRUE(list[0].frozen);
            EXPECT_EQ(list[0].userName, Kel::String(L"Ann"));
            EXPECT_EQ(list[0].scoreName, Kel::String(L"Fugue"));
            EXPECT_TRUE(list[1].teacher);
            EXPECT_EQ(list[1].scoreName, Kel::String());
        }
    }
}

// Sends notices straight from the server, with no teacher involved, first without a callback and
// then with one.
TEST(ClassroomRequests, FreezeNoticeNeedsACallbackAndTwoArguments)
{
    FakeQuorvisServer server;
    Session s(server);
    ASSERT_TRUE(s.Start());
    Datagram start;
    // The session's first message is captured for its sender address, which the server needs to
    // send the client something it did not ask for.
    ASSERT_TRUE(server.WaitForMessage(QVTag::SessionStart, &start, kWaitMs));
    s.client.RemoveCallback(&s.callback);
    server.SendTo(start.from, {QVTag::FreezeNotice, "1", "9", "x"});
    EXPECT_TRUE(s.client.ProcessNextMessage(kProcessSeconds)); // handled, but nobody listens
    // The notice is consumed, yet the state must not change while no callback is registered to
    // show it.
    EXPECT_FALSE(s.client.IsFrozen());
    s.client.AddCallback(&s.callback);
    // Two arguments are enough: the message text is optional, and leaving it out gives the length
    // 0 in the event below, while the 9 is passed on from the notice.
    server.SendTo(start.from, {QVTag::FreezeNotice, "1", "9"});
    EXPECT_TRUE(s.client.ProcessNextMessage(kProcessSeconds));
    EXPECT_TRUE(s.client.IsFrozen());
    EXPECT_EQ(s.callback.Take(), (Strings{"Frozen(9,0)"}));
}
