#include "NetworkTestHelpers.h"

#include "Utils/Network/SimpleUDPSocket.h"

#include <gtest/gtest.h>
#include <memory>
#include <vector>

using namespace NetworkTest;

namespace {
TEST(SimpleUDPSocketSlow, ReceiveTimesOutWithZero)
{
    SimpleUDPSocket receiver(FreePort(SOCK_DGRAM));
    std::vector<unsigned char> bytes = {7};
    EXPECT_EQ(0, receiver.ReceiveBytes(bytes, nullptr, 1));
    EXPECT_TRUE(bytes.empty());
    EXPECT_FALSE(receiver.WaitForData(1));
}
} // namespace

#include "Utils/Network/KNException.h"
#include "Utils/Network/KNTCPSocket.h"
#include "Utils/Network/SimpleTCPSocket.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <thread>

namespace {
TEST(KNTCPSocketSlow, ConnectTimesOutOnAFullBacklog)
{
    // A listener that never accepts, with the smallest backlog: once its queue is
    // full the system drops further connection attempts, which then time out.
    uint16_t port = 0;
    const int listener = RawListen(port, 0);
    std::vector<std::unique_ptr<KNTCPSocket>> clients;
    bool timedOut = false;
    for (int attempt = 0; attempt < 8 && !timedOut; ++attempt)
    {
        clients.push_back(std::make_unique<KNTCPSocket>());
        try
        {
            clients.back()->Connect(Loopback(port), 1);
        }
        catch (const KNException& e)
        {
            timedOut = true;
            EXPECT_EQ(ETIMEDOUT, e.GetErrorNumber());
            EXPECT_NE(nullptr, std::strstr(e.GetText(), " : connect (error "));
            EXPECT_EQ(0, ::fcntl(clients.back()->GetDescriptor(), F_GETFL, 0) & O_NONBLOCK);
        }
    }
    EXPECT_TRUE(timedOut);
    ::close(listener);
}

TEST(FramedTransferSlow, ASilentPeerTimesOut)
{
    Link link;
    std::vector<unsigned char> received;
    EXPECT_EQ(-1, link.socket.ReceiveFramedMessage(received, 1));

    // A frame cut short by silence is abandoned too.
    const unsigned char start[10] = {'M', 'U', 'L', 'T', 0, 0, 0, 5, 'a', 'b'};
    RawSendAll(link.peer, start, sizeof(start));
    EXPECT_EQ(-1, link.socket.ReceiveFramedMessage(received, 1));
    EXPECT_TRUE(received.empty());
}

TEST(FramedTransferSlow, AWholeFrameLimitEndsAPeerThatTricklesOrDoesNotRead)
{
    Link link;
    const int peer = link.peer;
    const FrameTimeLimit oneSecond = {1, 0};

    // A whole frame a byte at a time, every 50 ms: each read comes in time, the
    // frame (48 bytes) does not.
    std::thread trickle([peer] {
        const std::vector<unsigned char> frame = Frame(std::vector<unsigned char>(20, 'p'));
        for (const unsigned char byte : frame)
        {
            RawSendAll(peer, &byte, 1);
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    });
    std::vector<unsigned char> received;
    EXPECT_EQ(-1, link.socket.ReceiveFramedMessage(received, oneSecond));
    trickle.join();

    // A peer that never reads: the send gives up instead of blocking for good.
    const std::vector<unsigned char> payload(32 * 1024 * 1024, 'y');
    EXPECT_EQ(-1, link.socket.SendFramedMessage(payload, oneSecond));
}
} // namespace
