/*
 * Runs the management client against a fake server that keeps variables, a log, a client list and
 * a running state. The tests call a manager method, then compare the request the server received
 * or the state it now holds, and the error or value returned. Where a normal answer will not do, a
 * script for one request tag replaces it, which is how refusals, malformed codes, stale replies
 * and lost records are produced. Requests are picked out by their running count, so the order of
 * calls within a test matters.
 */
#include "ManagerTestSupport.h"

#include "Protocol/QVMessageTags.h"
#include "Protocol/QVServerStatus.h"
#include "Protocol/QVServerVariables.h"
#include "Utils/PreferenceText.h"
#include "Utils/ProtocolErrorCodes.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <thread>

using namespace ManagerTests;
using TestSupport::Datagram;
using TestSupport::FakeQuorvisServer;

namespace {
using Strings = std::vector<std::string>;
// Two different digests, so that a test can tell which one the server holds.
const char kOldDigest[] = "0123456789abcdef0123456789abcdef";
const char kNewDigest[] = "fedcba9876543210fedcba9876543210";

// The arguments of the count-th set-variable request the server received.
Strings SetRequest(const FakeQuorvisServer& server, size_t count)
{
    // The count starts at 1 and runs over the life of the server. After a time-out the placeholder
    // returned matches no expected request, so the caller's comparison fails and shows it.
    Datagram d;
    if (!server.WaitForMessage(QVTag::SetVariableRequest, &d, kWaitMs, count))
        return {"<none>"};
    return d.Args();
}
} // namespace

TEST(ManagerClient, SettersSendTheirWireValues)
{
    ManagedServer s;
    struct Case
    {
        // Returning bool lets the plain setters and SetVariableValues, which returns an Error,
        // share one table.
        std::function<bool(QuorvisManagerClient&)> call;
        Strings sent;
    };
    // Values out of range are clamped before sending: ports 0 and -5 become 1, a time-out of 0
    // becomes 1, and verbosity 9 becomes 4 while -2 becomes 0. The flag of an access list chooses
    // between the ALLOWED and BLOCKED variables.
    const std::vector<Case> cases = {
        {[](QuorvisManagerClient& m) { return m.SetPort(0); }, {"PORT", "1"}},
        {[](QuorvisManagerClient& m) { return m.SetPort(-5); }, {"PORT", "1"}},
        {[](QuorvisManagerClient& m) { return m.SetPort(8000); }, {"PORT", "8000"}},
        {[](QuorvisManagerClient& m) { return m.SetTimeout(0); }, {"TIMEOUT", "1"}},
        {[](QuorvisManagerClient& m) { return m.SetVerbosity(9); }, {"VERBOSITY", "4"}},
        {[](QuorvisManagerClient& m) { return m.SetVerbosity(-2); }, {"VERBOSITY", "0"}},
        {[](QuorvisManagerClient& m) { return m.SetIdentifyReconnectingClients(true); },
         {"IDENTIFY_RECONNECTING_CLIENTS", "1"}},
        {[](QuorvisManagerClient& m) { return m.SetIdentifyReconnectingClients(false); },
         {"IDENTIFY_RECONNECTING_CLIENTS", "0"}},
        {[](QuorvisManagerClient& m) { return m.SetClientAccessList({}, false); }, {"ALLOWED_CLIENTS", ""}},
        {[](QuorvisManagerClient& m) {
             // A pattern list travels as one argument joined by commas.
             return m.SetManagerAccessList({L"127.0.0.1", L"10.0.0.*"}, true);
         },
         {"BLOCKED_MANAGERS", "127.0.0.1,10.0.0.*"}},
        {[](QuorvisManagerClient& m) { return m.SetClientAccessList({L"192.168.1.*:7000"}, true); },
         {"BLOCKED_CLIENTS", "192.168.1.*:7000"}},
        {[](QuorvisManagerClient& m) {
             // Here each value is an argument of its own, unlike the joined lists above.
             return !m.SetVariableValues("ALLOWED_MANAGERS", {"1.2.3.4", "x"}).IsError();
         },
         {"ALLOWED_MANAGERS", "1.2.3.4", "x"}},
    };
    for (size_t i = 0; i < cases.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_TRUE(cases[i].call(s.manager));
        // Each case sends exactly one request, so case i is request i + 1.
        EXPECT_EQ(SetRequest(s.server, i + 1), cases[i].sent);
    }
    // The empty list travels as the one-byte empty argument.
    Datagram d;
    // The ninth request is the empty ALLOWED_CLIENTS list; a case added ahead of it moves this
    // number.
    ASSERT_TRUE(s.server.WaitForMessage(QVTag::SetVariableRequest, &d, kWaitMs, 9));
    // Pieces shows the bytes as sent, where Args has already turned 0x7F back into an empty
    // string.
    EXPECT_EQ(d.Pieces().back(), std::string(1, '\x7f'));
    EXPECT_EQ(s.management.Variable("BLOCKED_MANAGERS"), "127.0.0.1,10.0.0.*");
}

