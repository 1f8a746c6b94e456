#include "TestSupport/FakeQuorvisServer.h"

#include "Protocol/QVMessageTags.h"

#include <cstdlib>

namespace TestSupport {

namespace {

// How long the serving thread waits for a datagram before it looks at its
// polls and its stop flag again.
constexpr int kServeSliceMs = 10;

std::string Arg(const std::vector<std::string>& args, size_t i, const std::string& fallback = std::string())
{
    return i < args.size() ? args[i] : fallback;
}

std::string NoIdToEmpty(const std::string& s)
{
    return s == QVProtocol::kNoId ? std::string() : s;
}

} // namespace

long long ProtocolNumber(const std::string& text)
{
    return std::strtoll(text.c_str(), nullptr, 10);
}

FakeQuorvisServer::FakeQuorvisServer(const std::string& ip, uint16_t port)
    : m_Peer(ip, port, false)
    , m_Start(std::chrono::steady_clock::now())
    , m_PingAnswer{QVProtocol::kProtocolVersionText, QVProtocol::kProtocolVersionText}
{
    m_Thread = std::thread([this] { Run(); });
}

FakeQuorvisServer::~FakeQuorvisServer()
{
    m_Stop = true;
    if (m_Thread.joinable())
        m_Thread.join();
}

UdpEndpoint FakeQuorvisServer::Endpoint() const
{
    std::string ip = m_Peer.Ip() == "0.0.0.0" ? std::string("127.0.0.1") : m_Peer.Ip();
    return UdpEndpoint{ip, m_Peer.Port()};
}

std::string FakeQuorvisServer::AddressText() const
{
    UdpEndpoint e = Endpoint();
    return e.ip + ":" + std::to_string(e.port);
}

void FakeQuorvisServer::SetRunning(bool running)
{
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    m_Running = running;
}

void FakeQuorvisServer::SetPasswordDigest(const std::string& digest)
{
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    m_PasswordDigest = digest;
}

void FakeQuorvisServer::SetIdentifyReconnectingClients(bool on)
{
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    m_IdentifyReconnecting = on;
}

void FakeQuorvisServer::SetPingAnswer(const std::vector<std::string>& arguments)
{
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    m_PingAnswer = arguments;
}

void FakeQuorvisServer::SetExtraPing2Answers(const std::vector<std::vector<std::string>>& answers)
{
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    m_ExtraPing2Answers = answers;
}

void FakeQuorvisServer::SetAccessFilter(std::function<bool(const UdpEndpoint&)> admit)
{
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    m_Admit = std::move(admit);
}

void FakeQuorvisServer::SetPolling(int intervalMs, int timeoutMs)
{
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    m_PollIntervalMs = intervalMs;
    m_TimeoutMs = timeoutMs;
}

void FakeQuorvisServer::Script(const std::string& tag, Handler handler)
{
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    m_Scripts[tag] = std::move(handler);
}

void FakeQuorvisServer::Silence(const std::string& tag)
{
    Script(tag, [](FakeQuorvisServer&, const Datagram&) {});
}

void FakeQuorvisServer::Unscript(const std::string& tag)
{
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    m_Scripts.erase(tag);
}

bool FakeQuorvisServer::SendTo(const UdpEndpoint& to, const std::vector<std::string>& message)
{
    return m_Peer.Send(message, to);
}

bool FakeQuorvisServer::SendBytesTo(const UdpEndpoint& to, const std::string& bytes)
{
    return m_Peer.SendBytes(bytes, to);
}

bool FakeQuorvisServer::SendToClient(int clientId, const std::vector<std::string>& message)
{
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    FakeClientEntry* c = FindById(clientId);
    return c && SendTo(c->address, message);
}

bool FakeQuorvisServer::PollClient(int clientId)
{
    return SendToClient(clientId, {QVTag::Poll, std::to_string(SecondsSinceStart())});
}

bool FakeQuorvisServer::WarnClient(int clientId, const std::string& text)
{
    return SendToClient(clientId, {QVTag::Warning, text});
}

std::vector<Datagram> FakeQuorvisServer::Received() const
{
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    return m_Received;
}

size_t FakeQuorvisServer::CountReceived(const std::string& tag) const
{
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    size_t n = 0;
    for (const auto& d : m_Received)
        if (d.Tag() == tag)
            ++n;
    return n;
}

bool FakeQuorvisServer::WaitForMessage(const std::string& tag, Datagram* out, int timeoutMs, size_t count) const
{
    std::unique_lock<std::recursive_mutex> lock(m_Mutex);
    auto deadline = Now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        size_t seen = 0;
        for (const auto& d : m_Received) {
            if (d.Tag() == tag && ++seen == count) {
                if (out)
                    *out = d;
                return true;
            }
        }
        if (m_Changed.wait_until(lock, deadline) == std::cv_status::timeout && Now() >= deadline)
            return false;
    }
}

