/*
 * Exercises the passing of files between two clients through a fake server and its stream relay,
 * from the request list and stream records up to whole transfers. A Classroom starts a teacher and
 * a student, and each test then calls ProcessNextMessage by hand on the client whose turn it is.
 * What arrives is recorded by FileCallback, while the datagrams and frames seen by the server and
 * relay show the other side. The count of temporary files before and after tells whether a
 * transfer left anything behind.
 */
#include "ClientTestSupport.h"

#include "Gui/GuiServices/DiskFolder.h"
#include "Protocol/GetFileRequestList.h"
#include "Protocol/ProtocolText.h"
#include "Protocol/QVFileRequestReply.h"
#include "Protocol/QVFileStream.h"
#include "Protocol/QVMessageTags.h"
#include "TestSupport/FakeStreamRelay.h"
#include "TestSupport/RawTcpLink.h"
#include "Utils/Network/SimpleTCPSocket.h"
#include "Utils/ProtocolErrorCodes.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <unistd.h>

using namespace ClientTests;
using TestSupport::Datagram;
using TestSupport::FakeQuorvisServer;
using TestSupport::FakeStreamRelay;

namespace {
using Strings = std::vector<std::string>;
// Goes both to the server and into the teacher's request in Classroom::Start; the privilege is
// granted because the two agree.
const char kDigest[] = "0123456789abcdef0123456789abcdef";
// A relayed transfer passes through the fake server's thread first: allow it time.
constexpr int kRelaySeconds = 10;

// A file that can't be opened reads as an empty string, so empty content alone doesn't prove that
// the file exists.
std::string ReadAll(const DiskFile& file)
{
    const AnsiString path = file.GetFileSystemPathUTF8();
    std::ifstream in(path.c_str(), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A file in the test's home folder with the given bytes.
DiskFile MakeFile(const std::string& name, const std::string& bytes)
{
    const std::string path = std::string(std::getenv("HOME")) + "/" + name;
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before the DiskFile is made. An existing file of that name is overwritten.
    std::ofstream(path, std::ios::binary) << bytes;
    // Widens the path byte by byte, so the name and the home path are expected to be ASCII.
    return DiskFile(Kel::String(std::wstring(path.begin(), path.end())));
}

// Tests compare this with a count taken before the transfer, so files already in the folder don't
// matter. A folder that doesn't exist counts as 0.
size_t TemporaryFileCount()
{
    bool exists = false;
    DiskFolder folder = DiskFolder::GetTemporaryFolder(exists);
    return exists ? folder.GetFiles().size() : 0;
}

// Holds the content as read during the callback, because the file itself may be deleted once the
// callback returns. The DiskFile is kept so that a test can check afterwards whether it still
// exists.
struct Received
{
    std::string content;
    std::string name;
    int32_t sender;
    bool requested;
    DiskFile file;
};

// Records every file event; keeps the files it is told to keep.
class FileCallback : public RecordingCallback
{
public:
    // Returned from both receiving callbacks: true leaves the temporary file in place, false has
    // the client delete it.
    bool keep = true;
    std::vector<Received> files;
    // Answers file requests with this, when set.
    std::function<bool(QVFileRequestReply&)> answer;

    bool OnFileReceived(const DiskFile& f, const Kel::String& name, int32_t sender, int32_t) override
    {
        return Record(f, name, sender, false);
    }
    bool OnRequestedFileReceived(const DiskFile& f, const Kel::String& name, int32_t sender, int32_t) override
    {
        return Record(f, name, sender, true);
    }
    bool OnFileRequested(int32_t requester, int32_t, QVFileRequestReply& reply) override
    {
        Add("Requested(" + std::to_string(requester) + ")");
        // With no answer set the request is declined, which the client reports to the server as
        // not sending.
        return answer ? answer(reply) : false;
    }

private:
    bool Record(const DiskFile& f, const Kel::String& name, int32_t sender, bool requested)
    {
        files.push_back({ReadAll(f), ToUTF8(name), sender, requested, f});
        return keep;
    }
};

// A teacher and a student of one fake server with its stream relay.
struct Classroom
{
    // The order of the members matters: the relay is built on the server, and the clients take the
    // addresses of the callbacks and of the server. The port has to be free for UDP and TCP alike,
    // since datagrams and the stream link use the same number.
    FakeQuorvisServer server{"127.0.0.1", TestSupport::FreeUdpAndTcpPort()};
    FakeStreamRelay relay{server};
    FileCallback teacherEvents, studentEvents;
    QuorvisClient teacher{&teacherEvents, AddressOf(server), "7.1", "T", QVProtocol::kProtocolVersion};
    QuorvisClient student{&studentEvents, AddressOf(server), "7.1", "S", QVProtocol::kProtocolVersion};

    bool Start()
    {
        server.SetPasswordDigest(kDigest);
        // The teacher starts first and so becomes client 1, the student client 2. The tests below
        // spell out these ids in the arguments and events they expect.
        for (QuorvisClient* c : {&teacher, &student})
            if (c->SendAlive().IsError() || !c->ProcessNextMessage(kProcessSeconds))
                return false;
        teacher.RequestTeacherPrivilege(kDigest);
        // The request only sends; the privilege counts once the server's reply has been processed,
        // hence the order of the two conditions.
        const bool granted = teacher.ProcessNextMessage(kProcessSeconds) && teacher.IsTeacher();
        teacherEvents.Take();
        studentEvents.Take();
        return granted;
    }
};
} // namespace

TEST(FileRequestList, AddUpdatesAndTakesInOrder)
{
    GetFileRequestList list;
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_EQ(list.TakeFirst(), nullptr);
    list.Add(3, 0, {5, 6});
    // The same requester and holders again: both entries keep their places and take the new value
    // 9, so the count stays 2.
    list.Add(3, 9, {5, 6});
    EXPECT_EQ(list.Count(), 2u);
    std::unique_ptr<GetFileRequest> first = list.TakeFirst();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->m_HolderId, 5);
    EXPECT_EQ(first->m_RequesterId, 3);
    EXPECT_EQ(first->m_Value, 9);
    // Holder 6 is still waiting for requester 3. A request by 4 for the same holder is an entry of
    // its own, so the count goes from 1 back to 2.
    list.Add(4, 1, {6});
    EXPECT_EQ(list.Count(), 2u);
    list.Clear();
    EXPECT_TRUE(list.IsEmpty());
}

// One requester holds at most its bound of entries: a request past it changes
// nothing, holders it already has do not count again, and a requester's stop
// takes its own entries only, leaving the order of the others.
TEST(FileRequestList, ARequesterHoldsAtMostItsBoundAndStopsOnlyItsOwn)
{
    const size_t bound = GetFileRequestList::kMaxPerRequester;
    GetFileRequestList list;
    std::vector<int32_t> holders;
    for (size_t i = 0; i < bound; ++i)
        holders.push_back(static_cast<int32_t>(1000 + i));
    ASSERT_TRUE(list.Add(7, 0, {5}));
    // One holder fewer than the bound, which leaves room for exactly one more entry.
    ASSERT_TRUE(list.Add(3, 0, std::vector<int32_t>(holders.begin(), holders.end() - 1)));
    // Named twice in one request: one entry.
    EXPECT_TRUE(list.Add(3, 1, {holders.back(), holders.back()}));
    EXPECT_EQ(list.CountOf(3), bound);
    // The first holder is already listed and would cost nothing, but 99 would make one entry too
    // many, so the request is refused as a whole.
    EXPECT_FALSE(list.Add(3, 2, {holders.front(), 99}));
    EXPECT_TRUE(list.Add(3, 2, {holders.front()}));
    EXPECT_EQ(list.CountOf(3), bound);
    // The entries of requester 3 plus the single one of requester 7, which does not count towards
    // the bound of 3.
    EXPECT_EQ(list.Count(), bound + 1);

    EXPECT_EQ(list.RemoveRequester(3), bound);
    EXPECT_EQ(list.RemoveRequester(3), 0u);
    EXPECT_TRUE(list.Add(3, 0, {99}));
    // Requester 7 asked for holder 5 before anything else, and 99 was added after the removal, so
    // they come out in this order.
    for (const int32_t holder : {5, 99})
    {
        const std::unique_ptr<GetFileRequest> next = list.TakeFirst();
        ASSERT_NE(next, nullptr);
        EXPECT_EQ(next->m_HolderId, holder);
    }
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_EQ(list.CountOf(7), 0u);
}

TEST(FileStreamRecords, NamesFilesAndBuffers)
{
    const DiskFile score = MakeFile("Etude.mvs", "notes");
    const DiskFile missing = MakeFile("gone.mvs", "");
    // The DiskFile goes on naming the path after the file is gone, which gives the checks below a
    // file that doesn't exist.
    missing.Delete();

    QVFileStreamList list;
    EXPECT_EQ(AddFileStream(list, missing, Kel::String()), nullptr);
    QVFileStream* stream = AddFileStream(list, score, Kel::String());
    ASSERT_NE(stream, nullptr);
    // An empty name makes the stream take the file's name without its extension; the next check
    // shows a given name used as it is.
    EXPECT_EQ(stream->GetName(), Kel::String(L"Etude"));
    EXPECT_EQ(AddFileStream(list, score, Kel::String(L"Shown"))->GetName(), Kel::String(L"Shown"));
    EXPECT_EQ(list.size(), 2u);
    // The pointer from the first call must still be the front element after a second stream was
    // added, so the list may not move its elements.
    EXPECT_EQ(&list.front(), stream);

    // Starts with three bytes to show that reading replaces the old content instead of appending
    // to it.
    std::vector<unsigned char> buffer{1, 2, 3};
    ASSERT_TRUE(ReadFileIntoBuffer(score, buffer));
    EXPECT_EQ(std::string(buffer.begin(), buffer.end()), "notes");
    EXPECT_FALSE(ReadFileIntoBuffer(missing, buffer));
    // A file no frame can carry is not read (a sparse file: nothing is written).
    const DiskFile huge = MakeFile("huge.mvs", "");
    // Sets the length to one byte over the largest payload, the smallest size that has to be
    // refused. The 1LL makes the sum at least 64 bits wide.
    ASSERT_EQ(::truncate(huge.GetFileSystemPathUTF8().c_str(), SimpleTCPSocket::kMaxFramePayload + 1LL), 0);
    EXPECT_FALSE(ReadFileIntoBuffer(huge, buffer));

    QVFileRequestReply reply;
    EXPECT_EQ(reply.GetFile(), nullptr);
    EXPECT_FALSE(reply.GetDeleteAfterSending());
    // Setting a file that doesn't exist leaves the reply without a file and without a name.
    reply.SetFile(missing);
    EXPECT_EQ(reply.GetFile(), nullptr);
    EXPECT_EQ(reply.GetName(), Kel::String());
    reply.SetFile(score);
    ASSERT_NE(reply.GetFile(), nullptr);
    EXPECT_EQ(reply.GetName(), Kel::String(L"Etude"));
    reply.SetName(Kel::String(L"Mine"));
    EXPECT_EQ(reply.GetName(), Kel::String(L"Mine"));
}

TEST(FileStreams, ThreeFilesRelayedWhole)
{
    Classroom room;
    ASSERT_TRUE(room.Start());
    const size_t before = TemporaryFileCount();
    // Large enough to need many reads, with a pattern that runs through all 256 byte values: index
    // 37 gives 259, stored as 3. Lost, cut or text-converted bytes would show in the comparison.
    std::string big(200000, '\0');
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = static_cast<char>(i * 7);
    // The third content is given with its length of 8, because it begins with a zero byte that
    // would otherwise end the string at once.
    const DiskFileList files{MakeFile("One.mvs", "first score"), MakeFile("Two.mvs", big),
                             MakeFile("Three.txt", std::string("\x00\x01 third", 8))};
    EXPECT_FALSE(room.teacher.SendFilesToClients({room.student.GetClientId()}, files, 0).IsError());
    Datagram announced;
    ASSERT_TRUE(room.server.WaitForMessage(QVTag::SendFiles, &announced, kWaitMs));
    // One recipient, client 2, and further on the number of streams, 3, followed by their names
    // without extensions.
    EXPECT_EQ(announced.Args(), (Strings{"1", "2", "0", "3", "One", "Two", "Three", "0"}));

    // This single call takes the announcement and receives all three files before it returns,
    // hence the longer wait.
    ASSERT_TRUE(room.student.ProcessNextMessage(kRelaySeconds));
    ASSERT_EQ(room.studentEvents.files.size(), 3u);
    const std::vector<std::string> names{"One", "Two", "Three"};
    const std::vector<std::string> contents{"first score", big, std::string("\x00\x01 third", 8)};
    for (size_t i = 0; i < 3; ++i)
    {
        const Received& r = room.studentEvents.files[i];
        EXPECT_EQ(r.name, names[i]);
        EXPECT_EQ(r.content, contents[i]);
        EXPECT_EQ(r.sender, room.teacher.GetClientId());
        EXPECT_FALSE(r.requested);
        EXPECT_TRUE(r.file.Exists()); // kept by the callback
    }
    Datagram receipt;
    ASSERT_TRUE(room.server.WaitForMessage(QVTag::StreamReceipt, &receipt, kWaitMs));
    // The 1 reports success and the 3 is the number of streams; FailingStreamLeavesNothing shows
    // the 0 of a failure.
    EXPECT_EQ(receipt.Args(), (Strings{"1", "3"}));
    EXPECT_EQ(TemporaryFileCount(), before + 3);
}

TEST(FileStreams, UnkeptFilesAreDeletedAndNamesAreBaseNames)
{
    Classroom room;
    ASSERT_TRUE(room.Start());
    room.studentEvents.keep = false;
    const size_t before = TemporaryFileCount();
    // The name given for display contains folders. The receiver is told only its last part,
    // "passwd".
    EXPECT_FALSE(room.teacher
                     .SendFileToClients({room.student.GetClientId()}, MakeFile("a.mvs", "x"), 0,
                                        Kel::String(L"../../etc/passwd"))
                     .IsError());
    ASSERT_TRUE(room.student.ProcessNextMessage(kRelaySeconds));
    ASSERT_EQ(room.studentEvents.files.size(), 1u);
    EXPECT_EQ(room.studentEvents.files[0].name, "passwd");
    EXPECT_FALSE(room.studentEvents.files[0].file.Exists());
    EXPECT_EQ(TemporaryFileCount(), before);
}

TEST(FileStreams, FailingStreamLeavesNothing)
{
    // Each entry sets up one failure: two damage the next relayed transfer, and the third leaves
    // the student with no callback to hand the files to.
    const std::vector<std::pair<const char*, std::function<void(Classroom&)>>> failures = {
        {"wrong digest", [](Classroom& r) { r.relay.CorruptNextRelay(); }},
        {"frame over the limit", [](Classroom& r) { r.relay.OverlongNextRelay(); }},
        {"no callback", [](Classroom& r) { r.student.RemoveCallback(&r.studentEvents); }},
    };
    for (const auto& failure : failures)
    {
        SCOPED_TRACE(failure.first);
        Classroom room;
        ASSERT_TRUE(room.Start());
        const size_t before = TemporaryFileCount();
        // Runs after Start, which needs the student's callback and an undisturbed server, and
        // before the send, because the relay faults apply to the next transfer.
        failure.second(room);
        const DiskFileList files{MakeFile("One.mvs", "1"), MakeFile("Two.mvs", "2")};
        // The teacher's send still succeeds and the student still handles its message. The failure
        // shows only in the receipt, the absent events and the unchanged folder.
        EXPECT_FALSE(room.teacher.SendFilesToClients({room.student.GetClientId()}, files, 0).IsError());
        ASSERT_TRUE(room.student.ProcessNextMessage(kRelaySeconds));
        Datagram receipt;
        ASSERT_TRUE(room.server.WaitForMessage(QVTag::StreamReceipt, &receipt, kWaitMs));
        EXPECT_EQ(receipt.Args(), (Strings{"0", "2"}));
        EXPECT_TRUE(room.studentEvents.files.empty());
        EXPECT_EQ(TemporaryFileCount(), before);
    }
}

TEST(FileStreams, MalformedAnnouncementsAreRefused)
{
    Classroom room;
    ASSERT_TRUE(room.Start());
    const int student = room.student.GetClientId();
    // In turn: a count of 3 with a single name, a count too large for 32 bits, a negative count,
    // and a count of 1 with nothing after it.
    for (const Strings& bad :
         {Strings{QVTag::StreamsComing, "1", "0", "3", "a", "1"},
          Strings{QVTag::StreamsComing, "1", "0", "99999999999", "a", "1"},
          Strings{QVTag::StreamsComing, "1", "0", "-1", "1"}, Strings{QVTag::StreamsComing, "1", "0", "1"}})
    {
        ASSERT_TRUE(room.server.SendToClient(student, bad));
        EXPECT_FALSE(room.student.ProcessNextMessage(kProcessSeconds));
    }
    // The student refuses while reading the announcement, so it doesn't tell the server that it is
    // ready for the streams.
    EXPECT_EQ(room.server.CountReceived(QVTag::StreamsReady), 0u);
    EXPECT_TRUE(room.studentEvents.files.empty());
}

TEST(FileStreams, MissingFilesAndRefusedTransfers)
{
    Classroom room;
    ASSERT_TRUE(room.Start());
    const DiskFile gone = MakeFile("Gone.mvs", "x");
    gone.Delete();
    // The missing file is left out: one stream announced, one frame sent.
    EXPECT_FALSE(
        room.teacher.SendFilesToClients({room.student.GetClientId()}, {gone, MakeFile("Here.mvs", "h")}, 0).IsError());
    Datagram announced;
    ASSERT_TRUE(room.server.WaitForMessage(QVTag::SendFiles, &announced, kWaitMs));
    EXPECT_EQ(announced.Args(), (Strings{"1", "2", "0", "1", "Here", "0"}));
    ASSERT_EQ(room.relay.Taken().size(), 1u);
    ASSERT_TRUE(room.student.ProcessNextMessage(kRelaySeconds));
    EXPECT_EQ(room.studentEvents.files.size(), 1u);

    // A file removed after it was listed goes as an empty payload.
    EXPECT_FALSE(room.teacher.SendFileToClients({room.student.GetClientId()}, gone, 0, Kel::String(L"G")).IsError());
    ASSERT_EQ(room.relay.Taken().size(), 2u);
    // Unlike the list call above, the call for a single file doesn't leave it out: one frame still
    // goes over the link, with nothing in it.
    EXPECT_EQ(room.relay.Taken()[1].payload, "");

    // A copy that is not the teacher is refused: nothing goes over the link.
    EXPECT_EQ(room.student.SendFilesToClients({1}, {MakeFile("S.mvs", "s")}, 0).GetCode(), PROTOCOL_NOT_SENT);
    EXPECT_EQ(room.relay.Taken().size(), 2u);
    EXPECT_EQ(room.student.RequestFilesFromClients({1}, 0).GetCode(), PROTOCOL_NOT_SENT);
    // Here the caller is the teacher, and it is the empty list of clients that is refused.
    EXPECT_EQ(room.teacher.RequestFilesFromClients({}, 0).GetCode(), PROTOCOL_NOT_SENT);
    // Starts at 7 so that the 0 below proves the call wrote its result.
    unsigned long count = 7;
    EXPECT_FALSE(room.teacher.StopRequestedFiles(count).IsError());
    EXPECT_EQ(count, 0u);
}

TEST(FileStreams, RequestedFileTravelsBackToTheTeacher)
{
    Classroom room;
    ASSERT_TRUE(room.Start());
    const DiskFile answer = MakeFile("Answer.mvs", "the student's work");
    // Captures the local file by reference, so it may run only while this test's variables are
    // alive.
    room.studentEvents.answer = [&](QVFileRequestReply& reply) {
        reply.SetFile(answer);
        reply.SetDeleteAfterSending(true);
        return true;
    };
    EXPECT_FALSE(room.teacher.RequestFilesFromClients({room.student.GetClientId()}, 0).IsError());
    // The student takes the request, asks its callback, answers the server and sends the file, all
    // within this call.
    ASSERT_TRUE(room.student.ProcessNextMessage(kRelaySeconds));
    EXPECT_EQ(room.studentEvents.Take(), (Strings{"Requested(1)"}));
    EXPECT_FALSE(answer.Exists()); // made only for the answer
    Datagram sent;
    ASSERT_TRUE(room.server.WaitForMessage(QVTag::FileRequestAnswer, &sent, kWaitMs));
    EXPECT_EQ(sent.Args(), (Strings{"1"}));

    ASSERT_TRUE(room.teacher.ProcessNextMessage(kRelaySeconds));
    ASSERT_EQ(room.teacherEvents.files.size(), 1u);
    EXPECT_TRUE(room.teacherEvents.files[0].requested);
    EXPECT_EQ(room.teacherEvents.files[0].name, "Answer");
    EXPECT_EQ(room.teacherEvents.files[0].content, "the student's work");

    // Callbacks that set no file: "not sending" and nothing else.
    room.studentEvents.answer = nullptr;
    EXPECT_FALSE(room.teacher.RequestFilesFromClients({room.student.GetClientId()}, 0).IsError());
    ASSERT_TRUE(room.student.ProcessNextMessage(kRelaySeconds));
    // Waits for the second answer; the first round's answer has been received already and would
    // match otherwise.
    ASSERT_TRUE(room.server.WaitForMessage(QVTag::FileRequestAnswer, &sent, kWaitMs, 2));
    EXPECT_EQ(sent.Args(), (Strings{"0"}));
    ASSERT_TRUE(room.teacher.ProcessNextMessage(kRelaySeconds));
    EXPECT_EQ(room.teacherEvents.Take(), (Strings{"Rejected(2)"}));
    // Still the one transfer of the first round: a declined request starts none.
    EXPECT_EQ(room.server.CountReceived(QVTag::SendFiles), 1u);
}

TEST(FileStreams, AStreamLinkNobodyListensOnFailsWithTheServerAndTheReason)
{
    // The server takes the transfer, but nothing listens on its stream port.
    FakeQuorvisServer server{"127.0.0.1", TestSupport::FreeUdpAndTcpPort()};
    // Replaces the server's handling of this message by a bare acceptance. No relay is created in
    // this test, so the client's attempt to connect is refused by the system.
    server.Script(QVTag::SendFiles, [](FakeQuorvisServer& s, const Datagram& d) {
        s.SendTo(d.from, {QVTag::TransferReply, "1"});
    });
    // This client never asks for the teacher privilege; the scripted acceptance is enough for it
    // to go on to the stream link.
    Session teacher(server, "T");
    ASSERT_TRUE(teacher.Start());
    const Error sent = teacher.client.SendFileToClients({2}, MakeFile("T.mvs", "t"), 0, Kel::String(L"T"));
    EXPECT_EQ(sent.GetCode(), PROTOCOL_NOT_SENT);
    // The number is taken from ECONNREFUSED because it differs between systems.
    EXPECT_EQ(ToUTF8(sent.GetDetail()), "Could not open the stream link to 127.0.0.1:" + std::to_string(server.Port()) +
                                            ": Connection refused (error " + std::to_string(ECONNREFUSED) + ")");
}