TEST(ManagerClient, TeacherPasswordResults)
{
    ManagedServer s;
    s.management.SetVariable("TEACHER_PASSWORD", kOldDigest);
    bool wrong = false;
    // The new digest is given as the old one, so the server refuses. The flag sets this refusal
    // apart from other failures, which the false result alone cannot do.
    EXPECT_FALSE(s.manager.SetTeacherPassword(kNewDigest, kNewDigest, wrong));
    EXPECT_TRUE(wrong); // the server's 320
    // Old and new digest share one argument with a colon between them.
    EXPECT_EQ(SetRequest(s.server, 1), (Strings{"TEACHER_PASSWORD", std::string(kNewDigest) + ":" + kNewDigest}));
    EXPECT_EQ(s.management.Variable("TEACHER_PASSWORD"), kOldDigest);

    // The flag still holds true from the call before and must be cleared on success.
    EXPECT_TRUE(s.manager.SetTeacherPassword(kOldDigest, kNewDigest, wrong));
    EXPECT_FALSE(wrong);
    EXPECT_EQ(s.management.Variable("TEACHER_PASSWORD"), kNewDigest);

    // The server does answer here, yet the code is the one for no reply: it also stands for a
    // variable that could not be set.
    Error unknown = s.manager.SetVariable("NO_SUCH_VARIABLE", "1");
    EXPECT_EQ(unknown.GetCategory(), kProtocolErrorCategory);
    EXPECT_EQ(unknown.GetCode(), PROTOCOL_NO_REPLY);

    // The digest is not readable: "0" leaves 301 and the value as it was.
    std::string value = "kept";
    Error read = s.manager.GetVariable("TEACHER_PASSWORD", value);
    EXPECT_EQ(read.GetCode(), PROTOCOL_NO_REPLY);
    EXPECT_EQ(value, "kept");
}

