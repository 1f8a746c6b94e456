/*
 * Plays the server's side of the datagram protocol in a background thread, so that tests can drive
 * a client or manager against it and look at what arrived. Run receives a datagram, records it and
 * hands it to Handle, which applies the admission filter, then a scripted handler if one is set
 * for the tag, then the manager or the classroom answers. The serving thread and the test's calls
 * share the client list, the records and the settings under one recursive mutex, and m_Changed
 * wakes the waiting calls. Only the send filter has a mutex of its own.
 */
#include "TestSupport/FakeQuorvisServer.h"

#include "Protocol/QVMessageTags.h"
#include "Protocol/QVServerVariables.h"
#include "Protocol/QVStatusRecord.h"

#include <algorithm>
#include <cstdlib>

namespace TestSupport {

namespace {

// How long the serving thread waits for a datagram before it looks at its
// polls and its stop flag again.
constexpr int kServeSliceMs = 10;

// Messages may leave out trailing arguments, so an index past the end gives the fallback instead
// of reading outside the vector.
std::string Arg(const std::vector<std::string>& args, size_t i, const std::string& fallback = std::string())
{
    return i < args.size() ? args[i] : fallback;
}

// Turns the protocol's "no id" marker into an empty string, so the session code can test for a
// missing id with empty() alone.
std::string NoIdToEmpty(const std::string& s)
{
    return s == QVProtocol::kNoId ? std::string() : s;
}

// The empty string is refused too, which is what makes IsDottedQuad reject an empty part as in
// "1..2.3".
bool IsDigits(const std::string& s)
{
    return !s.empty() && s.find_first_not_of("0123456789") == std::string::npos;
}

// Both the length and the alphabet must match; upper case hex digits are refused because digests
// are compared as plain text.
bool IsLowerHexDigest(const std::string& s)
{
    return s.size() == QVProtocol::kPasswordDigestLength &&
           s.find_first_not_of("0123456789abcdef") == std::string::npos;
}

// "a.b.c.d" or "a.b.c.d:port" (a close or warn selector naming an address).
bool IsDottedQuad(const std::string& s)
{
    int parts = 0;
    size_t start = 0;
    for (;;)
    {
        size_t dot = s.find('.', start);
        if (!IsDigits(s.substr(start, dot == std::string::npos ? std::string::npos : dot - start)))
            return false;
        ++parts;
        if (dot == std::string::npos)
            return parts == 4;
        start = dot + 1;
    }
}

} // namespace

// Decides two things in Handle: which admission filter applies, and whether HandleManager or
// HandleDefault answers. A manager tag left out of this table would be treated as a classroom
// message.
static bool IsManagerTag(const std::string& tag)
{
    static const char* const kTags[] = {
        QVTag::StatusRequest,         QVTag::CloseClientsRequest,    QVTag::WarnClientsRequest,
        QVTag::SendLogRequest,        QVTag::LogMarkRequest,         QVTag::LogCommentRequest,
        QVTag::LogStatusRequest,      QVTag::ReopenLogRequest,       QVTag::RestartStateRequest,
        QVTag::OpenStreamLinkRequest, QVTag::CloseStreamLinkRequest, QVTag::StartServerRequest,
        QVTag::StopServerRequest,     QVTag::RestartServerRequest,   QVTag::QuitServerRequest,
        QVTag::GetVariableRequest,    QVTag::SetVariableRequest,
    };
    for (const char* t : kTags)
        if (tag == t)
            return true;
    return false;
}

// Reads the leading decimal number and ignores what follows, so "12x" gives 12. Text without a
// number, the empty string included, gives 0, and a value out of range is held at the limit of
// long long. Callers rely on the 0 for arguments that were left out.
long long ProtocolNumber(const std::string& text)
{
    return std::strtoll(text.c_str(), nullptr, 10);
}

FakeQuorvisServer::FakeQuorvisServer(const std::string& ip, uint16_t port) :
    m_Peer(ip, port, false),
    m_Start(std::chrono::steady_clock::now()),
    m_PingAnswer{QVProtocol::kProtocolVersionText, QVProtocol::kProtocolVersionText}
{
    // These are texts for the variable requests and do not steer the server: admission comes from
    // the filter functions, and the client timeout from SetPolling. The teacher password and the
    // reconnect setting are not in the map because they have fields of their own. PORT takes the
    // port reported by the socket, not the constructor's argument.
    m_Variables = {{"ALLOWED_CLIENTS", "127.0.0.1,*.*.*.*"},
                   {"BLOCKED_CLIENTS", ""},
                   {"ALLOWED_MANAGERS", "127.0.0.1"},
                   {"BLOCKED_MANAGERS", ""},
                   {"PORT", std::to_string(m_Peer.Port())},
                   {"TIMEOUT", "300"},
                   {"VERBOSITY", "1"}};
    // Started last, since Run uses the other members at once and must find them filled in.
    m_Thread = std::thread([this] { Run(); });
}

// The serving thread sees m_Stop after its current receive slice and the work in hand, so the join
// is normally short. Destroying the object while holding m_Mutex in the same thread would
// deadlock, as Run needs that mutex to finish its round.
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

// Changes the state alone: clients keep their entries and are told nothing. A manager's stop
// request, in contrast, closes the clients first.
void FakeQuorvisServer::SetRunning(bool running)
{
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    m_State = running ? SERVER_RUNNING : SERVER_CONFIGURING;
}

QVServerRunState FakeQuorvisServer::GetState() const
{
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    return m_State;
}

// The filter runs in the serving thread with m_Mutex held, and an empty function admits everyone.
// It covers the manager tags only; SetAccessFilter covers the others.
void FakeQuorvisServer::SetManagerFilter(std::function<bool(const UdpEndpoint&)> admit)
{
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    m_AdmitManager = std::move(admit);
}

std::string FakeQuorvisServer::GetVariable(const std::string& name) const
{
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    // The password digest and the reconnect setting are read from their own fields, so that the
    // value reported is the one the protocol code uses. Other names come from the map, and one
    // that is not there gives an empty string.
    const QVServerVariable variable = VariableIndexFromName(name);
    if (variable == VARIABLE_TEACHER_PASSWORD)
        return m_PasswordDigest;
    if (variable == VARIABLE_IDENTIFY_RECONNECTING_CLIENTS)
        return m_IdentifyReconnecting ? "1" : "0";
    auto it = m_Variables.find(name);
    return it == m_Variables.end() ? std::string() : it->second;
}

bool FakeQuorvisServer::QuitRequested() const
{
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    return m_QuitRequested;
}

bool FakeQuorvisServer::RestartRequested() const
{
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    return m_RestartRequested;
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

// These arguments follow the tag in the answer to both kinds of ping. The constructor's default is
// the protocol version text twice.
void FakeQuorvisServer::SetPingAnswer(const std::vector<std::string>& arguments)
{
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    m_PingAnswer = arguments;
}

// Each inner vector becomes one more Ping2 datagram after the normal answer. A plain Ping does not
// get them.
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

// Zero or less switches off the poll or the timeout separately. Both are checked by PollTick
// between receives, so they are accurate only to about one receive slice.
void FakeQuorvisServer::SetPolling(int intervalMs, int timeoutMs)
{
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    m_PollIntervalMs = intervalMs;
    m_TimeoutMs = timeoutMs;
}

// A scripted handler replaces the built-in answer for its tag completely, and a second call for
// the same tag replaces the first handler. It runs in the serving thread with m_Mutex held, so it
// may call this object's methods, but a handler that blocks also stops receiving and polling.
void FakeQuorvisServer::Script(const std::string& tag, Handler handler)
{
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    m_Scripts[tag] = std::move(handler);
}

// An empty handler suppresses the answer, while the datagram is still recorded and can be waited
// for.
void FakeQuorvisServer::Silence(const std::string& tag)
{
    Script(tag, [](FakeQuorvisServer&, const Datagram&) {});
}

void FakeQuorvisServer::Unscript(const std::string& tag)
{
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    m_Scripts.erase(tag);
}

void FakeQuorvisServer::SetSendFilter(SendFilter filter)
{
    std::lock_guard<std::mutex> lock(m_FilterMutex);
    m_SendFilter = std::move(filter);
}

bool FakeQuorvisServer::SendTo(const UdpEndpoint& to, const std::vector<std::string>& message)
{
    SendFilter filter;
    {
        // The filter is copied so that it runs without m_FilterMutex held; it can then replace
        // itself through SetSendFilter without a deadlock.
        std::lock_guard<std::mutex> lock(m_FilterMutex);
        filter = m_SendFilter;
    }
    // A filter that returns true has taken the message over. Nothing goes out, yet the caller is
    // told the send succeeded, so a test can imitate a datagram lost on the way.
    if (filter && filter(to, message))
        return true;
    return m_Peer.Send(message, to);
}

bool FakeQuorvisServer::SendTo(const UdpEndpoint& to, const std::string& tag, const std::vector<std::string>& arguments)
{
    std::vector<std::string> message{tag};
    message.insert(message.end(), arguments.begin(), arguments.end());
    return SendTo(to, message);
}

// Sends the bytes as they are, without the message encoding and without asking the send filter.
bool FakeQuorvisServer::SendBytesTo(const UdpEndpoint& to, const std::string& bytes)
{
    return m_Peer.SendBytes(bytes, to);
}

bool FakeQuorvisServer::SendToClient(int clientId, const std::vector<std::string>& message)
{
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    FakeClientEntry* c = FindById(clientId);
    // An unknown id gives false without sending. The lock is kept during the send because c points
    // into m_Clients, where another thread's change could invalidate it.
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

// Waits until the count-th datagram with this tag has been recorded, counting from one and
// including those that came before the call. With count 2 and one match already recorded, the next
// match ends the wait. On a timeout out is left unchanged.
bool FakeQuorvisServer::WaitForMessage(const std::string& tag, Datagram* out, int timeoutMs, size_t count) const
{
    std::unique_lock<std::recursive_mutex> lock(m_Mutex);
    auto deadline = Now() + std::chrono::milliseconds(timeoutMs);
    for (;;)
    {
        size_t seen = 0;
        for (const auto& d : m_Received)
        {
            // seen grows only when the tag matches, because the second half of the condition is
            // not evaluated otherwise.
            if (d.Tag() == tag && ++seen == count)
            {
                if (out)
                    *out = d;
                return true;
            }
        }
        // The wait releases the mutex so that the serving thread can record more. A wake-up for
        // some other message just scans the list again, against the same fixed deadline.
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
    for (const auto& c : m_Clients)
    {
        if (c.id == clientId)
        {
            out = c;
            return true;
        }
    }
    return false;
}

bool FakeQuorvisServer::WaitForClientCount(size_t count, int timeoutMs) const
{
    std::unique_lock<std::recursive_mutex> lock(m_Mutex);
    // Tests for an exact count, and returns at once if it already holds. A count that is passed
    // through between two wake-ups can be missed.
    return m_Changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return m_Clients.size() == count; });
}

int FakeQuorvisServer::SecondsSinceStart() const
{
    return static_cast<int>(std::chrono::duration_cast<std::chrono::seconds>(Now() - m_Start).count());
}

void FakeQuorvisServer::Run()
{
    while (!m_Stop)
    {
        Datagram d;
        // Receives without m_Mutex, so test threads can get in while the server waits.
        if (m_Peer.Receive(d, kServeSliceMs))
        {
            std::lock_guard<std::recursive_mutex> lock(m_Mutex);
            // Recorded before it is handled, so refused and silenced datagrams are in the list
            // too. The lock is held until the handling is done, so a waiter that sees the message
            // also sees its effects, such as a new client entry.
            m_Received.push_back(d);
            Handle(d);
            m_Changed.notify_all();
        }
        std::lock_guard<std::recursive_mutex> lock(m_Mutex);
        PollTick();
    }
}

// The pointer leads into m_Clients and is good only until an entry is added or erased. The caller
// must hold m_Mutex; the same goes for FindById.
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
    std::vector<std::string> strings = d.Strings();
    if (strings.empty())
        return;
    const std::string tag = strings.front();
    const bool managerTag = IsManagerTag(tag);
    const auto& admit = managerTag ? m_AdmitManager : m_Admit;
    // A refused sender gets no answer at all, not even a ClosingNotice.
    if (admit && !admit(d.from))
        return;
    std::vector<std::string> args(strings.begin() + 1, strings.end());

    // Scripts come before the built-in answers and before the check of the run state, so a
    // scripted tag is answered even while the server is not running.
    auto script = m_Scripts.find(tag);
    if (script != m_Scripts.end())
    {
        Handler handler = script->second; // the handler may unscript itself
        handler(*this, d);
        return;
    }
    // Manager messages end here whether or not they were answered, so they are handled in the
    // configuring state too and never reach the refusal in HandleDefault.
    if (HandleManager(d, tag, args))
        return;
    HandleDefault(d, tag, args);
}

void FakeQuorvisServer::HandleDefault(const Datagram& d, const std::string& tag, const std::vector<std::string>& args)
{
    const UdpEndpoint& from = d.from;
    // Comes before everything else, so in this state even a ping is answered with the closing
    // notice and its reason.
    if (m_State != SERVER_RUNNING)
    {
        SendTo(from, {QVTag::ClosingNotice, std::to_string(QVProtocol::kReasonNotRunning)});
        return;
    }
    if (tag == QVTag::Ping || tag == QVTag::Ping2)
    {
        std::vector<std::string> answer{tag};
        answer.insert(answer.end(), m_PingAnswer.begin(), m_PingAnswer.end());
        SendTo(from, answer);
        if (tag == QVTag::Ping2)
        {
            for (const auto& extra : m_ExtraPing2Answers)
            {
                std::vector<std::string> m{QVTag::Ping2};
                m.insert(m.end(), extra.begin(), extra.end());
                SendTo(from, m);
            }
        }
        return;
    }
    if (tag == QVTag::SessionStart)
    {
        HandleSessionStart(from, args);
        return;
    }
    if (tag == QVTag::Exit)
    {
        for (auto it = m_Clients.begin(); it != m_Clients.end(); ++it)
        {
            // Leaving the loop right after the erase matters because the iterator is no longer
            // valid. The notice below is sent even if the sender had no entry.
            if (it->address == from)
            {
                m_Clients.erase(it);
                break;
            }
        }
        SendTo(from, {QVTag::ClosingNotice});
        return;
    }
    FakeClientEntry* c = FindByAddress(from);
    if (tag == QVTag::PollAnswer)
    {
        // An answer from an address without an entry, for example after a timeout removed it, gets
        // a ClosingNotice, which tells that client its session is gone.
        if (!c)
        {
            SendTo(from, {QVTag::ClosingNotice});
            return;
        }
        c->lastHeard = Now();
        return;
    }
    if (tag == QVTag::TakeTeacherRole)
    {
        // No built-in password: an empty digest refuses everyone.
        if (c && !m_PasswordDigest.empty() && Arg(args, 0) == m_PasswordDigest)
        {
            c->teacher = true;
            SendTo(from, {QVTag::TeacherGranted});
        }
        else
        {
            SendTo(from, {QVTag::TeacherRefused});
        }
        return;
    }
    if (tag == QVTag::ReleaseTeacherRole)
    {
        // The reply reports whether the sender held the role before this message, so a second
        // release, or one from an unknown address, is answered with "0".
        bool was = c && c->teacher;
        if (c)
            c->teacher = false;
        SendTo(from, {QVTag::ReleaseTeacherReply, was ? "1" : "0"});
        return;
    }
    if (tag == QVTag::StopRequestedFiles)
    {
        SendTo(from, {QVTag::StopRequestedFilesReply, "0"});
        return;
    }
    if (!c)
        return; // the classroom messages of an unknown copy get no answer
    if (tag == QVTag::ListClients)
        HandleListClients(*c, args);
    else if (tag == QVTag::StudentRequest)
        HandleStudentRequest(*c, args);
    else if (tag == QVTag::ScoreName)
    {
        std::string name = Arg(args, 0);
        c->scoreName = name == QVProtocol::kNoScoreName ? std::string() : name;
    }
    else if (tag == QVTag::NotifyClients)
    {
        for (const auto& a : args)
        {
            // Text that is no number becomes 0 and is skipped, and ids without an entry are passed
            // over by SendToClient.
            long long id = ProtocolNumber(a);
            if (id > 0)
                SendToClient(static_cast<int>(id), {QVTag::Notice});
        }
    }
    else if (tag == QVTag::SendFiles)
        HandleSendFiles(*c, args);
    else if (tag == QVTag::RequestFiles)
        HandleRequestFiles(*c, args);
    // StreamsReady, StreamReceipt, FileRequestAnswer and unknown tags: recorded only.
}

// Works in a fixed order: refuse an unsuitable protocol, reattach a known client, refuse a
// duplicate id, and only then create an entry. Reattaching must precede the duplicate check, or a
// returning client would be refused because of its own old entry.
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

