#include "ManagerTestSupport.h"

#include "Protocol/QVMessageTags.h"
#include "TestSupport/WaitUntil.h"
#include "Utils/ProtocolErrorCodes.h"

#include <gtest/gtest.h>

using namespace ManagerTests;

// Each request here waits out its whole reply time.
TEST(ManagerClientSlow, UnansweredRequests)
{
    ManagedServer s;
    for (const char* tag : {QVTag::SetVariableRequest, QVTag::GetVariableRequest, QVTag::LogCommentRequest,
                            QVTag::CloseClientsRequest, QVTag::OpenStreamLinkRequest})
        s.server.Silence(tag);
    EXPECT_EQ(s.manager.SetVariable("PORT", "1").GetCode(), PROTOCOL_NO_REPLY);
    std::string value = "kept";
    EXPECT_EQ(s.manager.GetVariable("PORT", value).GetCode(), PROTOCOL_NO_REPLY);
    EXPECT_EQ(value, "kept");
    EXPECT_EQ(s.manager.LogComment("x").GetCode(), PROTOCOL_NOT_SENT);
    EXPECT_EQ(s.manager.CloseClients({}).GetCode(), PROTOCOL_NOT_SENT);
    const std::string path = HomePath("never.log");
    EXPECT_EQ(s.manager.DownloadLog(std::wstring(path.begin(), path.end()), 1).GetCode(), PROTOCOL_NOT_SENT);
    EXPECT_FALSE(FileExists(path));
    // The client stays usable.
    s.server.Script(QVTag::SetVariableRequest, [](TestSupport::FakeQuorvisServer& f, const TestSupport::Datagram& d) {
        f.SendTo(d.from, {QVTag::Acknowledgement, "0"});
    });
    EXPECT_TRUE(s.manager.SetVerbosity(2));
}

TEST(ManagerClientSlow, LogLinkThatSendsNothing)
{
    // The fake server takes datagrams on a thread of its own.
    const int kCloseArrivesMs = 5000;
    ManagedServer s;
    s.management.SetLogLines({"only"});
    const std::string path = HomePath("none.log");
    // Asking past the last line: the server sends nothing and keeps the link, which the
    // manager then tells it to drop, so that the next download gets a link of its own.
    EXPECT_EQ(s.manager.DownloadLog(std::wstring(path.begin(), path.end()), 5).GetCode(), PROTOCOL_NOT_SENT);
    EXPECT_FALSE(FileExists(path));
    EXPECT_TRUE(TestSupport::WaitUntil([&] { return s.server.CountReceived(QVTag::CloseStreamLinkRequest) == 1; },
                                       kCloseArrivesMs));
    EXPECT_FALSE(s.manager.DownloadLog(std::wstring(path.begin(), path.end()), 1).IsError());
    EXPECT_TRUE(FileExists(path));
    EXPECT_EQ(s.server.CountReceived(QVTag::CloseStreamLinkRequest), 1u);
}