TEST(ManagerClient, AcknowledgementCodesMessagesAndExtraValues)
{
    ManagedServer s;
    // The same acknowledgement is scripted for two requests, as the log requests and the variable
    // setters treat some answers differently. The list is captured by value because the scripts
    // outlive this call.
    auto answer = [&](const Strings& ack) {
        s.server.Script(QVTag::LogMarkRequest,
                        [ack](FakeQuorvisServer& f, const Datagram& d) { f.SendTo(d.from, ack); });
        s.server.Script(QVTag::SetVariableRequest,
                        [ack](FakeQuorvisServer& f, const Datagram& d) { f.SendTo(d.from, ack); });
    };

    // The arguments are, in order, the code, the message, the detail and then any number of extra
    // values.
    answer({QVTag::Acknowledgement, "314", "Error creating socket: busy", "detail", "a", "b"});
    // The old entry shows that the extra values replace the contents instead of being added to
    // them.
    Strings extra{"old"};
    Error e = s.manager.SendAcknowledgedRequest(QVTag::LogMarkRequest, {}, 5, &extra);
    EXPECT_EQ(e.GetCode(), 314);
    EXPECT_EQ(e.GetMessage(), Kel::String(L"Error creating socket: busy"));
    EXPECT_EQ(e.GetDetail(), Kel::String(L"detail"));
    EXPECT_EQ(extra, (Strings{"a", "b"}));
    EXPECT_EQ(s.manager.SetVariable("PORT", "1").GetCode(), 314);

    answer({QVTag::Acknowledgement, "0", "note"});
    // A code of 0 is a success that still carries its message. With no values after it, the list
    // left from the last answer is emptied.
    e = s.manager.SendAcknowledgedRequest(QVTag::LogMarkRequest, {}, 5, &extra);
    EXPECT_FALSE(e.IsError());
    EXPECT_EQ(e.GetMessage(), Kel::String(L"note"));
    EXPECT_TRUE(extra.empty());

    // A code that is no number, or none an error holds, is no success: 301 with why.
    for (const char* code : {"yes", "OK?", "4294967296", "", " 0"})
    {
        // 4294967296 is 2 to the power of 32; cut to 32 bits it would be 0 and pass for success. "
        // 0" shows that a leading space is not skipped, and the empty code is refused as well.
        SCOPED_TRACE(code);
        answer({QVTag::Acknowledgement, code});
        for (const Error& refused : {s.manager.SendAcknowledgedRequest(QVTag::LogMarkRequest, {}, 5, &extra),
                                     s.manager.SetVariable("PORT", "1")})
        {
            EXPECT_EQ(refused.GetCode(), PROTOCOL_NO_REPLY);
            // Searching backwards from position 0 can match only at the start, so a result of 0
            // means that the detail begins with this text.
            EXPECT_EQ(PreferenceText::ToUtf8(refused.GetDetail())
                          .rfind(std::string("The result code \"") + code + "\" is ", 0),
                      0u);
        }
    }

    // Without arguments: success for the log requests, 301 for a variable.
    answer({QVTag::Acknowledgement});
    // Unlike an answer with a code, a bare acknowledgement leaves the list untouched.
    extra = {"old"};
    EXPECT_FALSE(s.manager.SendAcknowledgedRequest(QVTag::LogMarkRequest, {}, 5, &extra).IsError());
    EXPECT_EQ(extra, (Strings{"old"}));
    EXPECT_EQ(s.manager.SetVariable("PORT", "1").GetCode(), PROTOCOL_NO_REPLY);
}

// The client's own failures are told apart by what they say.
TEST(ManagerClient, RequestsThatCannotBeSentSayWhy)
{
    ManagedServer s;
    // The text alone fills a datagram, so the tag and the two NULs push the request over the
    // limit.
    const std::string tooLong(QVProtocol::kMaxDatagramBytes, 'x');
    // The tag and the text, each with its NUL.
    const std::string length = std::to_string(std::strlen(QVTag::WarnClientsRequest) + 1 + tooLong.size() + 1);
    const Error warned = s.manager.WarnClients(tooLong, {});
    EXPECT_EQ(warned.GetCode(), PROTOCOL_NOT_SENT);
    EXPECT_EQ(PreferenceText::ToUtf8(warned.GetDetail()),
              "The request is " + length + " bytes long; one datagram carries at most 4096 bytes");
    const Error set = s.manager.SetVariable("ALLOWED_CLIENTS", tooLong);
    EXPECT_EQ(set.GetCode(), PROTOCOL_NOT_SENT);
    // The length in front depends on the tag and the variable's name, so only the fixed end of the
    // message is compared.
    EXPECT_NE(PreferenceText::ToUtf8(set.GetDetail()).find("; one datagram carries at most 4096 bytes"),
              std::string::npos);
    // Neither went: the next request is the first the server sees.
    EXPECT_FALSE(s.manager.WarnClients("short", {}).IsError());
    EXPECT_EQ(s.server.CountReceived(QVTag::WarnClientsRequest), 1u);
    EXPECT_EQ(s.server.CountReceived(QVTag::SetVariableRequest), 0u);

    // The socket refuses a datagram to port 0: its own words are the reason.
    QuorvisManagerClient nowhere(QVServerAddress("127.0.0.1", 0));
    const std::string refused = "Could not send to 127.0.0.1:0: Invalid argument (error 22)";
    // Requests of different kinds must all pass on the socket's reason. Error 22 is EINVAL, and
    // its wording comes from the system.
    for (const Error& e :
         {nowhere.StartServer(), nowhere.SetVariable("PORT", "1"), nowhere.LogMark(), nowhere.CloseClients({})})
    {
        EXPECT_EQ(e.GetCode(), PROTOCOL_NOT_SENT);
        EXPECT_EQ(PreferenceText::ToUtf8(e.GetDetail()), refused);
    }
}

