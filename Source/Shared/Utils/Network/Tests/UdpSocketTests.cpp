/*
 * Checks packets, datagram sockets and the readiness wait over several sockets, all on the local
 * machine. Receivers take a port that was just found free, and senders reach them through the
 * loopback address. A recurring theme is how outcomes are told apart: a byte count for success, 0
 * for nothing waiting, -1 for a failure, and an exception from the lower-level calls. Waits for
 * data that must arrive are bounded by a limit in seconds, while a wait of 0 only looks at what is
 * already there.
 */
#include "NetworkTestHelpers.h"

#include "Utils/Network/KNException.h"
#include "Utils/Network/KNPacket.h"
#include "Utils/Network/KNUDPSocket.h"
#include "Utils/Network/SimpleUDPSocket.h"

#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace NetworkTest;

namespace {
// Waits (bounded) for one datagram, returning its bytes.
const int kArrivalWaitSeconds = 10;

TEST(KNPacket, CapsAndMeasuresItsBytes)
{
    const std::vector<unsigned char> big(5000, 'x');
    EXPECT_EQ(KNPacket::kCapacity, KNPacket(big.data(), big.size()).GetLength());
    EXPECT_EQ(5u, KNPacket("hello", 0).GetLength()); // 0 means the strlen
    // Without bytes the stated length of 12 is ignored.
    EXPECT_EQ(0u, KNPacket(nullptr, 12).GetLength());
    EXPECT_EQ(0u, KNPacket().GetLength());
    EXPECT_EQ(KNPacket::kCapacity, KNPacket().GetCapacity());
}

TEST(SimpleUDPSocket, SendsAndReceivesWithTheSender)
{
    SimpleUDPSocket receiver(FreePort(SOCK_DGRAM));
    SimpleUDPSocket sender;
    const KNIPAddr to = Loopback(receiver.GetAddress().GetPort());

    EXPECT_EQ(5, sender.SendBytes(std::string("hello"), &to));
    std::vector<unsigned char> bytes;
    KNIPAddr from;
    ASSERT_EQ(5, receiver.ReceiveBytes(bytes, &from, kArrivalWaitSeconds));
    EXPECT_EQ(std::vector<unsigned char>({'h', 'e', 'l', 'l', 'o'}), bytes);
    // The sender's port is asked for after its send, when the system has certainly assigned one.
    EXPECT_EQ(Loopback(LocalPort(sender.GetSocket())), from);

    // The reply goes back to the address the datagram came from.
    const std::vector<unsigned char> reply = {1, 0, 2};
    EXPECT_EQ(3, receiver.SendBytes(reply, &from));
    std::string text;
    ASSERT_EQ(3, sender.ReceiveString(text, nullptr, kArrivalWaitSeconds));
    // The explicit length 3 is needed because a plain literal would end at the zero byte. The
    // check shows that ReceiveString keeps such bytes.
    EXPECT_EQ(std::string("\x01\x00\x02", 3), text);
}

TEST(SimpleUDPSocket, ReceiveStringsCutsAtEachNul)
{
    SimpleUDPSocket receiver(FreePort(SOCK_DGRAM));
    SimpleUDPSocket sender;
    const KNIPAddr to = Loopback(receiver.GetAddress().GetPort());

    std::vector<std::string> texts = {"kept"};
    // Each NUL ends a piece, so the five bytes give "A", "B" and an empty string from the last
    // NUL. The pieces are added behind "kept", and the result counts bytes, not strings.
    ASSERT_EQ(5, sender.SendBytes(std::string("A\0B\0\0", 5), &to));
    ASSERT_EQ(5, receiver.ReceiveStrings(texts, nullptr, kArrivalWaitSeconds));
    EXPECT_EQ(std::vector<std::string>({"kept", "A", "B", ""}), texts);

    texts.clear();
    ASSERT_EQ(4, sender.SendBytes(std::string("T\0ab", 4), &to)); // last piece without NUL
    ASSERT_EQ(4, receiver.ReceiveStrings(texts, nullptr, kArrivalWaitSeconds));
    EXPECT_EQ(std::vector<std::string>({"T", "ab"}), texts);
}

TEST(SimpleUDPSocket, DatagramsAreNeverCut)
{
    SimpleUDPSocket receiver(FreePort(SOCK_DGRAM));
    SimpleUDPSocket sender;
    const KNIPAddr to = Loopback(receiver.GetAddress().GetPort());

    // A datagram above 4096 bytes is refused as a whole, unlike the TCP SendBytes, which sends the
    // first 4096 bytes and returns that count.
    EXPECT_EQ(-1, sender.SendBytes(std::vector<unsigned char>(5000, 'a'), &to));
    EXPECT_EQ(-1, sender.SendBytes(std::string(4097, 'a'), &to));
    EXPECT_EQ(4096, sender.SendBytes(std::vector<unsigned char>(4096, 'b'), &to));

    // Only the full-size datagram arrived.
    std::vector<unsigned char> bytes;
    ASSERT_EQ(4096, receiver.ReceiveBytes(bytes, nullptr, kArrivalWaitSeconds));
    EXPECT_EQ(std::vector<unsigned char>(4096, 'b'), bytes);
    // An empty queue proves that the two refused sends did not put out a shortened datagram.
    EXPECT_FALSE(receiver.WaitForData(0));
}

TEST(SimpleUDPSocket, EmptyBytes)
{
    SimpleUDPSocket receiver(FreePort(SOCK_DGRAM));
    SimpleUDPSocket sender;
    const KNIPAddr to = Loopback(receiver.GetAddress().GetPort());

    // An empty vector and an empty string behave differently: the vector puts nothing on the wire,
    // the string sends a datagram of length 0.
    EXPECT_EQ(0, sender.SendBytes(std::vector<unsigned char>(), &to)); // sends nothing
    EXPECT_FALSE(receiver.WaitForData(0));

    EXPECT_EQ(0, sender.SendBytes(std::string(), &to)); // an empty datagram
    ASSERT_TRUE(receiver.WaitForData(kArrivalWaitSeconds));
    std::vector<unsigned char> bytes = {9};
    EXPECT_EQ(-1, receiver.ReceiveBytes(bytes, nullptr, 0)); // a count of 0 is "recv"
    EXPECT_EQ(std::vector<unsigned char>({9}), bytes);       // left as it was
    // The empty datagram was taken off the queue even though the call reported -1.
    EXPECT_FALSE(receiver.WaitForData(0));
}

TEST(SimpleUDPSocket, NothingWaitingGivesZeroAndAnEmptyVector)
{
    SimpleUDPSocket receiver(FreePort(SOCK_DGRAM));
    std::vector<unsigned char> bytes = {1, 2, 3};
    // Idle and failed receives differ in the result and in the buffer: 0 empties the vector, -1
    // leaves it untouched.
    EXPECT_EQ(0, receiver.ReceiveBytes(bytes, nullptr, 0));
    EXPECT_TRUE(bytes.empty());
    std::string text = "old";
    EXPECT_EQ(0, receiver.ReceiveString(text, nullptr, 0));
    EXPECT_EQ("", text);

    receiver.GetSocket().Close(); // a closed socket fails, it does not look idle
    bytes = {4};
    EXPECT_EQ(-1, receiver.ReceiveBytes(bytes, nullptr, 0));
    EXPECT_EQ(std::vector<unsigned char>({4}), bytes);
    // WaitForData has no failure value to return, so a closed socket raises here while
    // ReceiveBytes gives -1.
    EXPECT_THROW(receiver.WaitForData(0), KNException);
}

TEST(SimpleUDPSocket, APortInUseCannotBeBoundTwice)
{
    const uint16_t port = FreePort(SOCK_DGRAM);
    // Has to stay alive during the second bind, since its destructor would release the port.
    SimpleUDPSocket first(port);
    EXPECT_TRUE(first.IsBound());
    try
    {
        SimpleUDPSocket second(port);
        FAIL() << "the second bind succeeded";
    }
    catch (const KNException& e)
    {
        EXPECT_EQ(EADDRINUSE, e.GetErrorNumber());
        EXPECT_NE(nullptr, std::strstr(e.GetText(), " : bind (error "));
    }
}

TEST(SimpleUDPSocket, BroadcastCanBeEnabled)
{
    SimpleUDPSocket socket;
    EXPECT_NO_THROW(socket.EnableBroadcast());
    // Starts at 0 so that the 1 checked below can come only from the system.
    int value = 0;
    socklen_t size = sizeof(value);
    ASSERT_EQ(0, ::getsockopt(socket.GetSocket().GetDescriptor(), SOL_SOCKET, SO_BROADCAST, &value, &size));
    EXPECT_EQ(1, value);
}

TEST(KNSocket, SelectReportsReadyAndClosedSockets)
{
    const KNIPAddr bindTo = Loopback(0);
    KNUDPSocket a(&bindTo);
    KNUDPSocket b(&bindTo);
    // A null entry is allowed and keeps its place, so results line up with the sockets by index.
    KNSocket* sockets[3] = {&a, nullptr, &b};
    // The 9s are no valid outcome and show whether Select writes each entry, even when nothing is
    // ready.
    unsigned char results[3] = {9, 9, 9};

    EXPECT_FALSE(KNSocket::Select(KNSocket::SELECT_READ, 3, sockets, results, 0));
    EXPECT_EQ(0, results[0] | results[1] | results[2]);

    const KNIPAddr toB = Loopback(LocalPort(b));
    ASSERT_EQ(2, a.Send(KNPacket("hi", 2), &toB));
    EXPECT_TRUE(KNSocket::Select(KNSocket::SELECT_READ, 3, sockets, results, kArrivalWaitSeconds));
    EXPECT_EQ(0, results[0]);
    EXPECT_EQ(0, results[1]);
    EXPECT_EQ(1, results[2]);

    // Readable comes before writable.
    EXPECT_TRUE(KNSocket::Select(KNSocket::SELECT_READ | KNSocket::SELECT_WRITE, 3, sockets, results, 0));
    // An idle UDP socket can be written, which gives 2. Socket b is writable too but still holds
    // the unread datagram, so it reports 1.
    EXPECT_EQ(2, results[0]);
    EXPECT_EQ(1, results[2]);

    // A closed socket is a failure, as select's would be; its wrappers report -1.
    a.Close();
    EXPECT_THROW(KNSocket::Select(KNSocket::SELECT_READ, 3, sockets, results, 0), KNException);
    a.Create();
    EXPECT_TRUE(a.IsOpen());
}

TEST(KNSocket, SelectTakesDescriptorsAboveTheSelectLimit)
{
    // Push the descriptor numbers past 1024, where select would fail.
    std::vector<int> spare;
    // The system hands out the lowest free descriptor, so the duplicates fill the low numbers and
    // the sockets created next land above them. The duplicates can be closed afterwards because an
    // open socket keeps its number.
    for (int i = 0; i < 1100; ++i)
    {
        const int fd = ::dup(0);
        if (fd < 0)
            break;
        spare.push_back(fd);
    }
    const KNIPAddr bindTo = Loopback(0);
    KNUDPSocket high(&bindTo);
    KNUDPSocket sender(nullptr);
    for (int fd : spare)
        ::close(fd);
    if (high.GetDescriptor() < 1024)
        GTEST_SKIP() << "descriptor limit too low to test";

    const KNIPAddr to = Loopback(LocalPort(high));
    sender.Send(KNPacket("x", 1), &to);
    KNSocket* sockets[1] = {&high};
    unsigned char results[1] = {0};
    EXPECT_TRUE(KNSocket::Select(KNSocket::SELECT_READ, 1, sockets, results, kArrivalWaitSeconds));
    EXPECT_EQ(1, results[0]);
}
} // namespace
