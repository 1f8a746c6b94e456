/*
 * Exercises the reading of a server's status, from the scripted datagrams of a fake server up to
 * the snapshots that QuorvisManager hands out. A reply is a header that counts its records, then
 * the records, then an acknowledgement; most reader tests script such a reply, call GetStatus and
 * check the error code apart from the status it filled. The ServerConnection tests go through
 * QuorvisManager, where Refresh does the reading and the getters return what the last Refresh
 * published. One test checks the shared writer of records and headers directly, and the last one
 * swaps the connection while a second thread refreshes.
 */
#include "ManagerTestSupport.h"

#include "Protocol/ProtocolText.h"
#include "Protocol/QVMessageTags.h"
#include "Protocol/QVServerStatus.h"
#include "Protocol/QVServerVariables.h"
#include "Protocol/QVStatusRecord.h"
#include "Protocol/QuorvisManager.h"
#include "TestSupport/RawUdpPeer.h"
#include "Utils/ProtocolErrorCodes.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace ManagerTests;
using TestSupport::Datagram;
using TestSupport::FakeQuorvisServer;

namespace {
using Strings = std::vector<std::string>;
using Answer = std::vector<Strings>;

// Answers every status request with the messages given.
void AnswerStatus(FakeQuorvisServer& server, const Answer& answer)
{
    // The answer is captured by value because the handler runs later, when a request arrives and
    // the caller's argument may be gone. Scripting the same tag again replaces the handler, which
    // later tests use to change the reply between two reads.
    server.Script(QVTag::StatusRequest, [answer](FakeQuorvisServer& f, const Datagram& d) {
        for (const Strings& message : answer)
            f.SendTo(d.from, message);
    });
}

// A header counting the records that follow it.
Strings Header(const std::string& protocol, const std::string& state, const std::string& records = "0")
{
    // The values the tests read back are "120" as the uptime, the record count, the version text,
    // the protocol and the state. With the default count of "0" a header followed by an
    // acknowledgement is already a whole reply.
    return {QVTag::StatusHeader, "120", "0", records, "", "Quorvis 1.0", protocol, state};
}

// A record with the ten fields a server writes.
Strings Record(const std::string& id)
{
    // "NOID" is written where an id or a name is empty, and "-1" where a time is not set.
    return {QVTag::StatusClientRecord, id, "NOID", "127.0.0.1(4000)", "0", "-1", "-1", "NOID", "0", "NOID", "NOID"};
}

// Without arguments the acknowledgement closes a reply normally; with a code such as "301" and a
// text it reports that the server ended the reply early.
const Strings kAck{QVTag::Acknowledgement};
} // namespace

