/*
 * Relays files between fake clients by taking over four message tags of the server and moving the
 * payloads over TCP. A sender's message is checked and answered, its frames are read from one
 * link, and the result is parked per recipient in m_Pending until that recipient reports ready and
 * gets the frames over a link of its own. Teachers' requests queue in m_Requests and go out one at
 * a time. The handlers run with the server's lock held and take m_Mutex after it; keep that order.
 */
#include "TestSupport/FakeStreamRelay.h"

#include "Protocol/QVMessageTags.h"

namespace TestSupport {

namespace {
constexpr int kAcceptMs = 5000;
constexpr int kFrameMs = 10000;
// The destructor unscripts exactly these, so a tag scripted in the constructor must be listed here
// too.
const char* const kTags[] = {QVTag::SendFiles, QVTag::StreamsReady, QVTag::RequestFiles, QVTag::FileRequestAnswer};
} // namespace

FakeStreamRelay::FakeStreamRelay(FakeQuorvisServer& server) : m_Server(server)
{
    // Listening from the start keeps the port number ours for the whole test.
    EnsureListener();
    m_Server.Script(QVTag::SendFiles, [this](FakeQuorvisServer&, const Datagram& d) { OnSendFiles(d); });
    m_Server.Script(QVTag::StreamsReady, [this](FakeQuorvisServer&, const Datagram& d) { OnStreamsReady(d); });
    m_Server.Script(QVTag::RequestFiles, [this](FakeQuorvisServer&, const Datagram& d) { OnRequestFiles(d); });
    m_Server.Script(QVTag::FileRequestAnswer,
                    [this](FakeQuorvisServer&, const Datagram& d) { OnFileRequestAnswer(d); });
}

// The scripted handlers capture this, so they must go before the object does; the server has to
// outlive the relay.
FakeStreamRelay::~FakeStreamRelay()
{
    for (const char* tag : kTags)
        m_Server.Unscript(tag);
}

// Returns a copy. A handler waiting for a link or a frame holds m_Mutex, and this call then waits
// with it.
std::vector<RelayedStream> FakeStreamRelay::Taken() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Taken;
}

void FakeStreamRelay::CorruptNextRelay()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Corrupt = true;
}

bool FakeStreamRelay::FindSender(const UdpEndpoint& from, FakeClientEntry& out) const
{
    for (const FakeClientEntry& c : m_Server.Clients())
    {
        if (c.address == from)
        {
            out = c;
            return true;
        }
    }
    return false;
}

bool FakeStreamRelay::EnsureListener()
{
    if (m_Listener)
        return true;
    try
    {
        m_Listener = std::make_unique<RawTcpListener>(m_Server.Endpoint().ip, m_Server.Port());
    }
    catch (const std::exception&)
    {
        return false;
    }
    return true;
}

void FakeStreamRelay::OverlongNextRelay()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Overlong = true;
}

void FakeStreamRelay::OnSendFiles(const Datagram& d)
{
    FakeClientEntry sender;
    if (!FindSender(d.from, sender))
        return;
    // count, ids, value, count of names, names, requested flag: exactly these.
    const Args args = d.Args();
    std::vector<int> recipients;
    std::vector<std::string> names;
    std::string value;
    bool valid = false;
    bool requested = false;
    if (!args.empty())
    {
        long long ids = ProtocolNumber(args[0]);
        // With {"2","7","9","v","1","a.txt","0"}, ids is 2 and namesAt is 4; one name makes 4 + 1
        // + 1 + 1 = 7, the argument count, so the message is valid. This first test keeps
        // args[namesAt] in range.
        if (ids >= 0 && static_cast<unsigned long long>(ids) + 2 < args.size())
        {
            const size_t namesAt = static_cast<size_t>(ids) + 2;
            long long count = ProtocolNumber(args[namesAt]);
            if (count >= 0 && namesAt + 1 + static_cast<unsigned long long>(count) + 1 == args.size())
            {
                valid = true;
                for (size_t i = 1; i <= static_cast<size_t>(ids); ++i)
                    recipients.push_back(static_cast<int>(ProtocolNumber(args[i])));
                value = args[namesAt - 1];
                names.assign(args.begin() + static_cast<long>(namesAt) + 1, args.end() - 1);
                requested = ProtocolNumber(args.back()) != 0;
            }
        }
    }
    std::lock_guard<std::mutex> lock(m_Mutex);
    const bool accepted = valid && (sender.teacher || requested) && EnsureListener();
    // Goes out before the blocking Accept, so a sender that connects only after a "1" can do so;
    // the listener already exists by then.
    m_Server.SendTo(d.from, {QVTag::TransferReply, accepted ? "1" : "0"});
    if (!accepted)
        return;
    PendingRelay relay;
    relay.senderId = sender.id;
    relay.value = value;
    relay.requested = requested;
    std::unique_ptr<RawTcpStream> link = m_Listener->Accept(kAcceptMs);
    if (link && link->PeerIp() == d.from.ip)
    {
        for (const std::string& name : names)
        {
            RelayedStream stream{name, std::string()};
            const bool ok = link->ReceiveFrame(stream.payload, kFrameMs);
            // Recorded even when the frame failed, while only complete, non-empty frames are
            // relayed: three names with an empty second one are announced as two.
            m_Taken.push_back(stream);
            if (!ok)
                break;
            if (!stream.payload.empty())
                relay.streams.push_back(stream);
        }
    }
    link.reset();
    if (relay.streams.empty())
        return;
    for (int id : recipients)
    {
        Args coming{QVTag::StreamsComing, std::to_string(sender.id), value, std::to_string(relay.streams.size())};
        for (const RelayedStream& s : relay.streams)
            coming.push_back(s.name);
        coming.push_back(requested ? "1" : "0");
        // Parked only if the notice could be sent; a newer relay replaces one the recipient has
        // not fetched.
        if (m_Server.SendToClient(id, coming))
            m_Pending[id] = relay;
    }
    // The accepted request already left the queue in OnFileRequestAnswer; only the flag still held
    // back the next one.
    if (requested)
    {
        m_RequestActive = false;
        SendNextRequest();
    }
}