TEST(ManagerClient, GettersReadValues)
{
    ManagedServer s;
    struct Case
    {
        // The text the server holds and what GetPort makes of it, with -1 for unknown. 70000 is
        // above the highest port, 65535; "12a" and " 7" show that the whole text must be digits;
        // and 0 is refused although it is a number.
        std::string value;
        int expected;
    };
    // What is not a port reads as unknown, never as a number.
    for (const Case& c :
         std::vector<Case>{{"8000", 8000}, {"", -1}, {"-5", -1}, {"12a", -1}, {" 7", -1}, {"0", -1}, {"70000", -1}})
    {
        SCOPED_TRACE(c.value);
        s.management.SetVariable("PORT", c.value);
        EXPECT_EQ(s.manager.GetPort(), c.expected);
    }
    s.management.SetVariable("TIMEOUT", "45");
    s.management.SetVariable("VERBOSITY", "3");
    EXPECT_EQ(s.manager.GetTimeout(), 45);
    EXPECT_EQ(s.manager.GetVerbosity(), 3);
    EXPECT_FALSE(s.manager.GetIdentifyReconnectingClients());
    s.management.SetVariable("IDENTIFY_RECONNECTING_CLIENTS", "1");
    EXPECT_TRUE(s.manager.GetIdentifyReconnectingClients());

    s.management.SetVariable("ALLOWED_CLIENTS", "127.0.0.1,,10.0.0.*");
    // The list starts with an entry the server also sends. The result has it once, skips the empty
    // piece between the two commas and appends 10.0.0.*, so reading merges into the list instead
    // of replacing it.
    std::vector<std::wstring> patterns{L"127.0.0.1"};
    s.manager.GetClientAccessList(false, patterns);
    EXPECT_EQ(patterns, (std::vector<std::wstring>{L"127.0.0.1", L"10.0.0.*"}));
    s.management.SetVariable("BLOCKED_MANAGERS", "10.1.2.*");
    // Cleared because the getter adds to what is there.
    patterns.clear();
    s.manager.GetManagerAccessList(true, patterns);
    EXPECT_EQ(patterns, (std::vector<std::wstring>{L"10.1.2.*"}));

    // A failed read changes nothing.
    s.server.Script(QVTag::GetVariableRequest, [](FakeQuorvisServer& f, const Datagram& d) {
        // A leading "0" marks the read as failed, so the text after it must not be used.
        f.SendTo(d.from, {QVTag::VariableValue, "0", "ignored"});
    });
    s.manager.GetClientAccessList(true, patterns);
    EXPECT_EQ(patterns, (std::vector<std::wstring>{L"10.1.2.*"}));
    // The same failed answer makes a number getter return its unknown value.
    EXPECT_EQ(s.manager.GetPort(), -1);
}

