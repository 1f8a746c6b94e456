#include "FuzzEntries.h"

#include "Utils/Network/KNException.h"
#include "Utils/Network/SimpleTCPSocket.h"

#include <algorithm>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

const char kTarget[] = "framed_transfer";
// Low bits of the first byte: how many piece sizes follow.
const uint8_t kPieceCountMask = 0x07;
// High bit of the first byte: after each frame, also take the plain bytes waiting.
const uint8_t kReadPlainBytesFlag = 0x80;
// Never reached while the writer is alive; a reader stuck this long is a fault.
const int kReadTimeoutSeconds = 5;

// Writes the stream in pieces, each one record of a sequenced-packet socket, so the
// reader's receives see exactly those pieces; then ends the stream.
void WritePieces(int fd, const uint8_t* bytes, size_t size, const std::vector<size_t>& pieceSizes)
{
    size_t offset = 0;
    size_t next = 0;
    while (offset < size)
    {
        const size_t piece = std::min(pieceSizes[next], size - offset);
        next = (next + 1) % pieceSizes.size();
        if (::send(fd, bytes + offset, piece, MSG_NOSIGNAL) < 0)
            break;
        offset += piece;
    }
    ::shutdown(fd, SHUT_WR);
}

} // namespace

namespace FuzzEntries {

int FramedTransfer(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const uint8_t mode = data[0];
    const size_t pieceCount = mode & kPieceCountMask;
    if (size < 1 + pieceCount)
        return 0;
    std::vector<size_t> pieceSizes;
    for (size_t i = 0; i < pieceCount; ++i)
        pieceSizes.push_back(data[1 + i] == 0 ? SimpleTCPSocket::kMaxPiece : data[1 + i]);
    if (pieceSizes.empty())
        pieceSizes.push_back(SimpleTCPSocket::kMaxPiece);
    const uint8_t* stream = data + 1 + pieceCount;
    const size_t streamSize = size - 1 - pieceCount;

    int pair[2];
    if (::socketpair(AF_UNIX, SOCK_SEQPACKET, 0, pair) != 0)
        Fail(kTarget, "socketpair failed");

    // The reader is a real SimpleTCPSocket whose descriptor now stands for our end.
    SimpleTCPSocket reader;
    if (::dup2(pair[0], reader.GetSocket().GetDescriptor()) < 0)
        Fail(kTarget, "dup2 failed");
    ::close(pair[0]);

    std::thread writer(WritePieces, pair[1], stream, streamSize, pieceSizes);
    try
    {
        for (;;)
        {
            std::vector<unsigned char> payload;
            const int length = reader.ReceiveFramedMessage(payload, kReadTimeoutSeconds);
            if (length >= 0)
            {
                if (static_cast<size_t>(length) != payload.size())
                    Fail(kTarget, "returned length differs from the payload");
                if (static_cast<size_t>(length) + SimpleTCPSocket::kFrameOverhead > streamSize)
                    Fail(kTarget, "a frame longer than the stream");
                if ((mode & kReadPlainBytesFlag) && reader.WaitForData(0))
                {
                    std::vector<unsigned char> bytes;
                    if (reader.ReceiveBytes(bytes, nullptr, 0) > static_cast<int>(SimpleTCPSocket::kMaxPiece))
                        Fail(kTarget, "a plain receive beyond one piece");
                }
            }
            else if (!payload.empty())
            {
                Fail(kTarget, "a failed frame left a payload");
            }
        }
    }
    catch (const KNException&)
    {
        // The end of the stream.
    }
    // Closing first frees a writer still blocked on a reader that stopped early.
    reader.Close();
    writer.join();
    ::close(pair[1]);
    return 0;
}

} // namespace FuzzEntries
