#include "Projects/Quorvis/Server/Quorvis.h"

#include "Projects/Quorvis/Server/QuorvisRequests.h"
#include "Protocol/ProtocolText.h"
#include "Protocol/QVMessageTags.h"
#include "Protocol/QVServerVariables.h"
#include "Protocol/SerialiseMessage.h"
#include "Utils/MD5.h"
#include "Utils/Network/KNException.h"
#include "Utils/Network/SimpleTCPSocket.h"
#include "Utils/Network/SimpleUDPSocket.h"
#include "Utils/ProtocolErrorCodes.h"
#include "Utils/StdStringFunctions.h"

#include <algorithm>

namespace {
// The teacher password's value: the current digest and the new one.
const size_t kPasswordPieces = 2;
// The new port's stream side is tried as the stream link will use it.
const int kPortProbeBacklog = 1;
const char kReadOk[] = "1";
const char kNotRead[] = "0";

Error ProtocolError(int code, const std::string& message = std::string(), const std::string& detail = std::string())
{
    return Error(kProtocolErrorCategory, code, FromUTF8(message), FromUTF8(detail));
}

// What setting one variable works on: the server (for its log), its settings and the
// port it serves now; and what the change leaves for after the reply: the new port's
// datagram socket, null when the port stays.
struct VariableChange
{
    VariableChange(Quorvis& server, QuorvisSettings& settings, uint16_t port) :
        server(server),
        settings(settings),
        port(port)
    {
    }

    void Log(const std::string& text) { server.LogText(text, Quorvis::kLogEvent); }

