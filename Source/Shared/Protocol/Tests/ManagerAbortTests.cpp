// Abort from another thread ends a running request, and every later one, with
// the cancelled error instead of the request's own wait.
#include "ManagerTestSupport.h"

#include "Protocol/QVMessageTags.h"
#include "Protocol/QVServerStatus.h"
#include "Protocol/QuorvisManager.h"
#include "Utils/PreferenceText.h"
#include "Utils/ProtocolErrorCodes.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>

using namespace ManagerTests;

namespace {

void ExpectCancelled(const Error& e)
{
    EXPECT_EQ(e.GetCategory(), kProtocolErrorCategory);
    EXPECT_EQ(e.GetCode(), PROTOCOL_NOT_SENT);
    EXPECT_EQ(PreferenceText::ToUtf8(e.GetDetail()), "The request was cancelled");
}

} // namespace

TEST(ManagerAbort, ARunningRequestEndsWithTheCancelledError)
{
    struct Case
    {
        const char* what;
        // The request the server leaves unanswered, and the tag that shows it is waiting.
        const char* silenced;
        const char* seen;
        std::function<Error(QuorvisManagerClient&)> request;
    };
    const std::string path = HomePath("aborted.log");
    const Case cases[] = {
        {"get variable", QVTag::GetVariableRequest, QVTag::GetVariableRequest,
         [](QuorvisManagerClient& m) {
             std::string value;
             return m.GetVariable("PORT", value);
         }},
        {"set variable", QVTag::SetVariableRequest, QVTag::SetVariableRequest,
         [](QuorvisManagerClient& m) { return m.SetVariable("TIMEOUT", "60"); }},
        {"log mark", QVTag::LogMarkRequest, QVTag::LogMarkRequest, [](QuorvisManagerClient& m) { return m.LogMark(); }},
        {"close clients", QVTag::CloseClientsRequest, QVTag::CloseClientsRequest,
         [](QuorvisManagerClient& m) { return m.CloseClients({}); }},
        {"status", QVTag::StatusRequest, QVTag::StatusRequest,
         [](QuorvisManagerClient& m) {
             QVServerStatus status;
             return m.GetStatus(status, QVManagement::kReplySeconds);
         }},
        // The link is open and the frame never comes: the wait is on the stream.
        {"log download", QVTag::SendLogRequest, QVTag::SendLogRequest,
         [&](QuorvisManagerClient& m) { return m.DownloadLog(std::wstring(path.begin(), path.end()), 1); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ManagedServer s;
        s.server.Silence(c.silenced);
        Error result;
        std::thread running([&] { result = c.request(s.manager); });
        ASSERT_TRUE(s.server.WaitForMessage(c.seen, nullptr, kWaitMs));
        s.manager.Abort();
        running.join();
        ExpectCancelled(result);
        // A request after the abort is not sent at all: a datagram sent after them
        // arrives with none of theirs before it.
        ExpectCancelled(c.request(s.manager));
        ExpectCancelled(s.manager.StartServer());
        TestSupport::RawUdpPeer marker;
        ASSERT_TRUE(marker.Send({QVTag::Ping}, s.server.Endpoint()));
        ASSERT_TRUE(s.server.WaitForMessage(QVTag::Ping, nullptr, kWaitMs));
        EXPECT_EQ(s.server.CountReceived(c.seen), 1u);
        EXPECT_EQ(s.server.CountReceived(QVTag::StartServerRequest), 0u);
    }
    EXPECT_FALSE(FileExists(path));
}

TEST(ManagerAbort, TheManagersAbortReachesTheClientsOfLaterConnects)
{
    TestSupport::FakeQuorvisServer server;
    TestSupport::FakeManagement management(server);
    QuorvisManager manager;
    ASSERT_TRUE(manager.Connect(QVServerAddress(server.AddressText())));
    EXPECT_FALSE(manager.GetClient()->LogMark().IsError());
    manager.Abort();
    ExpectCancelled(manager.GetClient()->LogMark());
    ASSERT_TRUE(manager.Connect(QVServerAddress(server.AddressText())));
    ExpectCancelled(manager.GetClient()->LogMark());
    EXPECT_EQ(server.CountReceived(QVTag::LogMarkRequest), 1u);
}
