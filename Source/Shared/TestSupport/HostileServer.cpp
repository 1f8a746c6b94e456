/*
 * Makes a fake server misbehave towards a manager: replies that come late, repeated, cut short,
 * too long or with odd contents, and streams that do not end. The setters store settings under
 * m_Mutex or script further requests; Filter then rewrites outgoing replies, and the On...
 * handlers answer requests from copies of the settings. Delayed datagrams leave through one sender
 * thread, while endless or slow output runs on stream threads that stop on m_Stop or when a newer
 * stream takes their place. Destruction detaches the handlers first and joins the threads after.
 */
#include "TestSupport/HostileServer.h"

#include "Protocol/QVMessageTags.h"
#include "TestSupport/RawTcpLink.h"

#include <algorithm>
#include <cstring>

namespace TestSupport {

namespace {

// How the streams pace themselves: a burst of records, then a pause, so that they
// never fall quiet and yet leave the machine's other work a share.
constexpr int kStreamBurst = 64;
constexpr int kStreamPauseMs = 1;
// How often a link held open looks whether the server is going.
constexpr int kHeldLinkPauseMs = 50;
// The longest a stream sleeps before it looks whether it should stop.
constexpr int kStopLookMs = 10;
// How long the stream link waits for the manager's connection.
constexpr int kAcceptMs = 5000;
// The code a hostile acknowledgement fails with.
constexpr char kHostileCode[] = "301";
// What an oversized variable value grows by: a valid access pattern each time.
constexpr char kPatternPadding[] = ",10.0.0.1";

// Messages with other tags are left alone: Filter returns false for them.
bool IsReply(const std::string& tag)
{
    static const char* const kReplies[] = {QVTag::StatusHeader, QVTag::StatusClientRecord, QVTag::Acknowledgement,
                                           QVTag::VariableValue};
    return std::any_of(std::begin(kReplies), std::end(kReplies), [&](const char* reply) { return tag == reply; });
}

// The shifts are 24, 16, 8 and 0, so 0x01020304 becomes the bytes 01 02 03 04 whatever the
// machine's own byte order.
std::string BigEndian32(uint32_t value)
{
    std::string bytes(4, '\0');
    for (int i = 0; i < 4; ++i)
        bytes[static_cast<size_t>(i)] = static_cast<char>((value >> (24 - 8 * i)) & 0xFF);
    return bytes;
}

// Sleeps in slices, ending early once keepGoing() is false; returns keepGoing().
bool Pause(int ms, const std::function<bool()>& keepGoing)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (keepGoing())
    {
        const auto now = std::chrono::steady_clock::now();
        if (now >= end)
            return true;
        // A pause of 50 ms is slept in slices of at most 10 ms, so a stop is noticed after about
        // one slice instead of the whole pause.
        std::this_thread::sleep_for(
            std::min<std::chrono::steady_clock::duration>(end - now, std::chrono::milliseconds(kStopLookMs)));
    }
    return false;
}

} // namespace

// Terminal sequences that set the window title, clear the screen and turn text red, then a line
// break: printed as it stands, the text would alter the display and start a line of its own.
const char HostileServer::kHostileText[] = "\x1b]0;owned\x07\x1b[2J\x1b[31mred\r\nforged line";

std::vector<std::string> StatusRecord(const StatusClient& client)
{
    return {QVTag::StatusClientRecord,
            client.id,
            client.uid,
            client.address,
            client.connectedSeconds,
            client.nextPoll,
            client.lastResponse,
            client.machineId,
            client.teacher,
            client.computerName,
            client.userName};
}

// The sender thread starts inside the initializer list, so the members SendLater uses (m_Mutex,
// m_DelayedChanged, m_Delayed, m_Stop) must be declared before m_Sender.
HostileServer::HostileServer() :
    m_Server("127.0.0.1", FreeUdpAndTcpPort()),
    m_Management(m_Server),
    m_Sender([this] { SendLater(); })
{
    SetStatusClients(kDefaultClients);
    m_Server.SetSendFilter(
        [this](const UdpEndpoint& to, const std::vector<std::string>& message) { return Filter(to, message); });
    m_Server.Script(QVTag::StatusRequest, [this](FakeQuorvisServer&, const Datagram& d) { OnStatus(d); });
}