    Quorvis& server;
    QuorvisSettings& settings;
    uint16_t port;
    TOwnedPtr<SimpleUDPSocket> newSocket;
    uint16_t newPort = 0;
};

// One variable the server keeps. Setting it runs the steps in order: parse reads the
// value as the variable takes it (the name, the text and its number are read first);
// check refuses a value the server cannot take, with its log line, before anything
// changes; apply stores the value and logs it. read gives the value a manager reads.
// A null parse leaves the number as read, a null check takes every value, a null read
// never reads the value out.
struct VariableRow
{
    QVServerVariable variable;
    // The access list (a QuorvisSettings::AccessKind); 0 for the other variables.
    int accessKind;
    void (*parse)(VariableSetting& setting);
    Error (*check)(const VariableRow& row, const VariableSetting& setting, VariableChange& change);
    void (*apply)(const VariableRow& row, const VariableSetting& setting, VariableChange& change);
    std::string (*read)(const VariableRow& row, const QuorvisSettings& settings);
};

// Access lists: comma-separated patterns, empty pieces dropped; every pattern is checked
// before any is stored, so a bad one changes nothing.
void ParsePatterns(VariableSetting& setting)
{
    Tokenize(setting.text, QVVariableLimits::kListSeparator, setting.patterns, true);
}

Error CheckPatterns(const VariableRow&, const VariableSetting& setting, VariableChange& change)
{
    for (const std::string& pattern : setting.patterns)
    {
        const std::string problem = QuorvisSettings::AddressPatternProblem(pattern);
        if (problem.empty())
            continue;
        const char kRefused[] = "Invalid address pattern - access list not changed";
        change.Log(kRefused);
        return ProtocolError(PROTOCOL_NO_REPLY, kRefused, pattern + ": " + problem);
    }
    return kNoError;
}

void ApplyPatterns(const VariableRow& row, const VariableSetting& setting, VariableChange& change)
{
    // Every pattern passed the check: the list takes them all.
    change.settings.SetAccessList(setting.patterns, row.accessKind);
    change.Log("Set client/manager list successful");
}

std::string ReadPatterns(const VariableRow& row, const QuorvisSettings& settings)
{
    const QuorvisSettings::AccessList& list = *settings.GetAccessList(row.accessKind);
    return Join(list.begin(), list.end(), std::string(QVVariableLimits::kListSeparator));
}

// The port: both sides of a new port are taken before anything is stored, so a port
// that cannot be had changes nothing. The socket moves after the reply.
Error CheckPort(const VariableRow&, const VariableSetting& setting, VariableChange& change)
{
    const long long port = setting.number;
    if (port < QuorvisSettings::kMinPort || port > QuorvisSettings::kMaxPort)
    {
        change.Log("Invalid port - ignoring request");
        return ProtocolError(PROTOCOL_NO_REPLY);
    }
    if (port == change.port)
        return kNoError;
    const uint16_t wanted = static_cast<uint16_t>(port);
    try
    {
        change.newSocket.Reset(new SimpleUDPSocket(wanted));
        SimpleTCPSocket probe(wanted);
        probe.Listen(kPortProbeBacklog);
        change.newPort = wanted;
        return kNoError;
    }
    catch (const KNException& e)
    {
        change.newSocket.Reset(nullptr);
        const std::string line = "Error creating socket: " + std::to_string(e.GetErrorNumber());
        change.Log(line);
        return ProtocolError(PROTOCOL_SOCKET_FAILED, line, e.GetSystemText());
    }
}

void ApplyPort(const VariableRow&, const VariableSetting& setting, VariableChange& change)
{
    // The port it serves already: nothing to store.
    if (!change.newSocket.Get())
        return;
    change.settings.SetPort(change.newPort);
    change.Log("Set port to " + setting.text + " - needs restart");
}

std::string ReadPort(const VariableRow&, const QuorvisSettings& settings)
{
    return std::to_string(settings.GetPort());
}

// The time-out and the verbosity: brought into their ranges, never refused.
void ParseTimeout(VariableSetting& setting)
{
    setting.number = std::clamp<long long>(setting.number, QVVariableLimits::kMinTimeoutSeconds,
                                           QVVariableLimits::kMaxTimeoutSeconds);
}

void ApplyTimeout(const VariableRow&, const VariableSetting& setting, VariableChange& change)
{
    const int seconds = static_cast<int>(setting.number);
    change.settings.SetTimeout(seconds);
    change.Log("Timeout set to " + std::to_string(seconds));
}

std::string ReadTimeout(const VariableRow&, const QuorvisSettings& settings)
{
    return std::to_string(settings.GetTimeout());
}

void ParseVerbosity(VariableSetting& setting)
{
    setting.number =
        std::clamp<long long>(setting.number, QVVariableLimits::kMinVerbosity, QVVariableLimits::kMaxVerbosity);
}

void ApplyVerbosity(const VariableRow&, const VariableSetting& setting, VariableChange& change)
{
    change.settings.SetVerbosity(static_cast<int>(setting.number));
}

std::string ReadVerbosity(const VariableRow&, const QuorvisSettings& settings)
{
    return std::to_string(settings.GetVerbosity());
}

// Identifying reconnecting clients: any number but 0 turns it on.
void ApplyIdentify(const VariableRow&, const VariableSetting& setting, VariableChange& change)
{
    change.settings.SetIdentifyReconnectingClients(setting.number != 0);
}

std::string ReadIdentify(const VariableRow&, const QuorvisSettings& settings)
{
    return QVProtocol::Flag(settings.GetIdentifyReconnectingClients());
}

// The teacher password: "current:new" digests. Its digest is the credential: never read.
void ParsePassword(VariableSetting& setting)
{
    Tokenize(setting.text, QVVariableLimits::kPasswordSeparator, setting.passwordPieces, true);
    setting.firstPassword = setting.passwordPieces.size() == 1 &&
                            setting.text == QVVariableLimits::kPasswordSeparator + setting.passwordPieces[0];
}

// The current digest and the new one. No password set yet: the first one is given as
// ":digest" (or with the digest of the empty password as the current one).
std::vector<std::string> PasswordPieces(const VariableSetting& setting, const QuorvisSettings& settings)
{
    std::vector<std::string> pieces = setting.passwordPieces;
    if (settings.GetPassword().empty() && setting.firstPassword)
        pieces.insert(pieces.begin(), std::string());
    return pieces;
}

Error CheckPassword(const VariableRow&, const VariableSetting& setting, VariableChange& change)
{
    const std::string& stored = change.settings.GetPassword();
    const std::vector<std::string> pieces = PasswordPieces(setting, change.settings);
    if (pieces.size() != kPasswordPieces || !QuorvisSettings::IsValidPasswordDigest(pieces[1]))
    {
        change.Log("An unexpected error occured while changing the teacher password");
        return ProtocolError(PROTOCOL_NO_REPLY);
    }
    // The digest of the empty password is no secret: a plain comparison will do.
    const bool matches = stored.empty() ? (pieces[0].empty() || pieces[0] == MD5Hex(AnsiString("")).c_str())
                                        : change.settings.IsTeacherPassword(pieces[0]);
    if (!matches)
    {
        change.Log("Invalid password. Teacher password has not been changed");
        return ProtocolError(PROTOCOL_WRONG_PASSWORD);
    }
    return kNoError;
}

void ApplyPassword(const VariableRow&, const VariableSetting& setting, VariableChange& change)
{
    change.settings.SetPassword(PasswordPieces(setting, change.settings)[1]);
    change.Log("Teacher password has been changed");
}

const VariableRow kVariableRows[] = {
    {VARIABLE_ALLOWED_CLIENTS, QuorvisSettings::ALLOW_CLIENT, ParsePatterns, CheckPatterns, ApplyPatterns,
     ReadPatterns},
    {VARIABLE_BLOCKED_CLIENTS, QuorvisSettings::BLOCK_CLIENT, ParsePatterns, CheckPatterns, ApplyPatterns,
     ReadPatterns},
    {VARIABLE_ALLOWED_MANAGERS, QuorvisSettings::ALLOW_MANAGE, ParsePatterns, CheckPatterns, ApplyPatterns,
     ReadPatterns},
    {VARIABLE_BLOCKED_MANAGERS, QuorvisSettings::BLOCK_MANAGE, ParsePatterns, CheckPatterns, ApplyPatterns,
     ReadPatterns},
    {VARIABLE_PORT, 0, nullptr, CheckPort, ApplyPort, ReadPort},
    {VARIABLE_TIMEOUT, 0, ParseTimeout, nullptr, ApplyTimeout, ReadTimeout},
    {VARIABLE_VERBOSITY, 0, ParseVerbosity, nullptr, ApplyVerbosity, ReadVerbosity},
    {VARIABLE_IDENTIFY_RECONNECTING_CLIENTS, 0, nullptr, nullptr, ApplyIdentify, ReadIdentify},
    {VARIABLE_TEACHER_PASSWORD, 0, ParsePassword, CheckPassword, ApplyPassword, nullptr},
};

// Null for a name the server does not keep.
const VariableRow* FindVariableRow(int variable)
{
    for (const VariableRow& row : kVariableRows)
        if (row.variable == variable)
            return &row;
    return nullptr;
}

// The row's steps; an unknown variable is refused. No error: the change is made.
Error ChangeVariable(const VariableSetting& setting, VariableChange& change)
{
    const VariableRow* row = FindVariableRow(setting.variable);
    if (!row)
    {
        change.Log("Unknown variable - ignoring request");
        return ProtocolError(PROTOCOL_NO_REPLY);
    }
    if (row->check)
    {
        const Error refused = row->check(*row, setting, change);
        if (refused.IsError())
            return refused;
    }
    row->apply(*row, setting, change);
    return kNoError;
}
} // namespace