std::vector<FakeClientEntry> FakeQuorvisServer::Clients() const
{
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    return m_Clients;
}

bool FakeQuorvisServer::FindClient(int clientId, FakeClientEntry& out) const
{
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    for (const auto& c : m_Clients) {
        if (c.id == clientId) {
            out = c;
            return true;
        }
    }
    return false;
}

bool FakeQuorvisServer::WaitForClientCount(size_t count, int timeoutMs) const
{
    std::unique_lock<std::recursive_mutex> lock(m_Mutex);
    return m_Changed.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                              [&] { return m_Clients.size() == count; });
}

int FakeQuorvisServer::SecondsSinceStart() const
{
    return static_cast<int>(std::chrono::duration_cast<std::chrono::seconds>(Now() - m_Start).count());
}

void FakeQuorvisServer::Run()
{
    while (!m_Stop) {
        Datagram d;
        if (m_Peer.Receive(d, kServeSliceMs)) {
            std::lock_guard<std::recursive_mutex> lock(m_Mutex);
            m_Received.push_back(d);
            Handle(d);
            m_Changed.notify_all();
        }
        std::lock_guard<std::recursive_mutex> lock(m_Mutex);
        PollTick();
    }
}

FakeClientEntry* FakeQuorvisServer::FindByAddress(const UdpEndpoint& a)
{
    for (auto& c : m_Clients)
        if (c.address == a)
            return &c;
    return nullptr;
}

FakeClientEntry* FakeQuorvisServer::FindById(int id)
{
    for (auto& c : m_Clients)
        if (c.id == id)
            return &c;
    return nullptr;
}

void FakeQuorvisServer::Handle(const Datagram& d)
{
    if (m_Admit && !m_Admit(d.from))
        return;
    std::vector<std::string> strings = d.Strings();
    if (strings.empty())
        return;
    const std::string tag = strings.front();
    std::vector<std::string> args(strings.begin() + 1, strings.end());

    auto script = m_Scripts.find(tag);
    if (script != m_Scripts.end()) {
        Handler handler = script->second; // the handler may unscript itself
        handler(*this, d);
        return;
    }
    HandleDefault(d, tag, args);
}

