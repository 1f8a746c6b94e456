/*
 * Plays the managing side of a server for tests: it answers status, variable, log and client
 * requests that reach a FakeQuorvisServer. The constructor installs one handler for each request
 * tag, and the destructor takes them off again. Handlers share the state, variables, log and
 * stream link with the test's own calls, all guarded by m_Mutex, and reply by datagram to the
 * sender, usually with an acknowledgement. The log text itself travels over TCP: a manager first
 * asks for a stream link, then for the log, and the link is closed once a frame has been sent.
 */
#include "TestSupport/FakeManagement.h"

#include "Protocol/QVMessageTags.h"
#include "Protocol/QVServerVariables.h"
#include "Protocol/QVStatusRecord.h"
#include "Utils/StdStringFunctions.h"

#include <algorithm>
#include <chrono>
#include <regex>

namespace TestSupport {

namespace {

constexpr int kAcceptMs = 5000;
constexpr size_t kLogRuleLength = 69;
constexpr int kCodeBadRequest = 301;
constexpr int kCodeWrongPassword = 320;

// Compares as long long and narrows only afterwards, so a huge number ends at the upper limit and
// is not cut to some unrelated int.
int Clamp(long long value, int low, int high)
{
    return static_cast<int>(std::min<long long>(std::max<long long>(value, low), high));
}

} // namespace

FakeManagement::FakeManagement(FakeQuorvisServer& server) :
    m_Server(server),
    m_State(SERVER_RUNNING),
    m_VersionText("Quorvis 1.0")
{
    // Filled before the handlers go in, because a handler may run as soon as the server has it and
    // no lock is taken here.
    m_Variables = {{"ALLOWED_CLIENTS", "*"},
                   {"BLOCKED_CLIENTS", ""},
                   {"ALLOWED_MANAGERS", "127.0.0.1"},
                   {"BLOCKED_MANAGERS", ""},
                   {"PORT", std::to_string(server.Port())},
                   {"TIMEOUT", "300"},
                   {"VERBOSITY", "1"},
                   {"IDENTIFY_RECONNECTING_CLIENTS", "0"},
                   {"TEACHER_PASSWORD", ""}};
    Install(QVTag::StatusRequest, &FakeManagement::OnStatus);
    Install(QVTag::SetVariableRequest, &FakeManagement::OnSetVariable);
    Install(QVTag::GetVariableRequest, &FakeManagement::OnGetVariable);
    Install(QVTag::CloseClientsRequest, &FakeManagement::OnClose);
    Install(QVTag::WarnClientsRequest, &FakeManagement::OnWarn);
    Install(QVTag::LogStatusRequest, &FakeManagement::OnLogStatus);
    Install(QVTag::ReopenLogRequest, &FakeManagement::OnReopenLog);
    Install(QVTag::LogMarkRequest, &FakeManagement::OnLogMark);
    Install(QVTag::LogCommentRequest, &FakeManagement::OnLogComment);
    Install(QVTag::OpenStreamLinkRequest, &FakeManagement::OnOpenStreamLink);
    Install(QVTag::SendLogRequest, &FakeManagement::OnSendLog);
    Install(QVTag::CloseStreamLinkRequest, &FakeManagement::OnCloseStreamLink);
    Install(QVTag::StartServerRequest, &FakeManagement::OnStart);
    Install(QVTag::StopServerRequest, &FakeManagement::OnStop);
    // These three requests are taken and get neither an effect nor an acknowledgement.
    Install(QVTag::RestartServerRequest, &FakeManagement::OnIgnored);
    Install(QVTag::QuitServerRequest, &FakeManagement::OnIgnored);
    Install(QVTag::RestartStateRequest, &FakeManagement::OnIgnored);
}

// The installed handlers hold a pointer to this object, so they must be gone before it is. The
// server therefore has to outlive it.
FakeManagement::~FakeManagement()
{
    for (const std::string& tag : m_Tags)
        m_Server.Unscript(tag);
}

// Remembers the tag for the destructor and wraps the member function in a lambda that unpacks the
// arguments of the datagram once for every handler.
void FakeManagement::Install(const char* tag, void (FakeManagement::*handler)(const Datagram&, const Args&))
{
    m_Tags.push_back(tag);
    m_Server.Script(tag, [this, handler](FakeQuorvisServer&, const Datagram& d) { (this->*handler)(d, d.Args()); });
}

void FakeManagement::SetState(QVServerRunState state)
{
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_State = state;
    }
    // The server is told after the lock is released. Any state other than SERVER_RUNNING, so
    // SERVER_CONFIGURING too, counts as not running.
    m_Server.SetRunning(state == SERVER_RUNNING);
}