bool ParseVariableSetting(const std::vector<std::string>& arguments, VariableSetting& out)
{
    if (arguments.size() < 2)
        return false;
    out = VariableSetting();
    out.variable = VariableIndexFromName(arguments[0]);
    out.text = arguments[1];
    out.number = ProtocolNumber(out.text);
    const VariableRow* row = FindVariableRow(out.variable);
    if (row && row->parse)
        row->parse(out);
    return true;
}

void Quorvis::AppendErrorArgs(const Error& error, std::vector<std::string>& arguments)
{
    arguments.push_back(std::to_string(error.GetCode()));
    arguments.push_back(ToUTF8(error.GetMessage()));
    arguments.push_back(ToUTF8(error.GetDetail()));
}

void Quorvis::GetVariable(const KNIPAddr& sender, const std::vector<std::string>& arguments)
{
    if (arguments.empty())
        return;
    const VariableRow* row = FindVariableRow(VariableIndexFromName(arguments[0]));
    if (row && row->read)
        SendMessage(sender, QVTag::VariableValue, {kReadOk, row->read(*row, m_Settings)});
    else
        SendMessage(sender, QVTag::VariableValue, {kNotRead, std::string()});
}

void Quorvis::SetVariable(const KNIPAddr& sender, const std::vector<std::string>& arguments)
{
    VariableSetting setting;
    if (!ParseVariableSetting(arguments, setting))
        return;
    // What a change that cannot be saved goes back to: a refused change changes nothing.
    const QuorvisSettings before = m_Settings;
    VariableChange change(*this, m_Settings, m_Port);
    Error result = ChangeVariable(setting, change);

    // Every accepted change is saved before the reply; a save that fails is
    // reported, never passed off as done.
    if (!result.IsError() && !SaveSettings())
    {
        LogText("Error saving settings", kLogEvent);
        result = ProtocolError(PROTOCOL_NO_REPLY, "Error saving settings");
        // Neither a value nor a port that could not be stored is taken.
        m_Settings = before;
        change.newSocket.Reset(nullptr);
    }

    std::vector<std::string> reply;
    AppendErrorArgs(result, reply);
    SendMessage(sender, QVTag::Acknowledgement, reply);

    if (change.newSocket.Get())
    {
        // The peers know the old port: everything they are sent about the move goes
        // from there, the transfers on its stream link ended, the status replies in
        // flight cut short and every client closed with its closing notice. Only then
        // the server serves on the new port, which it holds already.
        m_Relay->EndAll("the port changed");
        DropStatusReplies(true);
        KickAllClients();
        FlushBatch();
        if (SimpleUDPSocket* old = m_UDPSocket.Get())
            old->GetSocket().Close();
        m_UDPSocket.Reset(change.newSocket.Release());
        PrepareSocket(*m_UDPSocket.Get());
        m_Port = change.newPort;
    }
}