TEST(ManagerClient, CloseAndWarnClients)
{
    ManagedServer s;
    // Two bare sockets play the clients that the management requests act on.
    TestSupport::RawUdpPeer a, b;
    for (TestSupport::RawUdpPeer* peer : {&a, &b})
    {
        peer->Send({QVTag::SessionStart, "7.1", "Marovant", "NOID", QVProtocol::kProtocolVersionText, "1", "NOID", "",
                    "", "0", QVProtocol::kProtocolVersionText},
                   s.server.Endpoint());
        // Waiting for each reply before the next peer starts fixes the order of the ids: a gets 1
        // and b gets 2.
        ASSERT_FALSE(peer->ReceiveStrings(kWaitMs).empty());
    }
    // An id selector names one client.
    EXPECT_FALSE(s.manager.WarnClients("Save now", {"2"}).IsError());
    TestSupport::Datagram got;
    ASSERT_TRUE(b.ReceiveTag(QVTag::Warning, got, kWaitMs));
    EXPECT_EQ(got.Args(), (Strings{"Save now"}));
    Datagram request;
    ASSERT_TRUE(s.server.WaitForMessage(QVTag::WarnClientsRequest, &request, kWaitMs));
    EXPECT_EQ(request.Args(), (Strings{"Save now", "2"}));

    // No selector names everyone; an empty message carries the standard warning.
    EXPECT_FALSE(s.manager.WarnClients("", {}).IsError());
    ASSERT_TRUE(a.ReceiveTag(QVTag::Warning, got, kWaitMs));
    EXPECT_EQ(got.Args(), (Strings{QVManagement::kDefaultWarning}));

    // A selector may also be an address with a port, which here names only a.
    EXPECT_FALSE(s.manager.CloseClients({"127.0.0.1:" + std::to_string(a.Port())}).IsError());
    ASSERT_TRUE(a.ReceiveTag(QVTag::ClosingNotice, got, kWaitMs));
    // Proving that nothing comes takes the full wait, so it is kept to 100 ms.
    EXPECT_FALSE(b.ReceiveTag(QVTag::ClosingNotice, got, 100));

    // The records of the answer are never taken for a later request's reply.
    s.management.SetVariable("TIMEOUT", "77");
    EXPECT_EQ(s.manager.GetTimeout(), 77);
}

TEST(ManagerClient, LogOperationsAndDownload)
{
    ManagedServer s;
    s.management.SetLogLines({"first", "second"});
    EXPECT_FALSE(s.manager.LogMark().IsError());
    EXPECT_FALSE(s.manager.LogComment("a comment").IsError());
    // A log mark writes two lines of 69 dashes, so the log grows from two lines to five with the
    // comment.
    const std::string rule(69, '-');
    EXPECT_EQ(s.management.LogLines(), (Strings{"first", "second", rule, rule, "a comment"}));

    const std::string path = HomePath("server.log");
    // Lines are counted from 1, so asking for 2 leaves out only "first".
    EXPECT_FALSE(s.manager.DownloadLog(std::wstring(path.begin(), path.end()), 2).IsError());
    // Byte for byte as the server sent it: no line end added.
    EXPECT_EQ(ReadFile(path), "second\n" + rule + "\n" + rule + "\na comment");
    Datagram d;
    ASSERT_TRUE(s.server.WaitForMessage(QVTag::SendLogRequest, &d, kWaitMs));
    EXPECT_EQ(d.Args(), (Strings{QVProtocol::kProtocolVersionText, "2"}));
    // The link is gone after a finished download, which leaves the next one free to open its own.
    EXPECT_FALSE(s.management.HasStreamLink());

    // An empty log makes an empty file, in place of the one there was.
    s.management.ForceLogPayload("");
    EXPECT_FALSE(s.manager.DownloadLog(std::wstring(path.begin(), path.end()), 1).IsError());
    EXPECT_TRUE(FileExists(path));
    EXPECT_EQ(ReadFile(path), "");

    EXPECT_FALSE(s.manager.ClearLog().IsError());
    EXPECT_EQ(s.management.LogLines().size(), 3u); // reopened, then the status
    EXPECT_EQ(s.management.LogLines()[1], rule);
}