QVServerRunState FakeManagement::State() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_State;
}

void FakeManagement::SetVersionText(const std::string& text)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_VersionText = text;
}

// Stores the text as given, without the limits and tidying that OnSetVariable applies, so a test
// can plant any value.
void FakeManagement::SetVariable(const std::string& name, const std::string& value)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Variables[name] = value;
}

// An unknown name and an empty value both come back as an empty string.
std::string FakeManagement::Variable(const std::string& name) const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    auto it = m_Variables.find(name);
    return it == m_Variables.end() ? std::string() : it->second;
}

void FakeManagement::SetLogLines(const std::vector<std::string>& lines)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Log = lines;
}

std::vector<std::string> FakeManagement::LogLines() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Log;
}

void FakeManagement::ForceLogPayload(const std::string& payload)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    // A flag of its own, so that an empty payload can be forced as well.
    m_HasForcedPayload = true;
    m_ForcedPayload = payload;
}

bool FakeManagement::HasStreamLink() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Link != nullptr;
}

void FakeManagement::Acknowledge(const Datagram& d, const Args& args)
{
    Args message{QVTag::Acknowledgement};
    message.insert(message.end(), args.begin(), args.end());
    m_Server.SendTo(d.from, message);
}

void FakeManagement::OnStatus(const Datagram& d, const Args&)
{
    // One copy of the client list serves both the count in the header and the records, so they
    // agree even if a client comes or goes meanwhile.
    std::vector<FakeClientEntry> clients = m_Server.Clients();
    const int now = m_Server.SecondsSinceStart();
    // Turns a clock time into seconds since the server started. With now = 100, a client last
    // heard 20 seconds ago gives 80, and a poll due in 30 seconds gives 130.
    auto serverTime = [&](std::chrono::steady_clock::time_point t) {
        return now -
               static_cast<int>(
                   std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - t).count());
    };
    QVServerRunState state;
    std::string version;
    {
        // Copied under the lock and sent without it, so the mutex is not held while datagrams go
        // out.
        std::lock_guard<std::mutex> lock(m_Mutex);
        state = m_State;
        version = m_VersionText;
    }
    m_Server.SendTo(d.from, QVTag::StatusHeader, QVStatusRecord::HeaderArguments(now, clients.size(), version, state));
    for (const FakeClientEntry& c : clients)
    {
        QVStatusRecord::Client record;
        record.id = c.id;
        record.uniqueId = c.uid;
        record.address = c.address.Text();
        record.connectedSeconds = 0;
        record.nextPoll = serverTime(c.nextPoll);
        record.lastResponse = serverTime(c.lastHeard);
        record.machineId = c.machineId;
        record.teacher = c.teacher;
        record.computerName = c.computerName;
        record.userName = c.userName;
        m_Server.SendTo(d.from, QVTag::StatusClientRecord, QVStatusRecord::RecordArguments(record));
    }
    // Comes after the last record because it marks the end of the reply.
    Acknowledge(d);
}