void FakeQuorvisServer::HandleDefault(const Datagram& d, const std::string& tag, const std::vector<std::string>& args)
{
    const UdpEndpoint& from = d.from;
    if (!m_Running) {
        SendTo(from, {QVTag::ClosingNotice, std::to_string(QVProtocol::kReasonNotRunning)});
        return;
    }
    if (tag == QVTag::Ping || tag == QVTag::Ping2) {
        std::vector<std::string> answer{tag};
        answer.insert(answer.end(), m_PingAnswer.begin(), m_PingAnswer.end());
        SendTo(from, answer);
        if (tag == QVTag::Ping2) {
            for (const auto& extra : m_ExtraPing2Answers) {
                std::vector<std::string> m{QVTag::Ping2};
                m.insert(m.end(), extra.begin(), extra.end());
                SendTo(from, m);
            }
        }
        return;
    }
    if (tag == QVTag::SessionStart) {
        HandleSessionStart(from, args);
        return;
    }
    if (tag == QVTag::Exit) {
        for (auto it = m_Clients.begin(); it != m_Clients.end(); ++it) {
            if (it->address == from) {
                m_Clients.erase(it);
                break;
            }
        }
        SendTo(from, {QVTag::ClosingNotice});
        return;
    }
    FakeClientEntry* c = FindByAddress(from);
    if (tag == QVTag::PollAnswer) {
        if (!c) {
            SendTo(from, {QVTag::ClosingNotice});
            return;
        }
        c->lastHeard = Now();
        return;
    }
    if (tag == QVTag::TakeTeacherRole) {
        // No built-in password: an empty digest refuses everyone.
        if (c && !m_PasswordDigest.empty() && Arg(args, 0) == m_PasswordDigest) {
            c->teacher = true;
            SendTo(from, {QVTag::TeacherGranted});
        } else {
            SendTo(from, {QVTag::TeacherRefused});
        }
        return;
    }
    if (tag == QVTag::ReleaseTeacherRole) {
        bool was = c && c->teacher;
        if (c)
            c->teacher = false;
        SendTo(from, {QVTag::ReleaseTeacherReply, was ? "1" : "0"});
        return;
    }
    if (tag == QVTag::StopRequestedFiles) {
        SendTo(from, {QVTag::StopRequestedFilesReply, "0"});
        return;
    }
    if (!c)
        return; // the classroom messages of an unknown copy get no answer
    if (tag == QVTag::ListClients)
        HandleListClients(*c, args);
    else if (tag == QVTag::StudentRequest)
        HandleStudentRequest(*c, args);
    else if (tag == QVTag::ScoreName) {
        std::string name = Arg(args, 0);
        c->scoreName = name == QVProtocol::kNoScoreName ? std::string() : name;
    } else if (tag == QVTag::NotifyClients) {
        for (const auto& a : args) {
            long long id = ProtocolNumber(a);
            if (id > 0)
                SendToClient(static_cast<int>(id), {QVTag::Notice});
        }
    } else if (tag == QVTag::SendFiles)
        HandleSendFiles(*c, args);
    else if (tag == QVTag::RequestFiles)
        HandleRequestFiles(*c, args);
    // StreamsReady, StreamReceipt, FileRequestAnswer and unknown tags: recorded only.
}

void FakeQuorvisServer::HandleSessionStart(const UdpEndpoint& from, const std::vector<std::string>& args)
{
    FakeClientEntry e;
    e.version = Arg(args, 0, QVProtocol::kDefaultVersion);
    e.feature = Arg(args, 1, QVProtocol::kDefaultFeature);
    e.uid = NoIdToEmpty(Arg(args, 2));
    e.protocol = args.size() > 3 ? static_cast<int>(ProtocolNumber(args[3])) : QVProtocol::kMissingProtocolVersion;
    e.clientNumber = ProtocolNumber(Arg(args, 4));
    e.machineId = NoIdToEmpty(Arg(args, 5));
    e.computerName = Arg(args, 6);
    e.userName = Arg(args, 7);
    int heldId = static_cast<int>(ProtocolNumber(Arg(args, 8)));
    long long lowestServer = ProtocolNumber(Arg(args, 9));

    if (e.protocol < QVProtocol::kProtocolVersion || lowestServer > QVProtocol::kProtocolVersion) {
        SendTo(from, {QVTag::ClosingNotice, QVProtocol::kProtocolVersionText});
        return;
    }
    FakeClientEntry* existing = nullptr;
    if (m_IdentifyReconnecting && !e.machineId.empty()) {
        for (auto& c : m_Clients)
            if (c.machineId == e.machineId) {
                existing = &c;
                break;
            }
    }
    if (!existing && heldId != 0)
        existing = FindById(heldId);
    if (existing) {
        existing->address = from;
        existing->clientNumber = e.clientNumber;
        existing->lastHeard = Now();
        SendTo(from, {QVTag::SessionReply, std::to_string(existing->id)});
        return;
    }
    if (!e.uid.empty()) {
        for (const auto& c : m_Clients)
            if (c.uid == e.uid) {
                SendTo(from, {QVTag::DuplicateIdRefusal});
                return;
            }
    }
    e.id = m_NextClientId++;
    e.address = from;
    e.lastHeard = Now();
    e.nextPoll = Now();
    m_Clients.push_back(e);
    SendTo(from, {QVTag::SessionReply, std::to_string(e.id)});
}

