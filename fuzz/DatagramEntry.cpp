#include "FuzzEntries.h"

#ifdef QV_FUZZ_HAVE_SERVER

#include "Projects/Quorvis/Server/Quorvis.h"
#include "Projects/Quorvis/Server/QuorvisOwner.h"
#include "Protocol/QVServerVariables.h"
#include "TestSupport/RawUdpPeer.h"
#include "Utils/Network/SimpleUDPSocket.h"

#include <arpa/inet.h>
#include <memory>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <vector>

namespace {

// The senders a datagram may come from, by the low bits of its first byte: two
// clients (the first also a manager, as 127.0.0.1 always is), a manager only, and
// an address on no list. Each is a real socket on a port of the system's choice.
const uint8_t kSenderMask = 0x03;
const char* const kSenderAddresses[] = {"127.0.0.1", "127.0.0.1", "127.0.0.2", "127.0.0.3"};
const size_t kSenders = sizeof(kSenderAddresses) / sizeof(kSenderAddresses[0]);
const char kClientPattern[] = "127.0.0.1";
const char kManagerPattern[] = "127.0.0.2";
// A datagram record: the sender byte and a 16-bit big-endian length, then the bytes.
const size_t kRecordHeaderSize = 3;
// The server takes a port of the system's choice for its socket and its stream link.
const int kAnyFreePort = 0;
// More steps than any input can need; each step reads up to 256 datagrams.
const int kMostSteps = 1024;

// Says the server is stopping, so that every wait for a peer (an answer, a
// connection on the stream link, a frame) ends after one look at what already
// waits: the relay's request paths run, and the target stays fast.
class StoppingOwner : public QuorvisOwner
{
public:
    void OnQuit() override {}
    void OnReload() override {}
    bool IsStopping() const override { return true; }
};

uint16_t BoundPort(const Quorvis& server)
{
    sockaddr_in address = {};
    socklen_t size = sizeof(address);
    SimpleUDPSocket* socket = server.GetUDPSocket();
    if (!socket ||
        ::getsockname(socket->GetSocket().GetDescriptor(), reinterpret_cast<sockaddr*>(&address), &size) != 0)
        FuzzEntries::Fail("datagram", "the server's socket has no port");
    return ntohs(address.sin_port);
}

} // namespace

namespace FuzzEntries {

int Datagram(const uint8_t* data, size_t size)
{
    StoppingOwner owner;
    Quorvis server(&owner, 0, kAnyFreePort);
    // The access lists are set the way a manager on the server's own machine sets
    // them; no reply leaves before the socket exists.
    const KNIPAddr localManager(kSenderAddresses[0], 1);
    server.SetVariable(localManager, {VariableName(VARIABLE_ALLOWED_CLIENTS), kClientPattern});
    server.SetVariable(localManager, {VariableName(VARIABLE_ALLOWED_MANAGERS), kManagerPattern});
    if (server.Initialise().IsError())
        Fail("datagram", "the server does not initialise");
    const TestSupport::UdpEndpoint target = {"127.0.0.1", BoundPort(server)};
    std::vector<std::unique_ptr<TestSupport::RawUdpPeer>> senders;
    for (const char* address : kSenderAddresses)
        senders.push_back(std::make_unique<TestSupport::RawUdpPeer>(address));

    // Every datagram is on the server's socket before the first step, so a wait
    // inside a handler finds the datagrams that follow its request.
    size_t offset = 0;
    while (offset + kRecordHeaderSize <= size)
    {
        const size_t sender = data[offset] & kSenderMask;
        size_t length = (size_t(data[offset + 1]) << 8) | data[offset + 2];
        offset += kRecordHeaderSize;
        if (length > size - offset)
            length = size - offset;
        // Longer than UDP carries: not sent at all.
        senders[sender % kSenders]->SendBytes(std::string(reinterpret_cast<const char*>(data + offset), length),
                                              target);
        offset += length;
    }
    for (int step = 0; step < kMostSteps && server.GetUDPSocket(); ++step)
    {
        if (!server.WaitForDatagram(0) && !server.GetPendingMessages().HasMessages())
            break;
        server.Step();
    }
    return 0;
}

} // namespace FuzzEntries

#endif