// Checks or adjusts the value by the kind of variable, then acknowledges with a code: 0 when
// taken, 301 for an unknown name or a malformed password value, 320 for a wrong password. With
// fewer than two arguments there is no reply at all.
void FakeManagement::OnSetVariable(const Datagram& d, const Args& args)
{
    if (args.size() < 2)
        return;
    const std::string& name = args[0];
    const std::string& value = args[1];
    int code = 0;
    // Carries the new password out of the locked block, so the server is told after the mutex is
    // free.
    std::string newDigest;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        const QVServerVariable variable = VariableIndexFromName(name);
        if (variable == VARIABLE_NOT_FOUND)
        {
            code = kCodeBadRequest;
        }
        else if (variable == VARIABLE_TEACHER_PASSWORD)
        {
            // The value holds the current password and the new one with a separator between them.
            // The number of parts is checked first because parts[0] is read next.
            std::vector<std::string> parts;
            Tokenize(value, QVVariableLimits::kPasswordSeparator, parts, true);
            std::string stored = m_Variables[name];
            if (parts.size() != 2)
                code = kCodeBadRequest;
            else if (parts[0] != stored)
                code = kCodeWrongPassword;
            else
                newDigest = m_Variables[name] = parts.back();
        }
        else if (variable == VARIABLE_TIMEOUT)
        {
            // The stored value can differ from the one asked for: a number outside the limits is
            // moved to the nearest one, and the code stays 0.
            m_Variables[name] = std::to_string(Clamp(ProtocolNumber(value), QVVariableLimits::kMinTimeoutSeconds,
                                                     QVVariableLimits::kMaxTimeoutSeconds));
        }
        else if (variable == VARIABLE_VERBOSITY)
        {
            m_Variables[name] = std::to_string(
                Clamp(ProtocolNumber(value), QVVariableLimits::kMinVerbosity, QVVariableLimits::kMaxVerbosity));
        }
        else if (variable == VARIABLE_IDENTIFY_RECONNECTING_CLIENTS)
        {
            // Any number but 0 is stored as "1"; text without digits reads as 0 and is stored as
            // "0".
            m_Variables[name] = ProtocolNumber(value) != 0 ? "1" : "0";
        }
        else if (variable == VARIABLE_PORT)
        {
            // Zero or text without digits keeps the old port. Otherwise the parsed number is
            // stored, so "7000x" becomes "7000".
            if (ProtocolNumber(value) != 0)
                m_Variables[name] = std::to_string(ProtocolNumber(value));
        }
        else
        {
            std::vector<std::string> parts;
            Tokenize(value, QVVariableLimits::kListSeparator, parts, true);
            m_Variables[name] = Join(parts.begin(), parts.end(), std::string(QVVariableLimits::kListSeparator));
        }
    }
    if (!newDigest.empty())
        m_Server.SetPasswordDigest(newDigest);
    Acknowledge(d, {std::to_string(code), "", ""});
}

// The first value of the reply says whether the variable could be read, which tells an unknown
// name ("0") from a variable that is empty ("1"). Without a name nothing is sent.
void FakeManagement::OnGetVariable(const Datagram& d, const Args& args)
{
    if (args.empty())
        return;
    // Held until the reply is sent, because the iterator points into the map that other calls may
    // change.
    std::lock_guard<std::mutex> lock(m_Mutex);
    auto it = m_Variables.find(args[0]);
    // The teacher password's digest is a credential: never readable.
    if (it == m_Variables.end() || VariableIndexFromName(args[0]) == VARIABLE_TEACHER_PASSWORD)
        m_Server.SendTo(d.from, {QVTag::VariableValue, "0", ""});
    else
        m_Server.SendTo(d.from, {QVTag::VariableValue, "1", it->second});
}

// Picks clients by address and port, by address alone or by id. No selectors means every client,
// and a client that several selectors match is listed once, in the server's order.
std::vector<FakeClientEntry> FakeManagement::Select(const Args& selectors) const
{
    std::vector<FakeClientEntry> clients = m_Server.Clients();
    if (selectors.empty())
        return clients;
    static const std::regex withPort(R"((\d+\.\d+\.\d+\.\d+):(\d+))");
    static const std::regex quad(R"(\d+\.\d+\.\d+\.\d+)");
    std::vector<FakeClientEntry> named;
    for (const FakeClientEntry& c : clients)
    {
        bool match = false;
        for (const std::string& s : selectors)
        {
            std::smatch m;
            if (std::regex_search(s, m, withPort))
                match = match || (m[1] == c.address.ip && ProtocolNumber(m[2]) == c.address.port);
            else if (std::regex_search(s, m, quad))
                match = match || m[0] == c.address.ip;
            else
                match = match || ProtocolNumber(s) == c.id;
        }
        if (match)
            named.push_back(c);
    }
    return named;
}

std::string FakeManagement::RecordText(const FakeClientEntry& c) const
{
    return QVStatusRecord::ActedOnLine(c.address.Text(), 0, 0);
}

// For each selected client the manager gets a record line and the client gets the message; the
// acknowledgement follows after the last one. If no client matches, the manager gets just the
// acknowledgement.
void FakeManagement::ActOnSelected(const Datagram& d, const Args& selectors, const Args& toClient)
{
    for (const FakeClientEntry& c : Select(selectors))
    {
        m_Server.SendTo(d.from, {QVTag::StatusClientRecord, RecordText(c)});
        m_Server.SendTo(c.address, toClient);
    }
    Acknowledge(d);
}

void FakeManagement::OnClose(const Datagram& d, const Args& args)
{
    ActOnSelected(d, args, {QVTag::ClosingNotice});
}

void FakeManagement::OnWarn(const Datagram& d, const Args& args)
{
    if (args.empty())
        return;
    // The first argument is the warning text and the rest are selectors, so a text on its own
    // warns every client.
    ActOnSelected(d, Args(args.begin() + 1, args.end()), {QVTag::Warning, args[0]});
}

