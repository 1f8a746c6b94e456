/*
 * Runs the TCP classes against each other and against plain POSIX peers on the loopback address.
 * The tests follow a connection from bind and listen through connect and accept to the transfer of
 * bytes, then cover refusal, a peer that has gone, and a port bound again. Client and server share
 * one thread, which works because the system completes a connection into the listen queue before
 * accept is called. The lower class reports failures by exception, while the byte calls of the
 * simple one return -1.
 */
#include "NetworkTestHelpers.h"

#include "Utils/Network/KNException.h"
#include "Utils/Network/KNTCPSocket.h"
#include "Utils/Network/SimpleTCPSocket.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace NetworkTest;

namespace {
const int kConnectSeconds = 10;
const int kArrivalWaitSeconds = 10;

// If fcntl fails it returns -1, which has every bit set, so a bad descriptor counts as not
// blocking.
bool IsBlocking(const KNSocket& socket)
{
    return (::fcntl(socket.GetDescriptor(), F_GETFL, 0) & O_NONBLOCK) == 0;
}

TEST(KNTCPSocket, ListenAcceptConnect)
{
    // Port 0 lets the system choose, so the real number must be read back with LocalPort after the
    // bind.
    const KNIPAddr bindTo = Loopback(0);
    KNTCPSocket server(&bindTo);
    server.Listen(1);
    const uint16_t port = LocalPort(server);

    KNTCPSocket client;
    client.Connect(Loopback(port), kConnectSeconds);
    // A connect with a time limit must leave the socket in blocking mode, or later receives would
    // return at once.
    EXPECT_TRUE(IsBlocking(client));

    KNIPAddr peer;
    ASSERT_TRUE(server.Accept(peer));
    EXPECT_EQ(Loopback(LocalPort(client)), peer); // the peer's real address and port
    // The object is the connection now: bytes flow, and it accepts no more.
    EXPECT_EQ(3, client.Send(KNPacket("abc", 3), nullptr));
    KNPacket packet;
    EXPECT_EQ(3, server.Receive(packet, nullptr));
    EXPECT_EQ(0, std::memcmp("abc", packet.GetData(), 3));
    KNIPAddr again;
    EXPECT_FALSE(server.Accept(again));
}

TEST(KNTCPSocket, ARefusedConnectionIsAFailure)
{
    uint16_t port = 0;
    // Listening first and then closing yields a port number on which a connection is refused.
    const int listener = RawListen(port);
    ::close(listener); // nobody listens on the port now

    KNTCPSocket client;
    try
    {
        client.Connect(Loopback(port), kConnectSeconds);
        FAIL() << "connect succeeded";
    }
    catch (const KNException& e)
    {
        EXPECT_EQ(ECONNREFUSED, e.GetErrorNumber());
        EXPECT_NE(nullptr, std::strstr(e.GetText(), " : connect (error "));
    }
    EXPECT_TRUE(IsBlocking(client));
}

TEST(KNTCPSocket, ReceiveAfterThePeerClosedRaises)
{
    uint16_t port = 0;
    const int listener = RawListen(port);
    KNTCPSocket client;
    client.Connect(Loopback(port), kConnectSeconds);
    ::close(RawAccept(listener));
    ::close(listener);

    // Length 0 means the strlen, so the packet starts with 5 bytes and the final check proves that
    // the failed receive emptied it.
    KNPacket packet("stale", 0);
    try
    {
        client.Receive(packet, nullptr);
        FAIL() << "receive succeeded";
    }
    catch (const KNException& e)
    {
        EXPECT_NE(nullptr, std::strstr(e.GetText(), " : recv (error "));
    }
    EXPECT_EQ(0u, packet.GetLength());
}

TEST(KNTCPSocket, SendingToAVanishedPeerRaisesWithoutEndingTheProcess)
{
    uint16_t port = 0;
    const int listener = RawListen(port);
    KNTCPSocket client;
    client.Connect(Loopback(port), kConnectSeconds);
    ::close(RawAccept(listener));
    ::close(listener);

    // The first send may still be taken; the peer's reset makes a later one fail.
    const std::vector<unsigned char> bytes(1000, 'z');
    bool raised = false;
    // The bound keeps the test finite. A SIGPIPE from a send would kill the whole test program, so
    // reaching the check at the end also shows that none was delivered.
    for (int attempt = 0; attempt < 1000 && !raised; ++attempt)
    {
        try
        {
            client.Send(KNPacket(bytes.data(), bytes.size()), nullptr);
        }
        catch (const KNException& e)
        {
            raised = true;
            EXPECT_NE(nullptr, std::strstr(e.GetText(), "KNIPSocket::Send().send"));
        }
    }
    EXPECT_TRUE(raised);
}

TEST(KNTCPSocket, APortHeldByAClosingConnectionCanBeBoundAgain)
{
    const KNIPAddr bindTo = Loopback(0);
    uint16_t port = 0;
    {
        KNTCPSocket server(&bindTo);
        server.Listen(1);
        port = LocalPort(server);
        const int client = RawConnect(port);
        KNIPAddr peer;
        ASSERT_TRUE(server.Accept(peer));
        server.Close(); // the side that closes first keeps the port in TIME_WAIT
        ::close(client);
    }
    // Binding a port in TIME_WAIT normally fails with EADDRINUSE unless the socket allows address
    // reuse.
    const KNIPAddr samePort = Loopback(port);
    EXPECT_NO_THROW({
        KNTCPSocket again(&samePort);
        again.Listen(1);
    });
}

TEST(SimpleTCPSocket, PlainBytesAndReopening)
{
    SimpleTCPSocket server(FreePort(SOCK_STREAM));
    EXPECT_TRUE(server.IsBound());
    server.Listen(1);
    SimpleTCPSocket client;
    client.Connect(Loopback(server.GetAddress().GetPort()), kConnectSeconds);
    KNIPAddr peer;
    ASSERT_TRUE(server.Accept(peer));

    EXPECT_EQ(0, client.SendBytes(std::string(), nullptr));
    EXPECT_EQ(4096, client.SendBytes(std::vector<unsigned char>(5000, 'q'), nullptr)); // cut to one piece
    std::vector<unsigned char> all;
    // TCP keeps no message borders, so the 4096 bytes may come in several pieces. A timeout (0) or
    // a failure (-1) ends the test instead of looping on.
    while (all.size() < 4096)
    {
        std::vector<unsigned char> bytes;
        ASSERT_GT(server.ReceiveBytes(bytes, nullptr, kArrivalWaitSeconds), 0);
        all.insert(all.end(), bytes.begin(), bytes.end());
    }
    EXPECT_EQ(std::vector<unsigned char>(4096, 'q'), all);
    // The other 904 of the 5000 bytes were never sent, so nothing may be left to read.
    EXPECT_FALSE(server.WaitForData(0));

    client.Close();
    EXPECT_FALSE(client.IsOpen());
    EXPECT_EQ(-1, client.SendBytes(std::string("x"), nullptr)); // failures are -1
    // The same object can be used again after Close, since Create gives it a new descriptor.
    client.Create();
    EXPECT_TRUE(client.IsOpen());
}
} // namespace
