#include "FuzzEntries.h"

#ifdef QV_FUZZ_HAVE_SERVER

#include "Projects/Quorvis/Server/Quorvis.h"
#include "Protocol/QVMessage.h"
#include "Protocol/QVMessageTags.h"
#include "Protocol/QuorvisSettings.h"

#include <string>
#include <vector>

namespace {

// The senders a datagram may come from, by the low bits of its first byte: two
// clients (the first also a manager, as 127.0.0.1 always is), a manager only, and
// an address on no list.
const uint8_t kSenderMask = 0x03;
// 127.0.0.1, 127.0.0.1, 127.0.0.2, 127.0.0.3 (host byte order: no name is resolved).
const uint32_t kSenderAddresses[] = {0x7F000001, 0x7F000001, 0x7F000002, 0x7F000003};
const uint16_t kSenderPorts[] = {40001, 40002, 40003, 40004};
const char kClientPattern[] = "127.0.0.1";
const char kManagerPattern[] = "127.0.0.2";
// A datagram record: the sender byte and a 16-bit big-endian length, then the bytes.
const size_t kRecordHeaderSize = 3;
// The server picks a free port for itself: nothing is ever sent to it here.
const int kAnyFreePort = 0;

// Handlers that wait seconds on a peer (the stream link, a holder's answer) are
// left out: the target must stay fast. Their parsing is before the wait, but the
// wait is reached only by the manager's link request or by a teacher, and a
// teacher needs a password set first.
bool Waits(const Quorvis& server, const std::string& tag)
{
    if (tag == QVTag::OpenStreamLinkRequest)
        return true;
    const bool teacherPossible = !const_cast<Quorvis&>(server).GetSettings().GetPassword().empty();
    return teacherPossible && (tag == QVTag::SendFiles || tag == QVTag::RequestFiles);
}

} // namespace

namespace FuzzEntries {

int Datagram(const uint8_t* data, size_t size)
{
    Quorvis server(nullptr, 0, kAnyFreePort);
    QuorvisSettings& settings = server.GetSettings();
    settings.SetAccessList({kClientPattern}, QuorvisSettings::ALLOW_CLIENT);
    settings.SetAccessList({kManagerPattern}, QuorvisSettings::ALLOW_MANAGE);
    if (server.Initialise().IsError())
        Fail("datagram", "the server does not initialise");

    size_t offset = 0;
    while (offset + kRecordHeaderSize <= size)
    {
        const size_t sender = data[offset] & kSenderMask;
        size_t length = (size_t(data[offset + 1]) << 8) | data[offset + 2];
        offset += kRecordHeaderSize;
        if (length > size - offset)
            length = size - offset;
        QVMessage message;
        message.SetSender(KNIPAddr(kSenderAddresses[sender], kSenderPorts[sender]));
        const long taken = message.ReadDatagram(data + offset, length);
        offset += length;
        if (taken <= 0 || Waits(server, message.GetTag()))
            continue;
        server.HandleMessage(message);
        if (!server.GetUDPSocket())
            break; // a quit or reload request closed the server
    }
    server.Step();
    return 0;
}

} // namespace FuzzEntries

#endif
