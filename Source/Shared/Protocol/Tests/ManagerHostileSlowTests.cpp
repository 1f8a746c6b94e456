// The management client against a server that misbehaves in time: each request
// ends within its own deadline, and never takes another request's reply.
#include "Protocol/QVMessageTags.h"
#include "Protocol/QVServerStatus.h"
#include "Protocol/QuorvisManagerClient.h"
#include "TestSupport/HostileServer.h"
#include "TestSupport/WaitUntil.h"
#include "Utils/PreferenceText.h"
#include "Utils/ProtocolErrorCodes.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

using TestSupport::HostileServer;

namespace {

// Just past the requests' own wait.
constexpr int kLateMs = QVManagement::kReplySeconds * 1000 + 300;

std::string Detail(const Error& e)
{
    return PreferenceText::ToUtf8(e.GetDetail());
}

} // namespace

// Every reply comes just after its request gave up: the next request must not take it.
TEST(ManagerHostileSlow, ALateReplyIsNeverTakenForTheNextRequests)
{
    HostileServer server;
    QuorvisManagerClient manager{QVServerAddress(server.AddressText())};
    server.Management().SetVariable("TIMEOUT", "300");
    server.Management().SetVariable("PORT", "4321");
    server.LateReplies(kLateMs);
    const std::string noAnswer = "No answer from " + server.AddressText() + " within 5 s";
    std::string value = "kept";
    Error read = manager.GetVariable("TIMEOUT", value);
    EXPECT_EQ(read.GetCode(), PROTOCOL_NO_REPLY);
    EXPECT_EQ(Detail(read), noAnswer);
    // The first request's reply arrives while this one waits.
    read = manager.GetVariable("PORT", value);
    EXPECT_EQ(read.GetCode(), PROTOCOL_NO_REPLY);
    EXPECT_EQ(Detail(read), noAnswer);
    EXPECT_EQ(value, "kept");
}

TEST(ManagerHostileSlow, EndlessAndTricklingRepliesEndWithinTheirDeadlines)
{
    HostileServer server;
    QuorvisManagerClient manager{QVServerAddress(server.AddressText())};
    server.EndlessCloseRecords();
    server.TrickleLogFrame(4000);
    const Error closed = manager.CloseClients({});
    EXPECT_EQ(closed.GetCode(), PROTOCOL_NOT_SENT);
    EXPECT_TRUE(closed.IsNoAnswer());
    EXPECT_EQ(Detail(closed),
              "No answer from " + server.AddressText() + " within 5 s; the server may still carry it out");

    // Slowness is told as such, with how far the log came.
    const std::string path = std::string(std::getenv("HOME")) + "/trickled.log";
    const Error downloaded = manager.DownloadLog(std::wstring(path.begin(), path.end()), 1);
    EXPECT_EQ(downloaded.GetCode(), PROTOCOL_NOT_SENT);
    EXPECT_FALSE(downloaded.IsNoAnswer());
    EXPECT_EQ(Detail(downloaded).rfind("The server's log did not come whole within 5 s and 1 s a MiB after ", 0), 0u)
        << Detail(downloaded);
    EXPECT_NE(Detail(downloaded).find(" of 92 bytes"), std::string::npos) << Detail(downloaded);
    EXPECT_FALSE(std::ifstream(path).good());
}

// Records that never end: read up to the header's count (the counted ones stand, and
// what followed is said), or without a header up to what a server holds, and no further.
TEST(ManagerHostileSlow, EndlessRecordsStopAtTheCountOrTheServersLimit)
{
    // The hostile server here is as slow as this build: the wait scales with it, so the
    // limit, not the deadline, ends the flood.
    const int wait = TestSupport::ScaledForBuild(QVManagement::kReplySeconds * 1000) / 1000;
    {
        HostileServer server;
        QuorvisManagerClient manager{QVServerAddress(server.AddressText())};
        server.StatusCount(std::to_string(QVProtocol::kMaxClients));
        server.EndlessStatusRecords();
        QVServerStatus status;
        const Error read = manager.GetStatus(status, wait);
        EXPECT_EQ(read.GetCode(), PROTOCOL_NO_REPLY);
        EXPECT_EQ(Detail(read), "The server sent more client records than the 100000 its header counts; the "
                                "counted ones are listed");
        EXPECT_EQ(status.m_Valid, 1);
        EXPECT_EQ(status.m_Clients.size(), static_cast<size_t>(QVProtocol::kMaxClients));
    }
    HostileServer server;
    QuorvisManagerClient manager{QVServerAddress(server.AddressText())};
    server.OmitStatusHeader();
    server.EndlessStatusRecords();
    QVServerStatus status;
    const Error read = manager.GetStatus(status, wait);
    EXPECT_EQ(read.GetCode(), PROTOCOL_NO_REPLY);
    EXPECT_EQ(Detail(read), "The server sent more than 100000 client records, more than a server holds");
    EXPECT_EQ(status.m_Valid, 0);
}
