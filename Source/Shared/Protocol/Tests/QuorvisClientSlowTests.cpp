// Waits that run out take real seconds.
#include "ClientTestSupport.h"

#include "Protocol/QVMessageTags.h"
#include "Utils/ProtocolErrorCodes.h"

#include <gtest/gtest.h>

using namespace ClientTests;
using TestSupport::FakeQuorvisServer;

TEST(QuorvisClientSlow, PingAgainstSilenceTriesThreeTimes)
{
    FakeQuorvisServer server;
    // A silenced tag is still counted on receipt, which is how the attempts can be told below.
    server.Silence(QVTag::Ping);
    RecordingCallback callback;
    QuorvisClient client(&callback, AddressOf(server), "7.1", "", QVProtocol::kProtocolVersion);
    Error e = client.Ping();
    EXPECT_EQ(e.GetCategory(), kProtocolErrorCategory);
    EXPECT_EQ(e.GetCode(), PROTOCOL_NO_EXPECTED_REPLY);
    EXPECT_EQ(server.CountReceived(QVTag::Ping), 3u);
}

TEST(QuorvisClientSlow, RequestsWithoutAReplyFail)
{
    FakeQuorvisServer server;
    Session s(server);
    ASSERT_TRUE(s.Start());
    // The request must carry the digest the server holds. The grant comes back as a message, so
    // the client is a teacher only once that has been processed.
    server.SetPasswordDigest("0123456789abcdef0123456789abcdef");
    s.client.RequestTeacherPrivilege("0123456789abcdef0123456789abcdef");
    ASSERT_TRUE(s.client.ProcessNextMessage(kProcessSeconds));
    ASSERT_TRUE(s.client.IsTeacher());
    // Silenced only now, because the role must be held before its release can go unanswered.
    for (const char* tag : {QVTag::ListClients, QVTag::StudentRequest, QVTag::ReleaseTeacherRole})
        server.Silence(tag);
    std::vector<QVClassroomClient> list;
    // This code covers a request that went out but got no reply, not just one that never left.
    EXPECT_EQ(s.client.GetClientList(true, false, list).GetCode(), PROTOCOL_NOT_SENT);
    EXPECT_EQ(s.client.FreezeClient(1, Kel::String()).GetCode(), PROTOCOL_NOT_SENT);
    // Without a reply the role is kept and no error reported.
    EXPECT_FALSE(s.client.ReleaseTeacherPrivilege().IsError());
    EXPECT_TRUE(s.client.IsTeacher());
}
