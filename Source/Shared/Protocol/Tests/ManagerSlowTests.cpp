#include "ManagerTestSupport.h"

#include "Protocol/QVMessageTags.h"
#include "TestSupport/WaitUntil.h"
#include "Utils/PreferenceText.h"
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
    // Each is told as no answer, never as a refusal, and says whom it waited for and
    // how long; one that changes something says the server may still carry it out.
    const std::string noAnswer = "No answer from " + s.server.AddressText() + " within 5 s";
    const std::string mayStillBeDone = noAnswer + "; the server may still carry it out";
    auto expect = [&](const Error& e, int32_t code, const std::string& detail) {
        EXPECT_EQ(e.GetCode(), code);
        EXPECT_TRUE(e.IsNoAnswer());
        EXPECT_EQ(PreferenceText::ToUtf8(e.GetDetail()), detail);
    };
    expect(s.manager.SetVariable("PORT", "1"), PROTOCOL_NO_REPLY, mayStillBeDone);
    std::string value = "kept";
    expect(s.manager.GetVariable("PORT", value), PROTOCOL_NO_REPLY, noAnswer);
    EXPECT_EQ(value, "kept");
    expect(s.manager.LogComment("x"), PROTOCOL_NOT_SENT, mayStillBeDone);
    expect(s.manager.CloseClients({}), PROTOCOL_NOT_SENT, mayStillBeDone);
    const std::string path = HomePath("never.log");
    expect(s.manager.DownloadLog(std::wstring(path.begin(), path.end()), 1), PROTOCOL_NOT_SENT, noAnswer);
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