TEST(ManagerClient, StartAndStopMoveTheServerState)
{
    ManagedServer s;
    EXPECT_FALSE(s.manager.StopServer().IsError());
    // Waiting for the stop to arrive makes sure that the status below is asked for after it.
    ASSERT_TRUE(s.server.WaitForMessage(QVTag::StopServerRequest, nullptr, kWaitMs));
    QVServerStatus status;
    EXPECT_FALSE(s.manager.GetStatus(status, kStatusSeconds).IsError());
    // A stopped server still answers status requests and reports that it is configuring.
    EXPECT_EQ(status.m_State, SERVER_CONFIGURING);
    EXPECT_FALSE(s.manager.StartServer().IsError());
    EXPECT_FALSE(s.manager.GetStatus(status, kStatusSeconds).IsError());
    EXPECT_EQ(status.m_State, SERVER_RUNNING);
    EXPECT_FALSE(s.manager.RestartServer().IsError());
    EXPECT_FALSE(s.manager.QuitServer().IsError());
    // The quit request was sent last, so once it is in, the restart before it can be counted.
    ASSERT_TRUE(s.server.WaitForMessage(QVTag::QuitServerRequest, nullptr, kWaitMs));
    EXPECT_EQ(s.server.CountReceived(QVTag::RestartServerRequest), 1u);
}

TEST(ManagerClient, RequestsFromTwoThreadsNeverSwapReplies)
{
    ManagedServer s;
    s.management.SetVariable("PORT", "1111");
    s.management.SetVariable("TIMEOUT", "222");
    constexpr int kRounds = 60;
    // Atomic because both threads add to it. Failures are counted and checked once at the end.
    std::atomic<int> wrong{0};
    std::thread other([&] {
        // The two variables hold different numbers, so a reply handed to the wrong thread shows up
        // as a wrong value.
        for (int i = 0; i < kRounds; ++i)
            if (s.manager.GetTimeout() != 222)
                ++wrong;
    });
    for (int i = 0; i < kRounds; ++i)
    {
        if (s.manager.GetPort() != 1111)
            ++wrong;
        // A status reply spans several datagrams, which gives the other thread's reply a chance to
        // fall in between.
        QVServerStatus status;
        if (s.manager.GetStatus(status, kStatusSeconds).IsError() || status.m_Valid != 1)
            ++wrong;
    }
    // The other thread must be finished before the count is final.
    other.join();
    EXPECT_EQ(wrong, 0);
}

TEST(ManagerClient, StaleRepliesAreDrainedBeforeARequest)
{
    ManagedServer s;
    s.management.SetVariable("PORT", "1234");
    // A late reply of an earlier request waits on the socket.
    ASSERT_TRUE(s.manager.Connect());
    // A ping is used to make the server send two replies that belong to other requests, one for
    // each of the checks below.
    s.server.Script(QVTag::Ping, [](FakeQuorvisServer& f, const Datagram& d) {
        f.SendTo(d.from, {QVTag::VariableValue, "1", "4321"});
        f.SendTo(d.from, {QVTag::Acknowledgement, "320"});
    });
    // Sent as a bare message because Ping would wait for an answer and read from the socket
    // itself.
    s.manager.SendMessage(QVTag::Ping, {});
    // This wait is in seconds, so 3000 ms becomes 3. Without it, the request could go out before
    // the stale reply is there to be dropped.
    ASSERT_TRUE(s.manager.HasPendingMessage(kWaitMs / 1000));
    // 4321 here would mean that the stale value had been taken.
    EXPECT_EQ(s.manager.GetPort(), 1234);
    // The stale 320, taken as the acknowledgement, would make this fail.
    EXPECT_TRUE(s.manager.SetPort(99));
}

TEST(ManagerClient, FormatTimeSpan)
{
    // Below one day the form is hours, minutes and seconds, up to 86399. From one day on it is
    // days and whole hours: 90006 is 86400 + 3606, so 1 day and 1 h, with the rest dropped. 907200
    // is 10 days and 43200 s, or 12 h. INT32_MIN is the edge case, because its positive value does
    // not fit in 32 bits: 2147483648 s is 24855 days and 11648 s, or 3 h.
    const std::vector<std::pair<int, std::wstring>> cases = {
        {0, L"0:00:00"},           {66, L"0:01:06"},
        {3666, L"1:01:06"},        {-3666, L"-1:01:06"},
        {-10, L"-0:00:10"},        {90006, L"1 days 1 h"},
        {907200, L"10 days 12 h"}, {-90006, L"-1 days 1 h"},
        {86399, L"23:59:59"},      {INT32_MIN, L"-24855 days 3 h"}};
    for (const auto& c : cases)
        EXPECT_EQ(FormatTimeSpan(c.first), Kel::String(c.second)) << c.first;
}

