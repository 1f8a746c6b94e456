#include "EchoLoops.h"

#include "Projects/Quorvis/Server/Quorvis.h"
#include "Projects/Quorvis/Server/QuorvisApp.h"

#include <vector>

namespace Bench {

namespace {
const int kStepMs = static_cast<int>(QuorvisApp::kStepSleepMilliseconds);
const size_t kBatch = static_cast<size_t>(Quorvis::kMaxDatagramsPerRead);
const size_t kDatagramBytes = Quorvis::kMaxReceivedDatagram;
// The batched loop's buffers hold a request whole: PINGs and poll answers are
// short, and a batch of the largest datagrams would take 16 MB.
const size_t kBatchedDatagramBytes = 4096;
} // namespace

void RunPlainEchoLoop(const UdpSocket& socket)
{
    socket.SetReceiveBuffer(Quorvis::kReceiveBufferBytes);
    const int fd = socket.Fd();
    std::vector<char> buffer(kDatagramBytes);
    for (;;)
    {
        if (!socket.WaitReadable(kStepMs))
            continue;
        for (size_t handled = 0; handled < kBatch; ++handled)
        {
            sockaddr_in from = {};
            socklen_t fromSize = sizeof(from);
            const ssize_t length = ::recvfrom(fd, buffer.data(), buffer.size(), MSG_DONTWAIT,
                                              reinterpret_cast<sockaddr*>(&from), &fromSize);
            if (length < 0)
                break;
            ::sendto(fd, buffer.data(), static_cast<size_t>(length), 0, reinterpret_cast<const sockaddr*>(&from),
                     fromSize);
        }
    }
}

void RunBatchedEchoLoop(const UdpSocket& socket)
{
    socket.SetReceiveBuffer(Quorvis::kReceiveBufferBytes);
    ReceiveBatch batch(kBatch, kBatchedDatagramBytes);
    // Waits only when a read found nothing: under load it never sleeps.
    for (;;)
    {
        if (batch.Receive(socket.Fd()) > 0)
            batch.SendBack(socket.Fd());
        else
            socket.WaitReadable(kStepMs);
    }
}

} // namespace Bench