    // The client must speak at least this server's protocol, and must not demand a newer server
    // than this one. A missing protocol argument takes kMissingProtocolVersion, while a missing
    // lowest server version counts as 0 and demands nothing.
    if (e.protocol < QVProtocol::kProtocolVersion || lowestServer > QVProtocol::kProtocolVersion)
    {
        SendTo(from, {QVTag::ClosingNotice, QVProtocol::kProtocolVersionText});
        return;
    }
    FakeClientEntry* existing = nullptr;
    // The machine id is tried first and only when the setting is on. The held id is the second
    // choice and does not depend on the setting; 0 means that the client holds none.
    if (m_IdentifyReconnecting && !e.machineId.empty())
    {
        for (auto& c : m_Clients)
            if (c.machineId == e.machineId)
            {
                existing = &c;
                break;
            }
    }
    if (!existing && heldId != 0)
        existing = FindById(heldId);
    if (existing)
    {
        // Only the address, client number and time are renewed. The id, the teacher role, the
        // frozen flag and the names stay as they were in the old entry.
        existing->address = from;
        existing->clientNumber = e.clientNumber;
        existing->lastHeard = Now();
        SendTo(from, {QVTag::SessionReply, std::to_string(existing->id)});
        return;
    }
    if (!e.uid.empty())
    {
        for (const auto& c : m_Clients)
            if (c.uid == e.uid)
            {
                SendTo(from, {QVTag::DuplicateIdRefusal});
                return;
            }
    }
    e.id = m_NextClientId++;
    e.address = from;
    e.lastHeard = Now();
    // Makes the first poll due at once, so it goes out on the next PollTick if polling is on.
    e.nextPoll = Now();
    m_Clients.push_back(e);
    SendTo(from, {QVTag::SessionReply, std::to_string(e.id)});
}

