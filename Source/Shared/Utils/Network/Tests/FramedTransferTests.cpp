#include "NetworkTestHelpers.h"

#include "TestSupport/TempEnv.h"
#include "Utils/MD5.h"
#include "Utils/Network/FrameSender.h"
#include "Utils/Network/KNException.h"
#include "Utils/Network/SimpleTCPSocket.h"

#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <poll.h>
#include <thread>
#include <vector>

using namespace NetworkTest;

namespace {
const int kConnectSeconds = 10;
const int kFrameWaitSeconds = 10;
const FrameTimeLimit kFrameLimit = {kFrameWaitSeconds, 0};
// More than the two ends of a loopback connection buffer between them.
const size_t kMoreThanBuffered = 32 * 1024 * 1024;

// Records what it is asked to wait for and gives up at once, as a waiter whose
// owner is stopping does.
class GivingUpWaiter : public StreamWaiter
{
public:
    bool WaitReady(int, short events, uint64_t) override
    {
        m_Asked += events == POLLIN ? "in " : events == POLLOUT ? "out " : "other ";
        return false;
    }
    std::string m_Asked;
};

std::vector<unsigned char> Payload(size_t size)
{
    std::vector<unsigned char> payload(size);
    for (size_t i = 0; i < size; ++i)
        payload[i] = static_cast<unsigned char>((i * 131 + 7) % 251);
    return payload;
}

TEST(FramedTransfer, TheEmptyFrameIsExactly28Bytes)
{
    Link link;
    EXPECT_EQ(0, link.socket.SendFramedMessage({}));
    link.socket.Close();
    const std::vector<unsigned char> wire = RawReadUntilClose(link.peer);
    const unsigned char expected[28] = {'M', 'U', 'L', 'T', 0, 0, 0, 0, 'E', 'O', 'M', '.',
                                        // MD5 of the empty input
                                        0xd4, 0x1d, 0x8c, 0xd9, 0x8f, 0x00, 0xb2, 0x04, 0xe9, 0x80, 0x09, 0x98, 0xec,
                                        0xf8, 0x42, 0x7e};
    EXPECT_EQ(std::vector<unsigned char>(expected, expected + 28), wire);
}

TEST(FramedTransfer, PayloadsTravelBothWays)
{
    for (size_t size : {size_t(0), size_t(1), size_t(4068), size_t(4069), size_t(100000)})
    {
        SCOPED_TRACE(size);
        const std::vector<unsigned char> payload = Payload(size);

        // Each way with a wait before every read, and with one limit for the whole frame.
        for (const bool limited : {false, true})
        {
            SCOPED_TRACE(limited ? "whole-frame limit" : "per-read wait");
            // Sending: the wire carries exactly the frame.
            {
                Link link;
                std::vector<unsigned char> wire;
                std::thread reader([&] { wire = RawReadUntilClose(link.peer); });
                EXPECT_EQ(static_cast<int>(size), limited ? link.socket.SendFramedMessage(payload, kFrameLimit)
                                                          : link.socket.SendFramedMessage(payload));
                link.socket.Close();
                reader.join();
                EXPECT_EQ(Frame(payload), wire);
            }
            // Receiving.
            {
                Link link;
                std::thread writer([&] { RawSendAll(link.peer, Frame(payload)); });
                std::vector<unsigned char> received = {42};
                EXPECT_EQ(static_cast<int>(size), limited
                                                      ? link.socket.ReceiveFramedMessage(received, kFrameLimit)
                                                      : link.socket.ReceiveFramedMessage(received, kFrameWaitSeconds));
                writer.join();
                EXPECT_EQ(payload, received);
            }
        }
    }
}

TEST(FramedTransfer, LimitedTransfersWaitOnlyThroughTheirWaiterAndEndWhenItGivesUp)
{
    Link link;
    GivingUpWaiter waiter;
    // Nothing to read: the waiter is asked, gives up, and the frame fails.
    std::vector<unsigned char> received = {1};
    EXPECT_EQ(-1, link.socket.ReceiveFramedMessage(received, kFrameLimit, &waiter));
    EXPECT_TRUE(received.empty());
    // A peer that does not read: the sender fills what the system buffers, then
    // waits through the waiter instead of blocking, and fails when it gives up.
    EXPECT_EQ(-1, link.socket.SendFramedMessage(Payload(kMoreThanBuffered), kFrameLimit, &waiter));
    EXPECT_EQ(waiter.m_Asked, "in out ");
}

TEST(FramedTransfer, BackToBackFramesAllArrive)
{
    Link link;
    std::vector<unsigned char> wire;
    const std::vector<std::vector<unsigned char>> payloads = {Payload(10), Payload(0), Payload(5000)};
    for (const auto& payload : payloads)
    {
        const std::vector<unsigned char> frame = Frame(payload);
        wire.insert(wire.end(), frame.begin(), frame.end());
    }
    wire.insert(wire.end(), {'t', 'a', 'i', 'l'});
    RawSendAll(link.peer, wire); // one write: the frames share reads

    for (const auto& payload : payloads)
    {
        std::vector<unsigned char> received;
        ASSERT_EQ(static_cast<int>(payload.size()), link.socket.ReceiveFramedMessage(received, kFrameWaitSeconds));
        EXPECT_EQ(payload, received);
    }
    // What follows the frames is still there for a plain read.
    EXPECT_TRUE(link.socket.WaitForData(0));
    std::string rest;
    EXPECT_EQ(4, link.socket.ReceiveString(rest, nullptr, 0));
    EXPECT_EQ("tail", rest);
}

TEST(FramedTransfer, HeaderAndTrailerMayArriveInPieces)
{
    // Cut points: inside the magic, inside the length, between payload and trailer,
    // inside the trailer's mark and inside the digest.
    const std::vector<unsigned char> payload = Payload(300);
    const std::vector<unsigned char> frame = Frame(payload);
    const size_t cuts[] = {2, 6, 308, 310, 320};

    Link link;
    std::thread writer([&] {
        size_t from = 0;
        for (size_t cut : cuts)
        {
            RawSendAll(link.peer, frame.data() + from, cut - from);
            from = cut;
            std::this_thread::sleep_for(std::chrono::milliseconds(20)); // let the reader see each piece
        }
        RawSendAll(link.peer, frame.data() + from, frame.size() - from);
    });
    std::vector<unsigned char> received;
    EXPECT_EQ(300, link.socket.ReceiveFramedMessage(received, kFrameWaitSeconds));
    writer.join();
    EXPECT_EQ(payload, received);
}

TEST(FramedTransfer, DamagedFramesAreErrorsNeverData)
{
    const std::vector<unsigned char> payload = Payload(100);
    struct Damage
    {
        const char* name;
        size_t offset;
    };
    const Damage cases[] = {
        {"magic", 0},
        {"payload byte", 8 + 50},
        {"end mark", 8 + 100 + 1},
        {"digest", 8 + 100 + 4 + 15},
    };
    for (const Damage& damage : cases)
    {
        SCOPED_TRACE(damage.name);
        Link link;
        std::vector<unsigned char> frame = Frame(payload);
        frame[damage.offset] ^= 0x20;
        RawSendAll(link.peer, frame);
        std::vector<unsigned char> received = {1};
        EXPECT_EQ(-1, link.socket.ReceiveFramedMessage(received, kFrameWaitSeconds));
        EXPECT_TRUE(received.empty());
    }
}

TEST(FramedTransfer, AnOversizedLengthIsRefusedBeforeAnyPayload)
{
    Link link;
    // 256 MiB + 1 announced, no payload follows: the answer must not wait for it.
    const unsigned char header[8] = {'M', 'U', 'L', 'T', 0x10, 0x00, 0x00, 0x01};
    RawSendAll(link.peer, header, sizeof(header));
    std::vector<unsigned char> received;
    EXPECT_EQ(-1, link.socket.ReceiveFramedMessage(received, kFrameWaitSeconds));
    EXPECT_TRUE(received.empty());
    EXPECT_EQ(0u, received.capacity());

    // Exactly the limit is a length the reader accepts (here it then sees the peer go).
    const unsigned char limit[8] = {'M', 'U', 'L', 'T', 0x10, 0x00, 0x00, 0x00};
    RawSendAll(link.peer, limit, sizeof(limit));
    link.ClosePeer();
    EXPECT_THROW(link.socket.ReceiveFramedMessage(received, kFrameWaitSeconds), KNException);
}

TEST(FramedTransfer, APeerClosingMidFrameRaises)
{
    Link link;
    const std::vector<unsigned char> frame = Frame(Payload(1000));
    RawSendAll(link.peer, frame.data(), 500);
    link.ClosePeer();
    std::vector<unsigned char> received;
    EXPECT_THROW(link.socket.ReceiveFramedMessage(received, kFrameWaitSeconds), KNException);
}

// A source that shows none of its bytes: the sender reads them into a block of its own.
class ReadOnlySource : public FrameSource
{
public:
    explicit ReadOnlySource(std::vector<unsigned char> bytes) : m_Bytes(std::move(bytes)) {}
    uint64_t GetLength() const override { return m_Bytes.GetLength(); }
    bool Read(uint64_t offset, unsigned char* bytes, size_t count) override
    {
        return m_Bytes.Read(offset, bytes, count);
    }

private:
    BytesFrameSource m_Bytes;
};

enum class SourceKind
{
    BYTES,
    FILE,
    READ_ONLY
};

std::unique_ptr<FrameSource> MakeSource(SourceKind kind, const std::vector<unsigned char>& payload)
{
    if (kind == SourceKind::BYTES)
        return std::unique_ptr<FrameSource>(new BytesFrameSource(payload));
    if (kind == SourceKind::READ_ONLY)
        return std::unique_ptr<FrameSource>(new ReadOnlySource(payload));
    const std::string path = TestSupport::TemporaryRoot() + "/frame-source-" + std::to_string(payload.size());
    TestSupport::WriteFile(path, std::string(payload.begin(), payload.end()));
    return FileFrameSource::Open(path);
}

// A frame sent as the stream takes it, a turn at a time, is the frame an
// independent builder makes, whatever its source and whether its digest is
// worked out on the way or given. Its writes (each a record of a
// sequenced-packet pair) take the turn's budget whole, and two keep the shape
// of a frame written in pieces of 4096 bytes: the first has the header with the
// payload's start, and the last is the frame's last piece with the payload's
// last byte and the whole trailer (where the trailer starts in the piece
// before, the last write starts at the payload's last byte).
TEST(FramedTransfer, AFrameSentTurnByTurnIsTheFrameWithItsLastPieceInOneWrite)
{
    const size_t kPiece = 4096;
    const size_t kTrailer = 20;
    // 4076: the trailer starts in the first piece and ends in the second.
    // 131075: the last piece begins before the end of the file source's first
    // block and ends after it.
    const size_t kSizes[] = {0, 1, 4068, 4069, 4076, 131075, 300000};
    const size_t kBudgets[] = {1000, 64 * 1024};
    for (const SourceKind kind : {SourceKind::BYTES, SourceKind::FILE, SourceKind::READ_ONLY})
        for (const size_t size : kSizes)
            for (const size_t budget : kBudgets)
                for (const bool digestGiven : {false, true})
                {
                    SCOPED_TRACE("source " + std::to_string(static_cast<int>(kind)) + ", " + std::to_string(size) +
                                 " bytes, " + std::to_string(budget) + " a turn" +
                                 (digestGiven ? ", digest given" : ", digested"));
                    int pair[2];
                    ASSERT_EQ(0, ::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, pair));
                    const std::vector<unsigned char> payload = Payload(size);
                    const std::vector<unsigned char> digest = MD5Digest(payload.data(), payload.size());
                    std::unique_ptr<FrameSource> source = MakeSource(kind, payload);
                    ASSERT_TRUE(source);
                    FrameSender sender(std::move(source), digestGiven ? digest.data() : nullptr);
                    std::vector<unsigned char> wire;
                    std::vector<size_t> writes;
                    std::vector<unsigned char> record(2 * budget + kPiece);
                    FrameSender::Progress progress = FrameSender::SENDING;
                    for (int turn = 0; progress == FrameSender::SENDING && turn < 10000; ++turn)
                    {
                        int error = 0;
                        progress = sender.Send(pair[0], budget, error);
                        for (ssize_t got; (got = ::recv(pair[1], record.data(), record.size(), MSG_DONTWAIT)) > 0;)
                        {
                            wire.insert(wire.end(), record.data(), record.data() + got);
                            writes.push_back(static_cast<size_t>(got));
                        }
                    }
                    ::close(pair[0]);
                    ::close(pair[1]);
                    ASSERT_EQ(FrameSender::SENT, progress);
                    const std::vector<unsigned char> expected = Frame(payload);
                    ASSERT_EQ(expected, wire);

                    const size_t frameSize = expected.size();
                    const size_t lastPiece = frameSize <= kPiece ? 0 : (frameSize - 1) / kPiece * kPiece;
                    const size_t lastStart = size == 0 ? 0 : std::min(lastPiece, frameSize - kTrailer - 1);
                    EXPECT_EQ(frameSize - lastStart, writes.back());
                    EXPECT_GE(writes.front(), std::min<size_t>(frameSize, 9));
                    for (size_t i = 0; i + 1 < writes.size(); ++i)
                        ASSERT_LE(writes[i], budget) << i;
                    // As few writes as the budget allows (a source's blocks are larger):
                    // each turn's one write, then the last.
                    EXPECT_EQ((lastStart + budget - 1) / budget + 1, writes.size());
                }
}

TEST(FramedTransfer, TheFramedLinkBetweenTwoSimpleSockets)
{
    SimpleTCPSocket server(FreePort(SOCK_STREAM));
    server.Listen(1);
    SimpleTCPSocket client;
    client.Connect(Loopback(server.GetAddress().GetPort()), kConnectSeconds);
    KNIPAddr peer;
    ASSERT_TRUE(server.Accept(peer));

    const std::vector<unsigned char> payload = Payload(70000);
    std::thread sender([&] {
        client.SendFramedMessage(payload);
        client.SendFramedMessage(Payload(3));
    });
    std::vector<unsigned char> received;
    EXPECT_EQ(70000, server.ReceiveFramedMessage(received, kFrameWaitSeconds));
    EXPECT_EQ(payload, received);
    EXPECT_EQ(3, server.ReceiveFramedMessage(received, kFrameWaitSeconds));
    EXPECT_EQ(Payload(3), received);
    sender.join();
}
} // namespace