// A status reply that lost records on the way is an error; its header and the records
// that came stand.
TEST(ManagerClient, AStatusReplyShortOfItsCountIsAnError)
{
    ManagedServer s;
    s.server.Script(QVTag::StatusRequest, [](TestSupport::FakeQuorvisServer& server, const TestSupport::Datagram& d) {
        // The header announces 3 clients, but only the records 1 and 2 follow before the closing
        // acknowledgement, on each attempt.
        server.SendTo(d.from,
                      {QVTag::StatusHeader, "5", "0", "3", "", "version", QVProtocol::kProtocolVersionText, "2"});
        for (const char* id : {"1", "2"})
            server.SendTo(d.from, {QVTag::StatusClientRecord, id, "NOID", "127.0.0.9(9)", "1", "2", "3", "NOID", "0",
                                   "NOID", "NOID"});
        server.SendTo(d.from, {QVTag::Acknowledgement});
    });
    QVServerStatus status;
    const Error result = s.manager.GetStatus(status, kStatusSeconds);
    EXPECT_EQ(result.GetCode(), PROTOCOL_NO_REPLY);
    EXPECT_EQ(PreferenceText::ToUtf8(result.GetDetail()), "Client records were lost on the way in each of 3 replies");
    // Valid means only that a header was read, so a caller has to check the returned error to know
    // whether the list is complete.
    EXPECT_EQ(status.m_Valid, 1);
    EXPECT_EQ(status.m_ClientCount, 3);
    EXPECT_EQ(status.m_Uptime, 5);
    // Three replies with two records each still leave two: every attempt starts the list afresh.
    EXPECT_EQ(status.m_Clients.size(), 2u);
    // A reply short of its own count is asked for again, a bounded number of times.
    EXPECT_EQ(s.server.CountReceived(QVTag::StatusRequest), static_cast<size_t>(QuorvisManagerClient::kStatusAttempts));
}

// A reply that lost records is asked for again; the complete one is taken.
TEST(ManagerClient, AShortStatusReplyIsAskedForAgain)
{
    ManagedServer s;
    // Captured by reference, so the script can tell the first request from the later ones.
    int requests = 0;
    s.server.Script(QVTag::StatusRequest, [&requests](FakeQuorvisServer& server, const Datagram& d) {
        ++requests;
        server.SendTo(d.from,
                      {QVTag::StatusHeader, "5", "0", "3", "", "version", QVProtocol::kProtocolVersionText, "2"});
        // The first reply loses its second record on the way.
        for (const char* id : {"1", "2", "3"})
            if (requests > 1 || std::string(id) != "2")
                server.SendTo(d.from, {QVTag::StatusClientRecord, id, "NOID", "127.0.0.9(9)", "1", "2", "3", "NOID",
                                       "0", "NOID", "NOID"});
        server.SendTo(d.from, {QVTag::Acknowledgement});
    });
    QVServerStatus status;
    const Error result = s.manager.GetStatus(status, kStatusSeconds);
    EXPECT_FALSE(result.IsError()) << PreferenceText::ToUtf8(result.GetDetail());
    EXPECT_EQ(status.m_Valid, 1);
    // The first reply brought records 1 and 3 and the second all three. A count of 3, not 5, shows
    // that the first attempt's records were discarded.
    ASSERT_EQ(status.m_Clients.size(), 3u);
    EXPECT_EQ(status.m_Clients[1].m_Id, 2);
    // The asking stops at the first complete reply.
    EXPECT_EQ(s.server.CountReceived(QVTag::StatusRequest), 2u);
}