void FakeQuorvisServer::HandleListClients(FakeClientEntry& c, const std::vector<std::string>& args)
{
    if (!c.teacher)
    {
        SendTo(c.address, {QVTag::ClientList});
        return;
    }
    // With no arguments the list holds the students and leaves out the teachers.
    bool students = ProtocolNumber(Arg(args, 0, "1")) != 0;
    bool teachers = ProtocolNumber(Arg(args, 1, "0")) != 0;
    std::vector<std::string> reply{QVTag::ClientList};
    for (const auto& e : m_Clients)
    {
        if (e.teacher ? !teachers : !students)
            continue;
        // Seven fields for each client, in this order, with no count in front; the reader has to
        // split the reply into groups of seven.
        reply.insert(reply.end(), {std::to_string(e.id), e.computerName, e.teacher ? "1" : "0", e.frozen ? "1" : "0",
                                   e.userName, e.scoreName, QVProtocol::kClientListReservedField});
    }
    SendTo(c.address, reply);
}

void FakeQuorvisServer::HandleStudentRequest(FakeClientEntry& c, const std::vector<std::string>& args)
{
    bool done = false;
    if (c.teacher && args.size() >= 2)
    {
        FakeClientEntry* student = FindById(static_cast<int>(ProtocolNumber(args[0])));
        bool freeze = ProtocolNumber(args[1]) != 0;
        // The frozen flag changes only if the send reports success. An unknown student, a sender
        // without the teacher role or too few arguments all lead to the "0" reply below.
        if (student &&
            SendTo(student->address, {QVTag::FreezeNotice, freeze ? "1" : "0", std::to_string(c.id), Arg(args, 2)}))
        {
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
    if (!args.empty())
    {
        long long ids = ProtocolNumber(args[0]);
        // Makes sure that the count of names exists before it is read. Checking for a negative
        // count first keeps the unsigned conversion from turning it into a huge number.
        if (ids >= 0 && static_cast<unsigned long long>(ids) + 2 < args.size())
        {
            size_t namesAt = static_cast<size_t>(ids) + 2;
            long long names = ProtocolNumber(args[namesAt]);
            // For the arguments 2, 5, 7, 0, 1, a.txt, 0 the ids take places 1 and 2, the value
            // place 3, and namesAt is 4. One name gives 4 + 1 + 1 + 1 = 7, which equals the number
            // of arguments, so the message is valid.
            if (names >= 0 && namesAt + 1 + static_cast<unsigned long long>(names) + 1 == args.size())
            {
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
    // One id above zero is enough. The loop also stops at the end of the arguments, so a count
    // larger than the list reads nothing outside it: with 3, 0, 8 it looks at 0 and 8 and ends.
    for (long long i = 1; i <= count && static_cast<size_t>(i) < args.size(); ++i)
        any = any || ProtocolNumber(args[static_cast<size_t>(i)]) > 0;
    SendTo(c.address, {QVTag::TransferReply, c.teacher && any ? "1" : "0"});
}

bool FakeQuorvisServer::HandleManager(const Datagram& d, const std::string& tag, const std::vector<std::string>& args)
{
    if (!IsManagerTag(tag))
        return false;
    const UdpEndpoint& from = d.from;
    const std::vector<std::string> ack{QVTag::Acknowledgement};
    if (tag == QVTag::StatusRequest)
    {
        // The header's client count and the records below come from the same list under one lock,
        // so they agree. The acknowledgement goes last and marks the end of the records.
        SendTo(from, QVTag::StatusHeader,
               QVStatusRecord::HeaderArguments(SecondsSinceStart(), m_Clients.size(), QVProtocol::kDefaultVersion,
                                               m_State));
        auto now = Now();
        for (const auto& c : m_Clients)
        {
            QVStatusRecord::Client record;
            record.id = c.id;
            record.uniqueId = c.uid;
            record.address = c.address.Text();
            record.connectedSeconds =
                static_cast<int>(std::chrono::duration_cast<std::chrono::seconds>(now - c.lastHeard).count());
            record.lastResponse =
                static_cast<int>(std::chrono::duration_cast<std::chrono::seconds>(c.lastHeard - m_Start).count());
            record.machineId = c.machineId;
            record.teacher = c.teacher;
            record.computerName = c.computerName;
            record.userName = c.userName;
            SendTo(from, QVTag::StatusClientRecord, QVStatusRecord::RecordArguments(record));
        }
        SendTo(from, ack);
    }
    else if (tag == QVTag::GetVariableRequest)
    {
        if (args.empty())
            return true;
        const bool known = VariableIndexFromName(args[0]) != VARIABLE_NOT_FOUND;
        SendTo(from, {QVTag::VariableValue, known ? "1" : "0", known ? GetVariable(args[0]) : std::string()});
    }
    else if (tag == QVTag::SetVariableRequest)
    {
        HandleSetVariable(from, args);
    }
    else if (tag == QVTag::CloseClientsRequest)
    {
        HandleCloseOrWarn(from, args, false, std::string());
    }
    else if (tag == QVTag::WarnClientsRequest)
    {
        // The first argument is the warning text and the rest are selectors. Without arguments
        // nothing may be skipped, since begin() + 1 would lie past the end.
        std::vector<std::string> selectors(args.begin() + (args.empty() ? 0 : 1), args.end());
        HandleCloseOrWarn(from, selectors, true, Arg(args, 0));
    }
    else if (tag == QVTag::LogStatusRequest || tag == QVTag::ReopenLogRequest || tag == QVTag::LogMarkRequest ||
             tag == QVTag::LogCommentRequest)
    {
        SendTo(from, ack);
    }
    else if (tag == QVTag::StartServerRequest)
    {
        // Start and stop send the manager no acknowledgement; a request that does not fit the
        // present state changes nothing.
        if (m_State == SERVER_CONFIGURING)
            m_State = SERVER_RUNNING;
    }
    else if (tag == QVTag::StopServerRequest)
    {
        if (m_State == SERVER_RUNNING)
        {
            CloseAllClients();
            m_State = SERVER_CONFIGURING;
        }
    }
    else if (tag == QVTag::RestartStateRequest)
    {
        // Leaves the server running whatever state it was in, and closes the clients only if it
        // was running before.
        if (m_State == SERVER_RUNNING)
            CloseAllClients();
        m_State = SERVER_RUNNING;
    }
    else if (tag == QVTag::QuitServerRequest || tag == QVTag::RestartServerRequest)
    {
        // Only the clients are closed and a flag is set for the test to read. The serving thread
        // goes on and the run state stays as it was.
        CloseAllClients();
        (tag == QVTag::QuitServerRequest ? m_QuitRequested : m_RestartRequested) = true;
    }
    // OpenStreamLinkRequest, CloseStreamLinkRequest and SendLogRequest: scripted by the test.
    return true;
}

void FakeQuorvisServer::HandleSetVariable(const UdpEndpoint& from, const std::vector<std::string>& args)
{
    if (args.size() < 2)
        return;
    const std::string& name = args[0];
    const std::string& value = args[1];
    // The reply carries the result code and two empty fields; 0 means that the value was stored.
    auto answer = [&](int code) { SendTo(from, {QVTag::Acknowledgement, std::to_string(code), "", ""}); };
    const int kUnknownOrMalformed = 301;
    const int kWrongPassword = 320;
    const QVServerVariable variable = VariableIndexFromName(name);
    if (variable == VARIABLE_ALLOWED_CLIENTS || variable == VARIABLE_BLOCKED_CLIENTS ||
        variable == VARIABLE_ALLOWED_MANAGERS || variable == VARIABLE_BLOCKED_MANAGERS)
    {
        m_Variables[name] = value;
    }
    else if (variable == VARIABLE_PORT)
    {
        long long port = ProtocolNumber(value);
        // A port out of range is refused with an error and the old value stays, whereas the
        // timeout and the verbosity are moved to the nearest limit and accepted.
        if (port < QVVariableLimits::kMinPort || port > QVVariableLimits::kMaxPort)
            return answer(kUnknownOrMalformed);
        m_Variables[name] = std::to_string(port);
    }
    else if (variable == VARIABLE_TIMEOUT)
    {
        m_Variables[name] = std::to_string(
            std::min<long long>(QVVariableLimits::kMaxTimeoutSeconds,
                                std::max<long long>(QVVariableLimits::kMinTimeoutSeconds, ProtocolNumber(value))));
    }
    else if (variable == VARIABLE_VERBOSITY)
    {
        m_Variables[name] = std::to_string(
            std::min<long long>(QVVariableLimits::kMaxVerbosity,
                                std::max<long long>(QVVariableLimits::kMinVerbosity, ProtocolNumber(value))));
    }
    else if (variable == VARIABLE_IDENTIFY_RECONNECTING_CLIENTS)
    {
        m_IdentifyReconnecting = ProtocolNumber(value) != 0;
    }
    else if (variable == VARIABLE_TEACHER_PASSWORD)
    {
        // The value has the form "current digest:new digest". The shape of the new one is checked
        // first, so a malformed value gives 301 even if the current digest is wrong too; a
        // well-formed value with the wrong current digest gives 320.
        size_t colon = value.find(':');
        if (colon == std::string::npos || !IsLowerHexDigest(value.substr(colon + 1)))
            return answer(kUnknownOrMalformed);
        if (value.substr(0, colon) != m_PasswordDigest)
            return answer(kWrongPassword);
        m_PasswordDigest = value.substr(colon + 1);
    }
    else
    {
        return answer(kUnknownOrMalformed);
    }
    answer(0);
}

void FakeQuorvisServer::HandleCloseOrWarn(const UdpEndpoint& from, const std::vector<std::string>& selectors, bool warn,
                                          const std::string& text)
{
    // Ids are collected first and acted on afterwards, because closing erases from m_Clients and
    // would upset a loop over it. A client named by several selectors is still listed once, and
    // the order is that of the client list, not of the selectors.
    std::vector<int> named;
    for (const auto& c : m_Clients)
    {
        // No selectors at all means all clients.
        bool match = selectors.empty();
        for (const auto& sel : selectors)
        {
            size_t colon = sel.find(':');
            if (colon != std::string::npos && IsDottedQuad(sel.substr(0, colon)))
                match = match || (sel.substr(0, colon) == c.address.ip &&
                                  ProtocolNumber(sel.substr(colon + 1)) == c.address.port);
            else if (IsDottedQuad(sel))
                match = match || sel == c.address.ip;
            else
                match = match || ProtocolNumber(sel) == c.id;
        }
        if (match)
            named.push_back(c.id);
    }
    for (int id : named)
    {
        // Looked up again for each id, since an earlier erase moves the entries. The id was taken
        // from the list under the same lock, so the entry is still there.
        FakeClientEntry* c = FindById(id);
        SendTo(from, {QVTag::StatusClientRecord, QVStatusRecord::ActedOnLine(c->address.Text(), -1, -1)});
        if (warn)
        {
            SendTo(c->address, {QVTag::Warning, text});
        }
        else
        {
            SendTo(c->address, {QVTag::ClosingNotice});
            // Subtracting the start of the vector's storage turns the pointer into an index. It
            // has to come last, because c no longer points to this client afterwards.
            m_Clients.erase(m_Clients.begin() + (c - m_Clients.data()));
        }
    }
    SendTo(from, {QVTag::Acknowledgement});
    m_Changed.notify_all();
}

// The caller must hold m_Mutex. The notices go out before the list is cleared, as the addresses
// are kept only in the entries.
void FakeQuorvisServer::CloseAllClients()
{
    for (const auto& c : m_Clients)
        SendTo(c.address, {QVTag::ClosingNotice});
    m_Clients.clear();
    m_Changed.notify_all();
}

void FakeQuorvisServer::PollTick()
{
    if (m_State != SERVER_RUNNING || (m_PollIntervalMs <= 0 && m_TimeoutMs <= 0))
        return;
    auto now = Now();
    for (auto it = m_Clients.begin(); it != m_Clients.end();)
    {
        // Checked before the poll, so a client that has been silent too long is removed without
        // being polled again. The erase returns the next entry, which is why this branch skips the
        // increment at the end.
        if (m_TimeoutMs > 0 && now - it->lastHeard > std::chrono::milliseconds(m_TimeoutMs))
        {
            SendTo(it->address, {QVTag::ClosingNotice});
            it = m_Clients.erase(it);
            m_Changed.notify_all();
            continue;
        }
        if (m_PollIntervalMs > 0 && now >= it->nextPoll)
        {
            SendTo(it->address, {QVTag::Poll, std::to_string(SecondsSinceStart())});
            // Counts from this tick and not from the planned time, so late ticks do not lead to a
            // burst of polls. With an interval of 100 and a poll sent at 1007, the next is due at
            // 1107.
            it->nextPoll = now + std::chrono::milliseconds(m_PollIntervalMs);
        }
        ++it;
    }
}

} // namespace TestSupport