HostileServer::~HostileServer()
{
    // No handler of this object runs after these: each waits for a running one.
    m_Server.SetSendFilter(nullptr);
    for (const char* tag : {QVTag::StatusRequest, QVTag::CloseClientsRequest, QVTag::WarnClientsRequest,
                            QVTag::OpenStreamLinkRequest, QVTag::SendLogRequest})
        m_Server.Unscript(tag);
    m_Stop = true;
    {
        // The sender tests m_Stop and begins to wait without giving up m_Mutex in between.
        // Notifying under the same mutex cannot fall into that gap, where the wake-up would be
        // lost and join() would hang.
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_DelayedChanged.notify_all();
    }
    m_Sender.join();
    // The list also holds streams that ended long ago, since a thread is joined here and not when
    // it finishes. Joining happens outside the lock so that m_Mutex is not held while they wind
    // down.
    std::vector<std::thread> streams;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        streams.swap(m_Streams);
    }
    for (std::thread& stream : streams)
        stream.join();
}

void HostileServer::SetStatusClients(int count)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Clients.clear();
    for (int id = 1; id <= count; ++id)
    {
        StatusClient client;
        client.id = std::to_string(id);
        client.address = "127.0.0.2(" + std::to_string(40000 + id) + ")";
        client.userName = "User " + std::to_string(id);
        m_Clients.push_back(client);
    }
}

void HostileServer::SetStatusUptime(const std::string& uptime)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Uptime = uptime;
}

void HostileServer::SetStatusVersion(const std::string& version)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Version = version;
}

void HostileServer::EndlessStatusRecords()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_EndlessStatus = true;
}

void HostileServer::EndlessCloseRecords()
{
    for (const char* tag : {QVTag::CloseClientsRequest, QVTag::WarnClientsRequest})
        m_Server.Script(tag, [this](FakeQuorvisServer&, const Datagram& d) { OnCloseOrWarn(d); });
}

void HostileServer::OmitStatusHeader()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_OmitHeader = true;
}

// The text is sent as it is and need not be a number. An empty text brings back the true number of
// clients.
void HostileServer::StatusCount(const std::string& text)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Count = text;
}

// Uses the two ends of the signed 32-bit range. The records present now are changed, not ones set
// later.
void HostileServer::ExtremeStatusNumbers()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Uptime = "2147483647";
    for (StatusClient& client : m_Clients)
        client.lastResponse = "-2147483648";
}

void HostileServer::TrickleLogFrame(int intervalMs, uint32_t length)
{
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_TrickleMs = intervalMs;
        m_TrickleLength = length;
    }
    // Scripted after the settings are stored, so the first request handled already finds them.
    m_Server.Script(QVTag::OpenStreamLinkRequest,
                    [this](FakeQuorvisServer&, const Datagram& d) { OnOpenStreamLink(d); });
    m_Server.Script(QVTag::SendLogRequest, [this](FakeQuorvisServer&, const Datagram& d) { OnSendLog(d); });
}

void HostileServer::LogLinkBytes(const std::string& bytes)
{
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        // While this flag is set, OnSendLog sends the bytes and ignores the trickle settings.
        m_SendLogBytes = true;
        m_LogBytes = bytes;
    }
    m_Server.Script(QVTag::OpenStreamLinkRequest,
                    [this](FakeQuorvisServer&, const Datagram& d) { OnOpenStreamLink(d); });
    m_Server.Script(QVTag::SendLogRequest, [this](FakeQuorvisServer&, const Datagram& d) { OnSendLog(d); });
}

// The length and the digest cover the payload alone. For "abc" the frame is "MULT", 00 00 00 03,
// "abc", "EOM." and the digest of "abc".
std::string HostileServer::LogFrame(const std::string& payload)
{
    return "MULT" + BigEndian32(static_cast<uint32_t>(payload.size())) + payload + "EOM." + Md5Digest(payload);
}

std::string HostileServer::BigEndian(uint32_t value)
{
    return BigEndian32(value);
}

void HostileServer::LateReplies(int delayMs)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Conduct.delayMs = delayMs;
}

// With 0, Filter still takes the reply but sends no copy, so the reply is lost.
void HostileServer::RepeatReplies(int count)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Conduct.repeat = count;
}

void HostileServer::OversizedReplies()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Conduct.oversized = true;
}

void HostileServer::TruncatedReplies()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Conduct.truncated = true;
}

void HostileServer::WrongTypedValues()
{
    const std::pair<const char*, const char*> values[] = {
        {"PORT", "abc"},
        {"TIMEOUT", "-5"},
        {"VERBOSITY", "9"},
        {"IDENTIFY_RECONNECTING_CLIENTS", "yes"},
        {"ALLOWED_CLIENTS", "40658"},
        {"BLOCKED_CLIENTS", "10.0.0.*;rm"},
        {"ALLOWED_MANAGERS", "1.2.3.4.5"},
        {"BLOCKED_MANAGERS", "host.example"},
    };
    for (const auto& value : values)
        m_Management.SetVariable(value.first, value.second);
}

// A flag of its own marks the override, so an empty code can be sent too.
void HostileServer::AcknowledgementCode(const std::string& code)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Conduct.acknowledgementCode = true;
    m_Conduct.code = code;
}

