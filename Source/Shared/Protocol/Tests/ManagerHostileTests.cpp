// The management client against a server that misbehaves: what it reads is bounded,
// checked and matched to its own request, and what it refuses says why.
#include "Protocol/QVMessageTags.h"
#include "Protocol/QVServerStatus.h"
#include "Protocol/QuorvisManager.h"
#include "Protocol/QuorvisManagerClient.h"
#include "TestSupport/HostileServer.h"
#include "Utils/PreferenceText.h"
#include "Utils/ProtocolErrorCodes.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using TestSupport::HostileServer;

namespace {

// The wait handed to GetStatus and Refresh in these tests.
constexpr int kStatusSeconds = 2;

// The server must be declared first, since the manager's initialiser asks it for its address.
struct Managed
{
    HostileServer server;
    QuorvisManagerClient manager{QVServerAddress(server.AddressText())};
};

std::string Detail(const Error& e)
{
    return PreferenceText::ToUtf8(e.GetDetail());
}

// The error is 301 and its detail holds the text.
void ExpectRefused(const Error& e, const std::string& reason)
{
    EXPECT_EQ(e.GetCategory(), kProtocolErrorCategory);
    EXPECT_EQ(e.GetCode(), PROTOCOL_NO_REPLY);
    // Looks for a part of the detail, so callers can leave out what varies, and prints the whole
    // detail on failure.
    EXPECT_NE(Detail(e).find(reason), std::string::npos) << Detail(e);
}

} // namespace

TEST(ManagerHostile, RepliesLongerThanADatagramAreRefusedWholeNotCut)
{
    Managed s;
    s.server.OversizedReplies();
    // Set beforehand so that the check below can tell an untouched output from one that was
    // cleared or partly filled.
    std::string value = "kept";
    const Error read = s.manager.GetVariable("ALLOWED_CLIENTS", value);
    ExpectRefused(read, "The server's reply (VariableValue) was ");
    // Checked apart from the beginning of the message, because the length that stands between the
    // two parts is not fixed here.
    EXPECT_NE(Detail(read).find(" bytes long; a datagram carries at most 4096 bytes"), std::string::npos);
    EXPECT_EQ(value, "kept");
    QVServerStatus status;
    ExpectRefused(s.manager.GetStatus(status, kStatusSeconds), "longer than 4096 bytes");
    EXPECT_EQ(status.m_Valid, 0);
    // A reply that only acknowledges is held to the same limit, so setting a variable fails too.
    ExpectRefused(s.manager.SetVariable("TIMEOUT", "60"), "The server's reply (Acknowledgement) was ");
}

TEST(ManagerHostile, ValuesOfAnotherTypeReadAsUnknownWithTheReason)
{
    Managed s;
    s.server.WrongTypedValues();
    // One output serves three failing reads and must still be 77 after them. They cover text that
    // is no number, a number below the range (-5, where 1 is the lowest) and one above it (9,
    // where 4 is the highest).
    int number = 77;
    ExpectRefused(s.manager.ReadPort(number), "The server's PORT \"abc\" is no number");
    ExpectRefused(s.manager.ReadTimeout(number), "The server's TIMEOUT \"-5\" is out of range (1 to 2147483647)");
    ExpectRefused(s.manager.ReadVerbosity(number), "The server's VERBOSITY \"9\" is out of range (0 to 4)");
    EXPECT_EQ(number, 77);
    // Starts as true, since a failed read that stored false would go unnoticed otherwise.
    bool on = true;
    ExpectRefused(s.manager.ReadIdentifyReconnectingClients(on),
                  "The server's IDENTIFY_RECONNECTING_CLIENTS \"yes\" is no number");
    EXPECT_TRUE(on);
    // The getters of the interface read such a value as unknown (-1), not as a number.
    EXPECT_EQ(s.manager.GetVerbosity(), -1);
    EXPECT_EQ(s.manager.GetTimeout(), -1);

    struct ListCase
    {
        bool manager;
        bool blocked;
        const char* reason;
    };
    // The two flags choose one of four variables: manager false with blocked true reads
    // BLOCKED_CLIENTS. Each list holds a different kind of bad entry, such as five number groups
    // or a host name.
    const ListCase lists[] = {
        {false, false, "The server's ALLOWED_CLIENTS holds \"40658\", which is no address pattern"},
        {false, true, "The server's BLOCKED_CLIENTS holds \"10.0.0.*;rm\", which is no address pattern"},
        {true, false, "The server's ALLOWED_MANAGERS holds \"1.2.3.4.5\", which is no address pattern"},
        {true, true, "The server's BLOCKED_MANAGERS holds \"host.example\", which is no address pattern"},
    };
    for (const ListCase& c : lists)
    {
        SCOPED_TRACE(c.reason);
        // Starts with one pattern to show that a refused list neither clears nor extends what the
        // caller had.
        std::vector<std::wstring> patterns{L"127.0.0.1"};
        ExpectRefused(s.manager.ReadAccessList(c.manager, c.blocked, patterns), c.reason);
        EXPECT_EQ(patterns, std::vector<std::wstring>{L"127.0.0.1"});
    }
}