void FakeQuorvisServer::HandleListClients(FakeClientEntry& c, const std::vector<std::string>& args)
{
    if (!c.teacher) {
        SendTo(c.address, {QVTag::ClientList});
        return;
    }
    bool students = ProtocolNumber(Arg(args, 0, "1")) != 0;
    bool teachers = ProtocolNumber(Arg(args, 1, "0")) != 0;
    std::vector<std::string> reply{QVTag::ClientList};
    for (const auto& e : m_Clients) {
        if (e.teacher ? !teachers : !students)
            continue;
        reply.insert(reply.end(), {std::to_string(e.id), e.computerName, e.teacher ? "1" : "0", e.frozen ? "1" : "0",
                                   e.userName, e.scoreName, QVProtocol::kClientListReservedField});
    }
    SendTo(c.address, reply);
}

void FakeQuorvisServer::HandleStudentRequest(FakeClientEntry& c, const std::vector<std::string>& args)
{
    bool done = false;
    if (c.teacher && args.size() >= 2) {
        FakeClientEntry* student = FindById(static_cast<int>(ProtocolNumber(args[0])));
        bool freeze = ProtocolNumber(args[1]) != 0;
        if (student && SendTo(student->address, {QVTag::FreezeNotice, freeze ? "1" : "0", std::to_string(c.id),
                                                 Arg(args, 2)})) {
            student->frozen = freeze;
            done = true;
        }
    }
    SendTo(c.address, {QVTag::StudentRequestReply, done ? "1" : "0"});
}

void FakeQuorvisServer::HandleSendFiles(FakeClientEntry& c, const std::vector<std::string>& args)
{
    // count, ids, value, count of names, names, requested flag: exactly these.
    bool valid = false;
    bool requested = false;
    if (!args.empty()) {
        long long ids = ProtocolNumber(args[0]);
        if (ids >= 0 && static_cast<unsigned long long>(ids) + 2 < args.size()) {
            size_t namesAt = static_cast<size_t>(ids) + 2;
            long long names = ProtocolNumber(args[namesAt]);
            if (names >= 0 && namesAt + 1 + static_cast<unsigned long long>(names) + 1 == args.size()) {
                valid = true;
                requested = ProtocolNumber(args.back()) != 0;
            }
        }
    }
    SendTo(c.address, {QVTag::TransferReply, valid && (c.teacher || requested) ? "1" : "0"});
}

void FakeQuorvisServer::HandleRequestFiles(FakeClientEntry& c, const std::vector<std::string>& args)
{
    if (args.empty() || ProtocolNumber(args[0]) < 1)
        return;
    bool any = false;
    long long count = ProtocolNumber(args[0]);
    for (long long i = 1; i <= count && static_cast<size_t>(i) < args.size(); ++i)
        any = any || ProtocolNumber(args[static_cast<size_t>(i)]) > 0;
    SendTo(c.address, {QVTag::TransferReply, c.teacher && any ? "1" : "0"});
}

void FakeQuorvisServer::PollTick()
{
    if (!m_Running || (m_PollIntervalMs <= 0 && m_TimeoutMs <= 0))
        return;
    auto now = Now();
    for (auto it = m_Clients.begin(); it != m_Clients.end();) {
        if (m_TimeoutMs > 0 && now - it->lastHeard > std::chrono::milliseconds(m_TimeoutMs)) {
            SendTo(it->address, {QVTag::ClosingNotice});
            it = m_Clients.erase(it);
            m_Changed.notify_all();
            continue;
        }
        if (m_PollIntervalMs > 0 && now >= it->nextPoll) {
            SendTo(it->address, {QVTag::Poll, std::to_string(SecondsSinceStart())});
            it->nextPoll = now + std::chrono::milliseconds(m_PollIntervalMs);
        }
        ++it;
    }
}

} // namespace TestSupport