void FakeStreamRelay::OnStreamsReady(const Datagram& d)
{
    FakeClientEntry recipient;
    if (!FindSender(d.from, recipient))
        return;
    std::lock_guard<std::mutex> lock(m_Mutex);
    auto it = m_Pending.find(recipient.id);
    if (it == m_Pending.end())
        return;
    PendingRelay relay = it->second;
    // Removed before the answer is looked at, so a refusal (0) or a failed link also uses up the
    // relay.
    m_Pending.erase(it);
    const Args args = d.Args();
    if (args.empty() || ProtocolNumber(args[0]) == 0 || !m_Listener)
        return;
    std::unique_ptr<RawTcpStream> link = m_Listener->Accept(kAcceptMs);
    if (!link || link->PeerIp() != d.from.ip)
        return;
    if (m_Overlong)
    {
        m_Overlong = false;
        // The explicit length is needed: the literal holds zero bytes, at which a plain string
        // would end. m_Corrupt, if set, stays set for the following relay.
        link->SendAll(std::string("MULT\x10\x00\x00\x01", 8));
        return;
    }
    for (size_t i = 0; i < relay.streams.size(); ++i)
    {
        std::string frame = PackFrame(relay.streams[i].payload);
        if (m_Corrupt && i + 1 == relay.streams.size())
            frame.back() = static_cast<char>(frame.back() ^ 0x5A);
        link->SendAll(frame);
    }
    m_Corrupt = false;
}

void FakeStreamRelay::OnRequestFiles(const Datagram& d)
{
    FakeClientEntry requester;
    if (!FindSender(d.from, requester))
        return;
    const Args args = d.Args();
    if (args.empty() || ProtocolNumber(args[0]) < 1)
        return;
    const long long count = ProtocolNumber(args[0]);
    // A count of 2 needs at least 4 arguments, the value being args[3]. Unlike in OnSendFiles,
    // extra ones are accepted.
    if (static_cast<unsigned long long>(count) + 2 > args.size())
    {
        m_Server.SendTo(d.from, {QVTag::TransferReply, "0"});
        return;
    }
    std::lock_guard<std::mutex> lock(m_Mutex);
    const std::string value = args[static_cast<size_t>(count) + 1];
    bool any = false;
    for (size_t i = 1; i <= static_cast<size_t>(count); ++i)
    {
        const int holder = static_cast<int>(ProtocolNumber(args[i]));
        if (holder > 0 && requester.teacher)
        {
            m_Requests.push_back(PendingRequest{requester.id, value, holder});
            any = true;
        }
    }
    m_Server.SendTo(d.from, {QVTag::TransferReply, any ? "1" : "0"});
    if (!m_RequestActive)
        SendNextRequest();
}

// The caller holds m_Mutex. The request sent stays at the front so that OnFileRequestAnswer can
// match its holder; unreachable holders are reported to the requester and dropped until a send
// succeeds or the queue is empty.
void FakeStreamRelay::SendNextRequest()
{
    while (!m_Requests.empty())
    {
        const PendingRequest& r = m_Requests.front();
        if (m_Server.SendToClient(r.holderId, {QVTag::FileRequest, std::to_string(r.requesterId), r.value}))
        {
            m_RequestActive = true;
            return;
        }
        m_Server.SendToClient(r.requesterId, {QVTag::FileRequestRejected, std::to_string(r.holderId)});
        m_Requests.pop_front();
    }
}

void FakeStreamRelay::OnFileRequestAnswer(const Datagram& d)
{
    FakeClientEntry holder;
    if (!FindSender(d.from, holder))
        return;
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (m_Requests.empty() || m_Requests.front().holderId != holder.id)
        return;
    // A copy, since pop_front destroys the element and r is read afterwards.
    const PendingRequest r = m_Requests.front();
    m_Requests.pop_front();
    const Args args = d.Args();
    if (!args.empty() && ProtocolNumber(args[0]) != 0)
        return; // the holder's SendFiles follows; the next request waits for it
    m_Server.SendToClient(r.requesterId, {QVTag::FileRequestRejected, std::to_string(r.holderId)});
    m_RequestActive = false;
    SendNextRequest();
}

} // namespace TestSupport