// Every reply comes many times: each request still takes its own, once.
TEST(ManagerHostile, RepeatedRepliesChangeNothing)
{
    Managed s;
    constexpr int kCopies = 2000;
    s.server.RepeatReplies(kCopies);
    s.server.Management().SetVariable("TIMEOUT", "300");
    s.server.Management().SetVariable("PORT", "4321");
    // Later rounds begin with copies of earlier replies possibly still waiting in the socket, so a
    // request that took the first datagram it found would fail here.
    for (int round = 0; round < 3; ++round)
    {
        SCOPED_TRACE(round);
        EXPECT_EQ(s.manager.GetTimeout(), 300);
        EXPECT_EQ(s.manager.GetPort(), 4321);
        QVServerStatus status;
        const Error read = s.manager.GetStatus(status, kStatusSeconds);
        EXPECT_FALSE(read.IsError()) << Detail(read);
        // Repeated records must not be counted twice: the list keeps its three clients however
        // many copies arrive.
        EXPECT_EQ(status.m_Clients.size(), static_cast<size_t>(HostileServer::kDefaultClients));
        EXPECT_FALSE(s.manager.SetVariable("VERBOSITY", "2").IsError());
        EXPECT_EQ(s.manager.GetVerbosity(), 2);
    }
}

TEST(ManagerHostile, AStatusReplyThatBreaksItsBoundsIsRefusedWithTheReason)
{
    struct Case
    {
        const char* what;
        std::function<void(HostileServer&)> misbehave;
        int32_t code;
        const char* reason;
    };
    // The values lie just outside the limits where there is one: 2147483648 is one more than a
    // signed 32-bit number holds, and 100001 is one more client than allowed. Reasons number the
    // records from 1, so changing StatusClients()[1] is reported as record 2.
    const Case cases[] = {
        {"a count of 2^31", [](HostileServer& h) { h.StatusCount("2147483648"); }, PROTOCOL_NO_REPLY,
         "the client count \"2147483648\" is out of range (0 to 100000)"},
        {"more clients than a server holds", [](HostileServer& h) { h.StatusCount("100001"); }, PROTOCOL_NO_REPLY,
         "the client count \"100001\" is out of range (0 to 100000)"},
        {"times beyond 32 bits", [](HostileServer& h) { h.ExtremeStatusNumbers(); }, PROTOCOL_NO_REPLY,
         "Client record 1 is unreadable: the last answer \"-2147483648\" is out of range (-1 to 2147483647)"},
        {"truncated records", [](HostileServer& h) { h.TruncatedReplies(); }, PROTOCOL_NO_REPLY,
         "Client record 1 is unreadable: it has 9 of its 10 fields"},
        {"a client id that is no number", [](HostileServer& h) { h.StatusClients()[1].id = "2x"; }, PROTOCOL_NO_REPLY,
         "Client record 2 is unreadable: the client id \"2x\" is no number"},
        {"a header's uptime that is no number", [](HostileServer& h) { h.SetStatusUptime("12 days"); },
         PROTOCOL_NO_REPLY, "the uptime \"12 days\" is no number"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A new server and manager for each case, so one misbehaviour can't affect the next.
        Managed s;
        c.misbehave(s.server);
        QVServerStatus status;
        const Error read = s.manager.GetStatus(status, kStatusSeconds);
        EXPECT_EQ(read.GetCode(), c.code);
        EXPECT_NE(Detail(read).find(c.reason), std::string::npos) << Detail(read);
        // Stays 0 even where the header was fine and only a record was unreadable.
        EXPECT_EQ(status.m_Valid, 0);
        // Nothing out of range reaches the snapshot.
        EXPECT_LE(status.m_ClientCount, QVProtocol::kMaxClients);
        // The list may be empty, in which case this loop checks nothing; -1 is the lowest last
        // answer that is accepted.
        for (const QVStatusClientInfo& client : status.m_Clients)
            EXPECT_GE(client.m_LastResponse, -1);
    }
}

// A reply is read up to its header's count, never past it: records that never end
// after the counted ones are not read on, and they are said.
TEST(ManagerHostile, AStatusReplyIsReadUpToItsCountAndRecordsPastItAreSaid)
{
    Managed s;
    s.server.EndlessStatusRecords();
    QVServerStatus status;
    const Error read = s.manager.GetStatus(status, kStatusSeconds);
    ExpectRefused(read, "The server sent more client records than the 3 its header counts; the counted ones are "
                        "listed");
    // The call reports an error and yet the snapshot is valid: all counted records were read, and
    // only the surplus is complained about.
    EXPECT_EQ(status.m_Valid, 1);
    ASSERT_EQ(status.m_Clients.size(), static_cast<size_t>(HostileServer::kDefaultClients));
    // The ids run from 1 to 3, so the last one shows that the counted records were kept and not
    // later ones.
    EXPECT_EQ(status.m_Clients.back().m_Id, HostileServer::kDefaultClients);
}

TEST(ManagerHostile, ARefreshKeepsTheReasonOfAShortReplyForThePanel)
{
    HostileServer server;
    QuorvisManager panel;
    ASSERT_TRUE(panel.Connect(QVServerAddress(server.AddressText())));
    // A good refresh comes first, so the panel already holds a sound snapshot and result when the
    // short replies begin.
    EXPECT_FALSE(panel.Refresh(kStatusSeconds).IsError());
    // The header counts one more client than the reply lists, on every request.
    server.StatusCount(std::to_string(HostileServer::kDefaultClients + 1));
    const Error refreshed = panel.Refresh(kStatusSeconds);
    EXPECT_EQ(refreshed.GetCode(), PROTOCOL_NO_REPLY);
    // The server did answer, only incompletely, and callers can tell this from silence.
    EXPECT_FALSE(refreshed.IsNoAnswer());
    // The reason says what happened, not how the system buffered it.
    EXPECT_EQ(Detail(panel.GetRefreshResult()), "Client records were lost on the way in each of 3 replies");
    // The header stands, with the records that came.
    QVServerStatus shown;
    panel.GetStatus(shown);
    EXPECT_EQ(shown.m_Valid, 1);
    // The count comes from the header, 3 + 1 = 4, while the list holds the 3 records received. The
    // two may therefore differ in a valid snapshot.
    EXPECT_EQ(shown.m_ClientCount, 4);
    EXPECT_EQ(shown.m_Clients.size(), 3u);
}

// What comes on the log link instead of a whole log is told for what it is, not as
// slowness: a page of another protocol, a length over the limit, a damaged frame.
TEST(ManagerHostile, ALogLinkThatCarriesNoLogSaysWhatCame)
{
    std::string damaged = HostileServer::LogFrame("hello");
    // Flips one bit of the last byte. The length and the end marker stay right, so it is the
    // digest check that has to notice.
    damaged.back() = static_cast<char>(damaged.back() ^ 1);
    std::string noEnd = HostileServer::LogFrame("hello");
    // Four opening bytes, a length of four bytes and the five bytes of "hello" put the end marker
    // at 4 + 4 + 5 = 13.
    noEnd.replace(13, 4, "XXXX");
    struct Case
    {
        const char* what;
        std::string bytes;
        std::string reason;
    };
    // 300 * 1024 * 1024 is the 314572800 of the second reason, over the limit of 256 MiB. The
    // third case needs the length read as unsigned, since a signed reading would give -1 and pass
    // as small.
    const Case cases[] = {
        {"a page of another protocol", "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n\r\n<html></html>",
         "The server's answer on the log link is not a log: it begins \"HTTP/1.1\""},
        {"a length over the limit", "MULT" + HostileServer::BigEndian(300u * 1024u * 1024u),
         "The server announced a log of 314572800 bytes, more than the 268435456 a log may have"},
        {"a 4 GB length", "MULT" + HostileServer::BigEndian(UINT32_MAX) + "LLLL",
         "The server announced a log of 4294967295 bytes, more than the 268435456 a log may have"},
        {"a digest that does not match", damaged,
         "The server's log of 5 bytes came damaged: its digest does not match its bytes"},
        {"no end marker", noEnd, "The server's log of 5 bytes has no end marker after it"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Managed s;
        s.server.LogLinkBytes(c.bytes);
        std::vector<unsigned char> payload;
        const Error e = s.manager.ReceiveLog(1, payload);
        EXPECT_EQ(e.GetCode(), PROTOCOL_NOT_SENT);
        EXPECT_FALSE(e.IsNoAnswer());
        // Compared whole, unlike the partial matches above, because each case fixes the bytes and
        // so the full text.
        EXPECT_EQ(Detail(e), c.reason);
        EXPECT_TRUE(payload.empty());
    }
}