void HostileServer::HostileTexts()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Conduct.hostileTexts = true;
    m_Version = kHostileText;
    for (StatusClient& client : m_Clients)
    {
        client.uid = kHostileText;
        client.address = kHostileText;
        client.computerName = kHostileText;
        client.userName = kHostileText;
    }
}

// The order of the steps matters: the code override comes after the hostile texts and so replaces
// their "301", a field is dropped next, and padding comes last so that the final message is the
// one over the limit. The message must not be empty, which Filter checks.
std::vector<std::string> HostileServer::Changed(std::vector<std::string> message, const Conduct& conduct) const
{
    const std::string tag = message[0];
    // Only an acknowledgement that carries a result: the end of a status reply stays one.
    if (conduct.hostileTexts && tag == QVTag::Acknowledgement && message.size() > 1)
        message = {tag, kHostileCode, kHostileText, kHostileText};
    if (conduct.hostileTexts && tag == QVTag::VariableValue)
        message = {tag, "1", kHostileText};
    if (conduct.acknowledgementCode && tag == QVTag::Acknowledgement)
    {
        // A bare acknowledgement, such as the one that ends a status reply, gains the code as its
        // second field.
        if (message.size() < 2)
            message.push_back(conduct.code);
        else
            message[1] = conduct.code;
    }
    // The tag itself stays: a message of one field is not shortened.
    if (conduct.truncated && message.size() > 1)
        message.pop_back();
    if (conduct.oversized)
    {
        if (message.size() < 2)
            message.emplace_back();
        std::string& last = message.back();
        // Packs again after each addition, so the loop ends at the first step that takes the
        // packed size past the limit.
        while (PackMessage(message).size() <= static_cast<size_t>(QVProtocol::kMaxDatagramBytes))
            last += tag == QVTag::VariableValue ? kPatternPadding : "xxxxxxxx";
    }
    return message;
}

// True means the reply was dealt with here, sent or queued; false leaves the sending to the
// server.
bool HostileServer::Filter(const UdpEndpoint& to, const std::vector<std::string>& message)
{
    if (message.empty() || !IsReply(message[0]))
        return false;
    Conduct conduct;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        // Works on a copy, so packing and sending happen without the lock.
        conduct = m_Conduct;
    }
    const std::string bytes = PackMessage(Changed(message, conduct));
    if (conduct.delayMs > 0)
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        const auto due = std::chrono::steady_clock::now() + std::chrono::milliseconds(conduct.delayMs);
        // The copies share one due time and leave back to back.
        for (int i = 0; i < conduct.repeat; ++i)
            m_Delayed.push_back(Delayed{due, to, bytes});
        m_DelayedChanged.notify_all();
        return true;
    }
    for (int i = 0; i < conduct.repeat; ++i)
        m_Server.SendBytesTo(to, bytes);
    return true;
}

// Datagrams still queued when m_Stop is set are not sent.
void HostileServer::SendLater()
{
    std::unique_lock<std::mutex> lock(m_Mutex);
    while (!m_Stop)
    {
        if (m_Delayed.empty())
        {
            m_DelayedChanged.wait(lock);
            continue;
        }
        // Looks at the front alone, so the queue goes out in the order it was filled: after a
        // change from 500 ms to 10 ms, a new reply still waits behind the older ones. The entry is
        // copied because it is popped before it is sent.
        const Delayed next = m_Delayed.front();
        if (std::chrono::steady_clock::now() < next.due)
        {
            m_DelayedChanged.wait_until(lock, next.due);
            continue;
        }
        m_Delayed.pop_front();
        // Unlocked while sending, so that Filter can queue further replies meanwhile.
        lock.unlock();
        m_Server.SendBytesTo(next.to, next.bytes);
        lock.lock();
    }
}

// Starting a stream ends the one before it on the same counter: the first holds number 1, the
// second raises the counter to 2, and the first then sees 1 != 2 and stops. The counter is
// captured by reference and must outlive the thread, so pass a member.
void HostileServer::Stream(std::atomic<unsigned>& generation,
                           std::function<void(const std::function<bool()>& keepGoing)> stream)
{
    const unsigned mine = ++generation;
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Streams.emplace_back([this, &generation, mine, stream] {
        stream([this, &generation, mine] { return !m_Stop && generation == mine; });
    });
}