void FakeManagement::OnLogStatus(const Datagram& d, const Args&)
{
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Log.push_back(std::string(kLogRuleLength, '-'));
        // Asks the server for its clients while m_Mutex is held, so that call must not wait for
        // anything that needs this mutex.
        m_Log.push_back("Status: " + std::to_string(m_Server.Clients().size()) + " clients");
    }
    Acknowledge(d);
}

void FakeManagement::OnReopenLog(const Datagram& d, const Args&)
{
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        // Reopening replaces the whole log with this one line, so line numbers a manager had
        // counted before no longer apply.
        m_Log = {"Log reopened"};
    }
    Acknowledge(d);
}

void FakeManagement::OnLogMark(const Datagram& d, const Args&)
{
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Log.push_back(std::string(kLogRuleLength, '-'));
    }
    Acknowledge(d);
}

void FakeManagement::OnLogComment(const Datagram& d, const Args& args)
{
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        // The rule line is written even when the request carries no comment.
        m_Log.push_back(std::string(kLogRuleLength, '-'));
        if (!args.empty())
            m_Log.push_back(args[0]);
    }
    Acknowledge(d);
}

void FakeManagement::OnOpenStreamLink(const Datagram& d, const Args&)
{
    // One link at a time: a second request gets no acknowledgement while a link is open.
    // HasStreamLink takes the mutex itself, so it must be called without holding it.
    if (HasStreamLink())
        return;
    std::unique_ptr<RawTcpListener> listener;
    try
    {
        // Listens before the acknowledgement goes out, since the manager may connect as soon as it
        // arrives. The TCP port can have the number of the server's UDP port because the two are
        // counted apart.
        listener = std::make_unique<RawTcpListener>(m_Server.Endpoint().ip, m_Server.Port());
    }
    catch (const std::exception&)
    {
        // No listener, no acknowledgement: the manager must not be told to connect to a port
        // nobody listens on.
        return;
    }
    Acknowledge(d);
    // Waits up to five seconds without the mutex, so tests can still read or change the state
    // meanwhile.
    std::unique_ptr<RawTcpStream> link = listener->Accept(kAcceptMs);
    // Only the manager that asked may take the link.
    if (!link || link->PeerIp() != d.from.ip)
        return;
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Link = std::move(link);
}

void FakeManagement::OnSendLog(const Datagram&, const Args& args)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (!m_Link)
        return;
    // A forced payload goes out once in place of the log, whatever line was asked for; the next
    // request sends the log again.
    if (m_HasForcedPayload)
    {
        m_HasForcedPayload = false;
        m_Link->SendFrame(m_ForcedPayload);
        m_Link.reset();
        return;
    }
    long long first = args.size() > 1 ? ProtocolNumber(args[1]) : 1;
    if (first < 1)
        first = 1;
    // The cast cannot wrap because first is at least 1 by now. An empty log ends here too, since 1
    // > 0.
    if (static_cast<unsigned long long>(first) > m_Log.size())
        return; // nothing taken: nothing sent, the link stays open
    std::string text;
    // The index decides where the newline is left out, not just the empty text: after an empty
    // first line the text is still empty, yet the second line needs its newline.
    for (size_t i = static_cast<size_t>(first - 1); i < m_Log.size(); ++i)
        text += (text.empty() && i == static_cast<size_t>(first - 1) ? "" : "\n") + m_Log[i];
    m_Link->SendFrame(text);
    // Closing the link ends the transfer, so each further request for the log needs a new stream
    // link first.
    m_Link.reset();
}

void FakeManagement::OnCloseStreamLink(const Datagram&, const Args&)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    // Does nothing when no link is open.
    m_Link.reset();
}

void FakeManagement::OnStart(const Datagram&, const Args&)
{
    // Only a server that is configuring starts; a stopped one stays stopped. State and SetState
    // each take the mutex, so it must not be held here.
    if (State() == SERVER_CONFIGURING)
        SetState(SERVER_RUNNING);
}

void FakeManagement::OnStop(const Datagram&, const Args&)
{
    // Stopping leads back to SERVER_CONFIGURING and not to SERVER_STOPPED, so a later start
    // request works again.
    if (State() == SERVER_RUNNING)
        SetState(SERVER_CONFIGURING);
}

void FakeManagement::OnIgnored(const Datagram&, const Args&)
{
}

} // namespace TestSupport
