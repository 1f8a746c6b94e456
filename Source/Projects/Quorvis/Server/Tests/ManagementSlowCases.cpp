// Management waits that must run out: the stream link nobody connects to, and
// the command line with no server to talk to.
#include "Projects/Quorvis/Server/Tests/ProgramTestFixture.h"
#include "TestSupport/StrictManager.h"
#include "Utils/ProtocolErrorCodes.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <memory>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The server's bound on the stream link's wait, and room for a loaded machine.
const int kStreamLinkBoundMs = 30000;
const int kAfterBoundMs = 15000;

TEST(ManagementSlowTest, StreamLinkNobodyConnectsToIsClosedAfterTheBoundAndTheServerAnswersAgain)
{
    QuorvisServerRunner server(QUORVIS_BINARY);
    ASSERT_TRUE(server.Start()) << server.Stdout() << server.Stderr();
    RawUdpPeer manager;
    ASSERT_TRUE(manager.Send({QVTag::OpenStreamLinkRequest}, server.Endpoint()));
    Datagram ack;
    ASSERT_TRUE(manager.ReceiveTag(QVTag::Acknowledgement, ack, kReplyWaitMs));

    // While the server waits for the connection it still answers PING at once.
    ASSERT_TRUE(manager.Send({QVTag::Ping}, server.Endpoint()));
    Datagram ping;
    ASSERT_TRUE(manager.ReceiveTag(QVTag::Ping, ping, kReplyWaitMs));
    EXPECT_TRUE(QuorvisServerRunner::WaitForLogLine("Closed the stream link: no connection within 30 s",
                                                    kStreamLinkBoundMs + kAfterBoundMs));

    // The link was closed: a new open request is acknowledged again, and the
    // manager's connection ends that wait at once.
    ASSERT_TRUE(manager.Send({QVTag::OpenStreamLinkRequest}, server.Endpoint()));
    EXPECT_TRUE(manager.ReceiveTag(QVTag::Acknowledgement, ack, kReplyWaitMs));
    const int link = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_port = htons(server.Port());
    ::inet_pton(AF_INET, "127.0.0.1", &address.sin_addr);
    EXPECT_EQ(::connect(link, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ASSERT_TRUE(manager.Send({QVTag::Ping}, server.Endpoint()));
    EXPECT_TRUE(manager.ReceiveTag(QVTag::Ping, ping, kReplyWaitMs));
    ::close(link);
    EXPECT_EQ(server.Stop(), 0);
}

// A manager that connected its link and asks for nothing holds it no longer than a
// link is awaited; then the next manager's download goes through.
TEST(ManagementSlowTest, AConnectedLinkWithoutARequestIsClosedAfterTheBound)
{
    QuorvisServerRunner server(QUORVIS_BINARY);
    ASSERT_TRUE(server.Start()) << server.Stdout() << server.Stderr();
    RawUdpPeer manager;
    Datagram ack;
    ASSERT_TRUE(manager.Send({QVTag::OpenStreamLinkRequest}, server.Endpoint()));
    ASSERT_TRUE(manager.ReceiveTag(QVTag::Acknowledgement, ack, kReplyWaitMs));
    std::unique_ptr<RawTcpStream> link = RawTcpStream::Connect("127.0.0.1", server.Port());
    ASSERT_TRUE(link);
    EXPECT_TRUE(QuorvisServerRunner::WaitForLogLine("Closed the stream link: no send-log request within 30 s",
                                                    kStreamLinkBoundMs + kAfterBoundMs));
    EXPECT_TRUE(link->WaitForClose(kReplyWaitMs));
    TestSupport::StrictManager next(server.Endpoint());
    std::string log;
    EXPECT_EQ(next.DownloadLog(1, log), 0);
    EXPECT_EQ(server.Stop(), 0);
}

// A manager whose send-log request is lost gives up on the frame and closes its
// link, as every manager does (none sends the close request): the link ends with
// it, and the next downloads, its own and another manager's, get the log.
TEST(ManagementSlowTest, ALostSendLogRequestBlocksNoLaterDownload)
{
    QuorvisServerRunner server(QUORVIS_BINARY);
    ASSERT_TRUE(server.Start()) << server.Stdout() << server.Stderr();
    TestSupport::StrictManager lost(server.Endpoint()), other(server.Endpoint());
    std::string log;
    lost.LoseNextSendLogRequest();
    EXPECT_EQ(lost.DownloadLog(1, log), PROTOCOL_NOT_SENT);
    for (TestSupport::StrictManager* manager : {&lost, &other})
    {
        log.clear();
        EXPECT_EQ(manager->DownloadLog(1, log), 0);
        EXPECT_EQ(log.rfind("Marovant Quorvis", 0), 0u);
    }
    EXPECT_TRUE(
        QuorvisServerRunner::WaitForLogLine("Closed the stream link: the manager closed its connection", kReplyWaitMs));
    EXPECT_EQ(server.Stop(), 0);
}

TEST(ManagementSlowTest, CommandLineWithoutAServerPrintsItsFailureAndExitsWithOne)
{
    const std::string nobody = "127.0.0.1:" + std::to_string(TestSupport::FreeUdpPort());
    struct Case
    {
        Strings arguments;
        std::string out;
        int exitCode;
    };
    const Case cases[] = {
        {{"-query", nobody}, "Can't connect to Quorvis \n", 1},
        {{"-kick", "all", nobody}, "Can't connect to Quorvis \n", 1},
        {{"-getvar", "TIMEOUT", nobody}, "Error getting variable", 1},
        {{"-setvar", "TIMEOUT", "60", nobody}, "Error setting variable", 1},
        {{"-dumplog", "unused.log", nobody}, "Unable to obtain log file\n", 1},
        // Fire-and-forget requests: the datagram went out, which is all they promise.
        {{"-stop", nobody}, "", 0},
    };
    for (const Case& c : cases)
    {
        const ProgramRun run = RunProgram(QUORVIS_BINARY, c.arguments);
        EXPECT_EQ(run.out, c.out) << c.arguments[0];
        EXPECT_EQ(run.exitCode, c.exitCode) << c.arguments[0];
    }
}

} // namespace