TEST(StatusReader, HeaderChecks)
{
    struct Case
    {
        const char* what;
        Answer answer;
        int32_t code;
        QVServerRunState state;
        // A header of this protocol and a running state stands, whatever the result.
        int32_t valid;
    };
    // The same as Header() but with the last argument left off. The reader must treat the missing
    // state as a stopped server.
    const Strings noState{QVTag::StatusHeader, "120", "0", "0", "", "Quorvis 1.0", QVProtocol::kProtocolVersionText};
    const std::vector<Case> cases = {
        {"running", {Header(QVProtocol::kProtocolVersionText, "2"), kAck}, 0, SERVER_RUNNING, 1},
        {"other protocol", {Header("4000", "2"), kAck}, PROTOCOL_VERSION_MISMATCH, SERVER_RUNNING, 0},
        {"stopped", {Header(QVProtocol::kProtocolVersionText, "0"), kAck}, PROTOCOL_NOT_CONNECTED, SERVER_STOPPED, 0},
        {"no state argument", {noState, kAck}, PROTOCOL_NOT_CONNECTED, SERVER_STOPPED, 0},
        {"no header", {kAck}, PROTOCOL_NOT_CONNECTED, SERVER_STOPPED, 0},
        {"closing notice ignored",
         {{QVTag::ClosingNotice, "323"}, Header(QVProtocol::kProtocolVersionText, "1"), kAck},
         0,
         SERVER_CONFIGURING,
         1},
        // A reply the server ends early says why; its header and records stand.
        {"ended early",
         {Header(QVProtocol::kProtocolVersionText, "2", "3"),
          Record("1"),
          {QVTag::Acknowledgement, "301", "cut short"}},
         PROTOCOL_NO_REPLY,
         SERVER_RUNNING,
         1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A server and manager of its own for each case, so nothing one reply leaves behind
        // reaches the next.
        ManagedServer s;
        AnswerStatus(s.server, c.answer);
        QVServerStatus status;
        Error e = s.manager.GetStatus(status, kStatusSeconds);
        EXPECT_EQ(e.GetCode(), c.code);
        // Holds for "ended early" too: its code is PROTOCOL_NO_REPLY, but the server did answer,
        // and callers can tell that from silence.
        EXPECT_FALSE(e.IsNoAnswer());
        EXPECT_EQ(status.m_Valid, c.valid);
        EXPECT_EQ(status.m_State, c.state);
    }
    // The server's reason reaches the caller.
    {
        ManagedServer s;
        AnswerStatus(s.server, {Header(QVProtocol::kProtocolVersionText, "2", "3"),
                                {QVTag::Acknowledgement, "301", "cut short", "0 of 3"}});
        QVServerStatus status;
        const Error e = s.manager.GetStatus(status, kStatusSeconds);
        EXPECT_EQ(e.GetMessage(), Kel::String(L"cut short"));
        EXPECT_EQ(e.GetDetail(), Kel::String(L"0 of 3"));
    }
    // A header of another protocol stays readable.
    ManagedServer s;
    AnswerStatus(s.server, {Header("4000", "2"), kAck});
    QVServerStatus status;
    EXPECT_EQ(s.manager.GetStatus(status, kStatusSeconds).GetCode(), PROTOCOL_VERSION_MISMATCH);
    // The fields are filled although m_Valid is 0 for such a header, so a caller can still show
    // which protocol and version it met.
    EXPECT_EQ(status.m_Protocol, 4000);
    EXPECT_EQ(status.m_Uptime, 120);
    EXPECT_EQ(status.m_VersionText, "Quorvis 1.0");
}

TEST(StatusReader, ClientRecords)
{
    ManagedServer s;
    // The header counts two records, and a third is sent after the acknowledgement to show that it
    // is not taken in. Record "8" carries one argument more than the ten that are known; the
    // reader has to skip it.
    AnswerStatus(s.server, {Header(QVProtocol::kProtocolVersionText, "2", "2"),
                            Record("7"),
                            {QVTag::StatusClientRecord, "8", "uid-8", "127.0.0.1(4001)", "30", "45", "-1", "NOID", "1",
                             "NOID", "Zo\xc3\xab", "ignored"},
                            kAck,
                            {QVTag::StatusClientRecord, "9", "late"}});
    QVServerStatus status;
    ASSERT_FALSE(s.manager.GetStatus(status, kStatusSeconds).IsError());
    ASSERT_EQ(status.m_Clients.size(), 2u);
    const QVStatusClientInfo& few = status.m_Clients[0];
    EXPECT_EQ(few.m_Id, 7);
    // The record said "NOID", which the reader turns back into an empty id.
    EXPECT_EQ(few.m_UniqueId, "");
    EXPECT_EQ(few.m_Address, "127.0.0.1(4000)");
    EXPECT_EQ(few.m_ConnectedSeconds, 0);
    EXPECT_EQ(few.m_NextPoll, -1);
    EXPECT_FALSE(few.m_Teacher);
    const QVStatusClientInfo& full = status.m_Clients[1];
    EXPECT_EQ(full.m_UniqueId, "uid-8");
    EXPECT_EQ(full.m_ConnectedSeconds, 30);
    EXPECT_EQ(full.m_NextPoll, 45);
    EXPECT_EQ(full.m_LastResponse, -1);
    EXPECT_EQ(full.m_MachineId, "");
    EXPECT_TRUE(full.m_Teacher);
    EXPECT_EQ(full.m_ComputerName, Kel::String(L"NOID")); // names keep the placeholder
    // The bytes C3 AB are the UTF-8 form of U+00EB, so the name must be decoded and not widened
    // byte by byte.
    EXPECT_EQ(full.m_UserName, Kel::String(L"Zo\u00eb"));

    // The record after the acknowledgement is left for the next reader (the reply
    // was whole with its counted records, so the acknowledgement may be left too).
    QVMessage late;
    // Two looks are enough: the first may still find the acknowledgement, the second must then
    // find record "9".
    for (int look = 0; look < 2 && late.GetTag() != QVTag::StatusClientRecord; ++look)
    {
        ASSERT_TRUE(s.manager.HasPendingMessage(kStatusSeconds));
        ASSERT_TRUE(s.manager.GetNextMessage(late));
    }
    EXPECT_EQ(late.GetArguments(), (Strings{"9", "late"}));
}

// The writer the server and the test servers share, against the wire form written out.
// Each request asked again gets a reply of its own: a whole one is taken over a short
// one whatever their counts (clients come and go between them), and what still comes
// of an earlier reply before the new header is not counted into the new one.
TEST(StatusReader, EachReplyIsReadApartAndAWholeOneIsTaken)
{
    // The ids tell which reply was used, since the count alone could not show that records of two
    // replies were mixed.
    struct Case
    {
        const char* what;
        // The answer to the first request, then to every later one.
        Answer first;
        Answer later;
        int32_t code;
        std::vector<int32_t> ids;
        int32_t count;
    };
    const Strings header12 = Header(QVProtocol::kProtocolVersionText, "2", "12");
    const Strings header11 = Header(QVProtocol::kProtocolVersionText, "2", "11");
    Answer shortOf12{header12}, whole11{header11};
    std::vector<int32_t> ids11;
    // The short reply holds ids 1 to 11 under a header that promises 12; the whole one holds ids 2
    // to 12 under a header that promises 11. Both have eleven records, so only the ids 1 and 12
    // tell them apart.
    for (int id = 1; id <= 11; ++id)
    {
        shortOf12.push_back(Record(std::to_string(id)));
        whole11.push_back(Record(std::to_string(id + 1)));
        ids11.push_back(id + 1);
    }
    shortOf12.push_back(kAck);
    whole11.push_back(kAck);
    // Records of the first reply that are still on their way when the second starts.
    Answer lateThenWhole{Record("20"), Record("21"), kAck};
    // Ids 20 and 21 must not show up in the result, and the acknowledgement that comes with them
    // must not end the second reply before its header has arrived.
    lateThenWhole.insert(lateThenWhole.end(), whole11.begin(), whole11.end());
    const std::vector<Case> cases = {
        {"a whole reply counting fewer than the short one", shortOf12, whole11, 0, ids11, 11},
        {"late records of the short reply before the whole one", shortOf12, lateThenWhole, 0, ids11, 11},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ManagedServer s;
        int requests = 0;
        // The counter is captured by reference so that it lasts from one request to the next:
        // request 1 gets the short answer, request 2 and later the other one.
        s.server.Script(QVTag::StatusRequest, [&requests, c](FakeQuorvisServer& f, const Datagram& d) {
            for (const Strings& message : ++requests == 1 ? c.first : c.later)
                f.SendTo(d.from, message);
        });
        QVServerStatus status;
        // A single call is enough to get both answers, because GetStatus itself asks again when a
        // reply holds fewer records than its header counts.
        const Error e = s.manager.GetStatus(status, kStatusSeconds);
        EXPECT_EQ(e.GetCode(), c.code) << ToUTF8(e.GetDetail());
        EXPECT_EQ(status.m_Valid, 1);
        EXPECT_EQ(status.m_ClientCount, c.count);
        std::vector<int32_t> ids;
        for (const QVStatusClientInfo& client : status.m_Clients)
            ids.push_back(client.m_Id);
        EXPECT_EQ(ids, c.ids);
    }
}

// A server that spoke this protocol and speaks another at a later read is named as
// one that changed, for the panel's Status tab.
TEST(StatusReader, AServerThatChangesItsProtocolIsNamedAsSuch)
{
    ManagedServer s;
    int requests = 0;
    s.server.Script(QVTag::StatusRequest, [&requests](FakeQuorvisServer& f, const Datagram& d) {
        // The first refresh has to receive the first answer, so Connect must not send a status
        // request of its own.
        f.SendTo(d.from, Header(++requests == 1 ? QVProtocol::kProtocolVersionText : "4000", "2"));
        f.SendTo(d.from, kAck);
    });
    // Both refreshes must go through this one manager and connection: the message about a change
    // depends on having read the server before.
    QuorvisManager panel;
    ASSERT_TRUE(panel.Connect(QVServerAddress(s.server.AddressText())));
    EXPECT_FALSE(panel.Refresh(kStatusSeconds).IsError());
    const Error changed = panel.Refresh(kStatusSeconds);
    EXPECT_EQ(changed.GetCode(), PROTOCOL_VERSION_MISMATCH);
    // GetRefreshResult gives the outcome of the last Refresh again, so a panel can show the text
    // without asking the server.
    EXPECT_EQ(ToUTF8(panel.GetRefreshResult().GetDetail()),
              "The server changed its protocol since it was last read: it speaks 4000 now, not 5000");
    // A server met first with another protocol is no change.
    QuorvisManagerClient fresh{QVServerAddress(s.server.AddressText())};
    QVServerStatus status;
    EXPECT_EQ(ToUTF8(fresh.GetStatus(status, kStatusSeconds).GetDetail()), "The server speaks protocol 4000, not 5000");
}

TEST(StatusRecordWriter, WritesWhatTheWireCarries)
{
    QVStatusRecord::Client full;
    full.id = 8;
    full.uniqueId = "uid-8";
    full.address = "127.0.0.1(4001)";
    full.connectedSeconds = 30;
    full.nextPoll = 45;
    full.lastResponse = 40;
    full.machineId = "m-8";
    full.teacher = true;
    full.computerName = "Zo\xc3\xab's PC";
    full.userName = "zoe";
    // Only the id and the address are set. The expected record therefore also pins the defaults: 0
    // seconds connected, -1 for both other times, not a teacher, and "NOID" for each empty id or
    // name.
    QVStatusRecord::Client bare;
    bare.id = 7;
    bare.address = "127.0.0.1(4000)";
    struct Case
    {
        const char* what;
        Strings written;
        Strings expected;
    };
    // These arguments come without the tag, which the sender puts in front. The state goes out as
    // its number, so SERVER_RUNNING is "2", the same digit the scripted headers above use.
    const Case cases[] = {
        {"full record",
         QVStatusRecord::RecordArguments(full),
         {"8", "uid-8", "127.0.0.1(4001)", "30", "45", "40", "m-8", "1", "Zo\xc3\xab's PC", "zoe"}},
        {"empty ids and names",
         QVStatusRecord::RecordArguments(bare),
         {"7", "NOID", "127.0.0.1(4000)", "0", "-1", "-1", "NOID", "0", "NOID", "NOID"}},
        {"header",
         QVStatusRecord::HeaderArguments(120, 2, "Quorvis 1.0", SERVER_RUNNING),
         {"120", "0", "2", "", "Quorvis 1.0", QVProtocol::kProtocolVersionText, "2"}},
        {"kick or warn line",
         {QVStatusRecord::ActedOnLine("127.0.0.1(4000)", 12, -1)},
         {"Client:127.0.0.1(4000) (12,-1)\n"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.written, c.expected);
    }
}

TEST(StatusReader, SecondReadReplacesTheFirst)
{
    ManagedServer s;
    AnswerStatus(s.server, {Header(QVProtocol::kProtocolVersionText, "2", "1"), Record("1"), kAck});
    QVServerStatus status;
    ASSERT_FALSE(s.manager.GetStatus(status, kStatusSeconds).IsError());
    ASSERT_FALSE(s.manager.GetStatus(status, kStatusSeconds).IsError());
    // One client and not two: the second read replaces the list instead of adding to it.
    EXPECT_EQ(status.m_Clients.size(), 1u);

    // Without a header the first answer's texts stay, but the snapshot is invalid.
    AnswerStatus(s.server, {Record("1"), kAck});
    EXPECT_EQ(s.manager.GetStatus(status, kStatusSeconds).GetCode(), PROTOCOL_NOT_CONNECTED);
    EXPECT_EQ(status.m_Valid, 0);
    EXPECT_EQ(status.m_Uptime, 120);
    EXPECT_EQ(status.m_VersionText, "Quorvis 1.0");
    EXPECT_EQ(status.m_Clients.size(), 1u);
}

TEST(StatusReader, RealAnswerOfConnectedClients)
{
    ManagedServer s;
    TestSupport::RawUdpPeer copy;
    // The peer poses as a client starting a session, so the server itself has someone to report
    // and no status answer is scripted by hand.
    copy.Send({QVTag::SessionStart, "7.1", "Marovant", "uid-1", QVProtocol::kProtocolVersionText, "1", "NOID", "Desk",
               "Ann", "0", QVProtocol::kProtocolVersionText},
              s.server.Endpoint());
    const Strings accepted = copy.ReceiveStrings(kWaitMs);
    // The reply is its tag and the id given to the client. The size is asserted because both
    // elements are read below.
    ASSERT_EQ(accepted.size(), 2u);
    EXPECT_EQ(accepted[0], QVTag::SessionReply);
    QVServerStatus status;
    ASSERT_FALSE(s.manager.GetStatus(status, kStatusSeconds).IsError());
    EXPECT_EQ(status.m_Valid, 1);
    EXPECT_EQ(status.m_ClientCount, 1);
    EXPECT_EQ(status.m_Protocol, QVProtocol::kProtocolVersion);
    ASSERT_EQ(status.m_Clients.size(), 1u);
    // The id in the status must be the one the client was given when its session started.
    EXPECT_EQ(std::to_string(status.m_Clients[0].m_Id), accepted[1]);
    EXPECT_EQ(status.m_Clients[0].m_UniqueId, "uid-1");
    EXPECT_EQ(status.m_Clients[0].m_Address, copy.Endpoint().Text());
    EXPECT_EQ(status.m_Clients[0].m_UserName, Kel::String(L"Ann"));
}

TEST(ServerConnection, RefreshPublishesTheSnapshot)
{
    FakeQuorvisServer server;
    // Declared after the server because its destructor takes its handlers off that server, which
    // must still exist then.
    TestSupport::FakeManagement management(server);
    QuorvisManager manager;
    EXPECT_EQ(manager.GetClient(), nullptr);
    // Without a client: the invalid snapshot of no server, the default address local.
    manager.Refresh(1);
    QVStatusAndFlags record;
    manager.GetStatusAndFlags(record);
    EXPECT_TRUE(record.m_Flags[QuorvisManager::kLocalFlag]);
    EXPECT_EQ(record.m_Status->m_Valid, 0);
    EXPECT_EQ(record.m_Status->m_State, SERVER_STOPPED);
    EXPECT_TRUE(record.m_Status->m_Clients.empty());
    ASSERT_TRUE(manager.Connect(QVServerAddress(server.AddressText())));
    ASSERT_NE(manager.GetClient(), nullptr);
    manager.Refresh(kStatusSeconds);
    manager.GetStatusAndFlags(record);
    EXPECT_TRUE(record.m_Flags[QuorvisManager::kLocalFlag]);
    EXPECT_EQ(record.m_Status->m_Valid, 1);
    EXPECT_EQ(record.m_Status->m_State, SERVER_RUNNING);

    // Another host (nothing answers there): not local, and the snapshot goes invalid.
    ASSERT_TRUE(manager.Connect(QVServerAddress("127.0.0.2:" + std::to_string(server.Port()))));
    // Connect succeeded although nothing listens there; only the refresh finds out and replaces
    // the valid snapshot of the first server.
    manager.Refresh(1);
    QVServerStatus status;
    manager.GetStatus(status);
    EXPECT_EQ(status.m_Valid, 0);
    EXPECT_TRUE(status.m_Clients.empty());
    manager.GetStatusAndFlags(record);
    EXPECT_FALSE(record.m_Flags[QuorvisManager::kLocalFlag]);

    EXPECT_TRUE(manager.Disconnect());
    // The second call finds nothing to disconnect and must still report success.
    EXPECT_TRUE(manager.Disconnect());
    EXPECT_EQ(manager.GetClient(), nullptr);
    // Both service calls must return without an error even though no client is left.
    EXPECT_FALSE(manager.InstallService().IsError());
    EXPECT_FALSE(manager.StopService().IsError());
}

// One read, held once: every reader gets the manager's snapshot itself, and a later
// refresh publishes another while those handed out stay as they were read.
TEST(ServerConnection, ReadersShareOneSnapshotThatLaterRefreshesLeaveAlone)
{
    FakeQuorvisServer server;
    QuorvisManager manager;
    ASSERT_TRUE(manager.Connect(QVServerAddress(server.AddressText())));
    // The answer is scripted after Connect, which is early enough because only Refresh asks for
    // the status.
    AnswerStatus(server, {Header(QVProtocol::kProtocolVersionText, "2", "2"), Record("1"), Record("2"), kAck});
    ASSERT_FALSE(manager.Refresh(kStatusSeconds).IsError());
    const QVStatusSnapshot first = manager.GetSnapshot();
    ASSERT_EQ(first->m_Clients.size(), 2u);
    // The pointers are compared, not the contents: an equal copy would fail this check.
    EXPECT_EQ(manager.GetSnapshot().get(), first.get());
    // Starts out as an error, so the check below proves that GetSnapshot writes the result of the
    // last refresh into it even when that result is success.
    Error result(kProtocolErrorCategory, PROTOCOL_NOT_CONNECTED);
    EXPECT_EQ(manager.GetSnapshot(result).get(), first.get());
    EXPECT_FALSE(result.IsError());
    QVStatusAndFlags record;
    manager.GetStatusAndFlags(record);
    EXPECT_EQ(record.m_Status.get(), first.get());
    QVServerStatus header;
    // Five leftover clients show that GetStatusHeader empties the list. It fills m_ClientCount
    // with 2 but copies no records.
    header.m_Clients.resize(5);
    manager.GetStatusHeader(header);
    EXPECT_EQ(header.m_Uptime, 120);
    EXPECT_EQ(header.m_ClientCount, 2);
    EXPECT_TRUE(header.m_Clients.empty());

    // The server went silent: the next read is another snapshot, an invalid one.
    server.Script(QVTag::StatusRequest, [](FakeQuorvisServer&, const Datagram&) {});
    EXPECT_TRUE(manager.Refresh(1).IsError());
    const QVStatusSnapshot second = manager.GetSnapshot(result);
    EXPECT_NE(second.get(), first.get());
    EXPECT_EQ(second->m_Valid, 0);
    EXPECT_TRUE(result.IsError());
    EXPECT_EQ(first->m_Valid, 1);
    EXPECT_EQ(first->m_Clients.size(), 2u);
    // The snapshot inside the record is held as well, so a later refresh does not change what this
    // reader sees until it asks again.
    EXPECT_EQ(record.m_Status.get(), first.get());
}

TEST(ServerConnection, ConnectAndDisconnectWhileAnotherThreadRefreshes)
{
    FakeQuorvisServer server;
    TestSupport::FakeManagement management(server);
    QuorvisManager manager;
    const QVServerAddress address(server.AddressText());
    ASSERT_TRUE(manager.Connect(address));
    // Shared between both threads without a lock, hence atomic.
    std::atomic<bool> stop{false};
    std::atomic<int> refreshes{0};
    std::thread monitor([&] {
        while (!stop)
        {
            // The result is ignored on purpose: the refresh may fall between Disconnect and
            // Connect, where there is no client and an invalid snapshot is the right outcome.
            manager.Refresh(1);
            QVServerStatus status;
            manager.GetStatus(status);
            ++refreshes;
        }
    });
    constexpr int kSwaps = 20;
    for (int i = 0; i < kSwaps; ++i)
    {
        EXPECT_TRUE(manager.Disconnect());
        EXPECT_TRUE(manager.Connect(address));
    }
    // Twenty swaps can be over before the other thread has got far, so stopping waits until it has
    // completed at least as many refreshes.
    while (refreshes < kSwaps)
    {
        std::this_thread::yield();
    }
    stop = true;
    // The thread uses the manager and both atomics by reference, so it has to end before they go
    // out of scope; a joinable std::thread that is destroyed ends the program.
    monitor.join();
    // The last swap ended with Connect and no other thread is refreshing now, so this read must
    // find a client and succeed.
    manager.Refresh(kStatusSeconds);
    QVServerStatus status;
    manager.GetStatus(status);
    EXPECT_EQ(status.m_Valid, 1);
}