void HostileServer::OnStatus(const Datagram& d)
{
    std::vector<StatusClient> clients;
    std::string uptime, version, count;
    bool endless = false;
    bool omitHeader = false;
    {
        // The settings are copied because SendTo runs Filter, which locks m_Mutex itself; sending
        // under this lock would deadlock.
        std::lock_guard<std::mutex> lock(m_Mutex);
        clients = m_Clients;
        uptime = m_Uptime;
        version = m_Version;
        count = m_Count.empty() ? std::to_string(m_Clients.size()) : m_Count;
        endless = m_EndlessStatus;
        omitHeader = m_OmitHeader;
    }
    // A new request ends the stream of the last one, as the real server replaces it.
    ++m_StatusStreams;
    if (!omitHeader)
        m_Server.SendTo(d.from, {QVTag::StatusHeader, uptime, "0", count, "", version, QVProtocol::kProtocolVersionText,
                                 std::to_string(SERVER_RUNNING)});
    for (const StatusClient& client : clients)
        m_Server.SendTo(d.from, StatusRecord(client));
    // The bare acknowledgement ends a status reply; an endless one goes on with records instead.
    if (!endless)
    {
        m_Server.SendTo(d.from, {QVTag::Acknowledgement});
        return;
    }
    const UdpEndpoint to = d.from;
    // Numbering carries on after the listed clients: with 3 of them the stream starts at id 4.
    Stream(m_StatusStreams, [this, to, first = clients.size() + 1](const std::function<bool()>& keepGoing) {
        for (size_t id = first; keepGoing();)
        {
            for (int i = 0; i < kStreamBurst; ++i, ++id)
            {
                StatusClient client;
                client.id = std::to_string(id);
                // The remainder keeps the number in brackets within 0 to 65535; id 65537 gives 1.
                client.address = "127.0.0.3(" + std::to_string(id % 65536) + ")";
                m_Server.SendBytesTo(to, PackMessage(StatusRecord(client)));
            }
            Pause(kStreamPauseMs, keepGoing);
        }
    });
}

void HostileServer::OnCloseOrWarn(const Datagram& d)
{
    // Close and warn requests share this counter, so a request of either kind ends the stream of
    // the other.
    ++m_CloseStreams;
    const UdpEndpoint to = d.from;
    Stream(m_CloseStreams, [this, to](const std::function<bool()>& keepGoing) {
        const std::string record = PackMessage({QVTag::StatusClientRecord, "Client:127.0.0.2(40001) (0,0)\n"});
        while (keepGoing())
        {
            for (int i = 0; i < kStreamBurst; ++i)
                m_Server.SendBytesTo(to, record);
            Pause(kStreamPauseMs, keepGoing);
        }
    });
}

void HostileServer::OnOpenStreamLink(const Datagram& d)
{
    std::unique_ptr<RawTcpListener> listener;
    try
    {
        // Listens before acknowledging, so that the manager can connect as soon as it reads the
        // reply. When the port cannot be opened, no acknowledgement goes out.
        listener = std::make_unique<RawTcpListener>(m_Server.Endpoint().ip, m_Server.Port());
    }
    catch (const std::exception&)
    {
        return;
    }
    m_Server.SendTo(d.from, {QVTag::Acknowledgement});
    // Waits without the lock, since this can take up to kAcceptMs and would hold up whatever needs
    // m_Mutex.
    std::unique_ptr<RawTcpStream> link = listener->Accept(kAcceptMs);
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Link = std::move(link);
}

void HostileServer::OnSendLog(const Datagram&)
{
    // Shared because the stream is kept in a std::function, which needs captures that can be
    // copied.
    std::shared_ptr<RawTcpStream> link;
    int intervalMs = 0;
    uint32_t length = 0;
    bool sendBytes = false;
    std::string bytes;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        // Takes the link away, so a second log request finds none until another link is opened.
        link = std::move(m_Link);
        intervalMs = m_TrickleMs;
        length = m_TrickleLength;
        sendBytes = m_SendLogBytes;
        bytes = m_LogBytes;
    }
    if (!link)
        return;
    if (sendBytes)
    {
        // Held open until the server goes: the manager's reading must end on what came.
        Stream(m_LogStreams, [link, bytes](const std::function<bool()>& keepGoing) {
            if (link->SendAll(bytes))
                while (Pause(kHeldLinkPauseMs, keepGoing))
                {
                }
        });
        return;
    }
    // With length 5 and an interval of 200 ms, the header goes out at once, then one byte every
    // 200 ms, and the trailer after about a second.
    Stream(m_LogStreams, [link, intervalMs, length](const std::function<bool()>& keepGoing) {
        if (!link->SendAll("MULT" + BigEndian32(length)))
            return;
        std::string sent;
        while (sent.size() < length && Pause(intervalMs, keepGoing))
        {
            sent += 'L';
            if (!link->SendAll("L"))
                return;
        }
        // A stream stopped early has sent fewer bytes than announced and gets no trailer.
        if (sent.size() == length)
            link->SendAll("EOM." + Md5Digest(sent));
    });
}

} // namespace TestSupport
