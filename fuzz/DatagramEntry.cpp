#include "FuzzEntries.h"

#ifdef QV_FUZZ_HAVE_SERVER

#include "Projects/Quorvis/Server/Quorvis.h"
#include "Projects/Quorvis/Server/QuorvisOwner.h"
#include "Protocol/QVServerVariables.h"
#include "TestSupport/RawTcpLink.h"
#include "TestSupport/RawUdpPeer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <memory>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

// The senders a datagram may come from, by the low bits of its first byte: two
// clients (the first also a manager, as 127.0.0.1 always is), a manager only, and
// an address on no list. Each is a real socket on a port of the system's choice.
const uint8_t kSenderMask = 0x03;
// With this bit the datagram goes after the stream link's turn (see below).
const uint8_t kAfterStreamLinkFlag = 0x04;
const char* const kSenderAddresses[] = {"127.0.0.1", "127.0.0.1", "127.0.0.2", "127.0.0.3"};
const size_t kSenders = sizeof(kSenderAddresses) / sizeof(kSenderAddresses[0]);
const char kClientPattern[] = "127.0.0.1";
const char kManagerPattern[] = "127.0.0.2";
// The teacher password's digest the seeds present (the server stores it at start).
const char kTeacherDigest[] = "0123456789abcdef0123456789abcdef";
// A datagram record: the sender byte and a 16-bit big-endian length, then the bytes.
const size_t kRecordHeaderSize = 3;
// Ports tried: another process may take a free one before the server binds it.
const int kPortAttempts = 4;
// More steps than any input can need; each step reads up to 256 datagrams.
const int kMostSteps = 1024;
// Turns of the run loop after each step: enough for a small frame to pass.
const int kTurnsPerStep = 4;
// What the harness sends as a sender's file stream.
const char kStreamPayload[] = "fuzzed score";
const size_t kReadBlock = 4096;

class Owner : public QuorvisOwner
{
public:
    void OnQuit() override {}
    void OnReload() override {}
};

struct Record
{
    size_t sender;
    std::string bytes;
};

// Steps and turns until no datagram waits: every handler and transfer state the
// datagrams reach runs (the relay's deadlines lie far beyond the run).
void Settle(Quorvis& server)
{
    for (int step = 0; step < kMostSteps && server.GetUDPSocket(); ++step)
    {
        const bool waiting = server.WaitForDatagram(0);
        server.Step();
        for (int turn = 0; turn < kTurnsPerStep; ++turn)
            server.Serve(0);
        if (!waiting)
            break;
    }
}

void SendAll(const std::vector<Record>& records, std::vector<std::unique_ptr<TestSupport::RawUdpPeer>>& senders,
             const TestSupport::UdpEndpoint& target)
{
    // Longer than UDP carries: not sent at all.
    for (const Record& record : records)
        senders[record.sender % kSenders]->SendBytes(record.bytes, target);
}

// A connection to the stream link from 127.0.0.1; -1 when nobody listens.
int ConnectToStreamLink(uint16_t port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    ::inet_pton(AF_INET, "127.0.0.1", &address.sin_addr);
    if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0)
    {
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL, 0) | O_NONBLOCK);
        return fd;
    }
    if (fd >= 0)
        ::close(fd);
    return -1;
}

// Takes what the server sent on the connection so far, so that it never waits
// on a full buffer.
void Drain(int fd)
{
    char block[kReadBlock];
    while (::recv(fd, block, sizeof(block), MSG_DONTWAIT) > 0)
    {
    }
}

} // namespace

namespace FuzzEntries {

int Datagram(const uint8_t* data, size_t size)
{
    Owner owner;
    std::unique_ptr<Quorvis> made;
    uint16_t port = 0;
    for (int attempt = 0; attempt < kPortAttempts && !made; ++attempt)
    {
        // The stream link listens on the datagram port's number: both must be free.
        port = TestSupport::FreeUdpAndTcpPort();
        made.reset(new Quorvis(&owner, 0, port));
        // The access lists and the teacher password are set the way a manager on
        // the server's own machine sets them; no reply leaves before the socket exists.
        const KNIPAddr localManager(kSenderAddresses[0], 1);
        made->SetVariable(localManager, {VariableName(VARIABLE_ALLOWED_CLIENTS), kClientPattern});
        made->SetVariable(localManager, {VariableName(VARIABLE_ALLOWED_MANAGERS), kManagerPattern});
        made->SetVariable(localManager, {VariableName(VARIABLE_TEACHER_PASSWORD), std::string(":") + kTeacherDigest});
        if (made->Initialise().IsError())
            made.reset();
    }
    if (!made)
        Fail("datagram", "the server does not initialise");
    Quorvis& server = *made;
    const TestSupport::UdpEndpoint target = {"127.0.0.1", port};
    std::vector<std::unique_ptr<TestSupport::RawUdpPeer>> senders;
    for (const char* address : kSenderAddresses)
        senders.push_back(std::make_unique<TestSupport::RawUdpPeer>(address));

    std::vector<Record> before;
    std::vector<Record> after;
    size_t offset = 0;
    while (offset + kRecordHeaderSize <= size)
    {
        const uint8_t mode = data[offset];
        size_t length = (size_t(data[offset + 1]) << 8) | data[offset + 2];
        offset += kRecordHeaderSize;
        if (length > size - offset)
            length = size - offset;
        Record record = {static_cast<size_t>(mode & kSenderMask),
                         std::string(reinterpret_cast<const char*>(data + offset), length)};
        ((mode & kAfterStreamLinkFlag) ? after : before).push_back(std::move(record));
        offset += length;
    }

    // The first datagrams, all on the socket before the first step.
    SendAll(before, senders, target);
    Settle(server);
    // The stream link's turn: a sender the relay awaits connects and sends its file.
    const int upload = ConnectToStreamLink(port);
    if (upload >= 0)
    {
        const std::string frame = TestSupport::PackFrame(kStreamPayload);
        ::send(upload, frame.data(), frame.size(), MSG_NOSIGNAL);
        Settle(server);
    }
    // The datagrams that answer what the relay offered meanwhile, then a target
    // that connects to take the files.
    SendAll(after, senders, target);
    Settle(server);
    const int download = ConnectToStreamLink(port);
    if (download >= 0)
    {
        for (int turn = 0; turn < kTurnsPerStep; ++turn)
        {
            server.Serve(0);
            Drain(download);
        }
        ::close(download);
    }
    if (upload >= 0)
        ::close(upload);
    return 0;
}

} // namespace FuzzEntries

#endif
