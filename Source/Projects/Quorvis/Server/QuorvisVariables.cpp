#include "Projects/Quorvis/Server/Quorvis.h"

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

namespace {
// The teacher password's value: the current digest and the new one.
const size_t kPasswordPieces = 2;
// The new port's stream side is tried as the stream link will use it.
const int kPortProbeBacklog = 1;
const char kReadOk[] = "1";
const char kNotRead[] = "0";

// The access kind behind a list variable; 0 for any other variable.
int AccessKindOf(int variable)
{
    switch (variable)
    {
        case VARIABLE_ALLOWED_CLIENTS: return QuorvisSettings::ALLOW_CLIENT;
        case VARIABLE_BLOCKED_CLIENTS: return QuorvisSettings::BLOCK_CLIENT;
        case VARIABLE_ALLOWED_MANAGERS: return QuorvisSettings::ALLOW_MANAGE;
        case VARIABLE_BLOCKED_MANAGERS: return QuorvisSettings::BLOCK_MANAGE;
        default: return 0;
    }
}

Error ProtocolError(int code, const std::string& message = std::string(), const std::string& detail = std::string())
{
    return Error(kProtocolErrorCategory, code, FromUTF8(message), FromUTF8(detail));
}

// The first pattern the settings would refuse, with why; empty when there is none.
std::string FirstRefusedPattern(const std::vector<std::string>& patterns)
{
    for (const std::string& pattern : patterns)
    {
        const std::string problem = QuorvisSettings::AddressPatternProblem(pattern);
        if (!problem.empty())
            return pattern + ": " + problem;
    }
    return std::string();
}
} // namespace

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
    const int variable = VariableIndexFromName(arguments[0]);
    std::string value;
    bool read = true;
    if (const int kind = AccessKindOf(variable))
    {
        const QuorvisSettings::AccessList& list = *m_Settings.GetAccessList(kind);
        value = Join(list.begin(), list.end(), std::string(QVVariableLimits::kListSeparator));
    }
    else if (variable == VARIABLE_PORT)
        value = std::to_string(m_Settings.GetPort());
    else if (variable == VARIABLE_TIMEOUT)
        value = std::to_string(m_Settings.GetTimeout());
    else if (variable == VARIABLE_VERBOSITY)
        value = std::to_string(m_Settings.GetVerbosity());
    else if (variable == VARIABLE_IDENTIFY_RECONNECTING_CLIENTS)
        value = m_Settings.GetIdentifyReconnectingClients() ? "1" : "0";
    else
        read = false; // the teacher password's digest is the credential: never read out
    SendMessage(sender, QVTag::VariableValue, {read ? kReadOk : kNotRead, value});
}

void Quorvis::SetVariable(const KNIPAddr& sender, const std::vector<std::string>& arguments)
{
    VariableSetting setting;
    if (!ParseVariableSetting(arguments, setting))
        return;
    const int variable = setting.variable;
    const std::string& value = setting.text;
    Error result = kNoError;
    // A new datagram socket, put in place only after the reply left through the old one.
    TOwnedPtr<SimpleUDPSocket> newSocket(nullptr);
    uint16_t newPort = m_Port;
    // What a change that cannot be saved goes back to: a refused change changes nothing.
    const QuorvisSettings before = m_Settings;

    if (const int kind = AccessKindOf(variable))
    {
        // Every pattern is checked before any is stored: a bad one changes nothing.
        if (m_Settings.SetAccessList(setting.patterns, kind))
        {
            LogText("Set client/manager list successful", kLogEvent);
        }
        else
        {
            const char kRefused[] = "Invalid address pattern - access list not changed";
            LogText(kRefused, kLogEvent);
            result = ProtocolError(PROTOCOL_NO_REPLY, kRefused, FirstRefusedPattern(setting.patterns));
        }
    }
    else if (variable == VARIABLE_PORT)
    {
        const long long port = setting.number;
        if (port < QuorvisSettings::kMinPort || port > QuorvisSettings::kMaxPort)
        {
            LogText("Invalid port - ignoring request", kLogEvent);
            result = ProtocolError(PROTOCOL_NO_REPLY);
        }
        else if (port != m_Port)
        {
            // Both sides of the new port are taken before anything is stored: a
            // refused change changes nothing.
            const uint16_t wanted = static_cast<uint16_t>(port);
            try
            {
                newSocket.Reset(new SimpleUDPSocket(wanted));
                SimpleTCPSocket probe(wanted);
                probe.Listen(kPortProbeBacklog);
                newPort = wanted;
            }
            catch (const KNException& e)
            {
                newSocket.Reset(nullptr);
                const std::string line = "Error creating socket: " + std::to_string(e.GetErrorNumber());
                LogText(line, kLogEvent);
                result = ProtocolError(PROTOCOL_SOCKET_FAILED, line, e.GetSystemText());
            }
            if (newSocket.Get())
            {
                m_Settings.SetPort(wanted);
                LogText("Set port to " + value + " - needs restart", kLogEvent);
            }
        }
    }
    else if (variable == VARIABLE_TIMEOUT)
    {
        const int seconds = static_cast<int>(setting.number);
        m_Settings.SetTimeout(seconds);
        LogText("Timeout set to " + std::to_string(seconds), kLogEvent);
    }
    else if (variable == VARIABLE_VERBOSITY)
    {
        m_Settings.SetVerbosity(static_cast<int>(setting.number));
    }
    else if (variable == VARIABLE_IDENTIFY_RECONNECTING_CLIENTS)
    {
        m_Settings.SetIdentifyReconnectingClients(setting.number != 0);
    }
    else if (variable == VARIABLE_TEACHER_PASSWORD)
    {
        const std::string& stored = m_Settings.GetPassword();
        std::vector<std::string> pieces = setting.passwordPieces;
        // No password set yet: the first one is given as ":digest" (or with the
        // digest of the empty password as the current one).
        if (stored.empty() && setting.firstPassword)
            pieces.insert(pieces.begin(), std::string());
        if (pieces.size() != kPasswordPieces || !QuorvisSettings::IsValidPasswordDigest(pieces[1]))
        {
            LogText("An unexpected error occured while changing the teacher password", kLogEvent);
            result = ProtocolError(PROTOCOL_NO_REPLY);
        }
        else
        {
            // The digest of the empty password is no secret: a plain comparison will do.
            const bool matches = stored.empty() ? (pieces[0].empty() || pieces[0] == MD5Hex(AnsiString("")).c_str())
                                                : m_Settings.IsTeacherPassword(pieces[0]);
            if (!matches)
            {
                LogText("Invalid password. Teacher password has not been changed", kLogEvent);
                result = ProtocolError(PROTOCOL_WRONG_PASSWORD);
            }
            else
            {
                m_Settings.SetPassword(pieces[1]);
                LogText("Teacher password has been changed", kLogEvent);
            }
        }
    }
    else
    {
        LogText("Unknown variable - ignoring request", kLogEvent);
        result = ProtocolError(PROTOCOL_NO_REPLY);
    }

    // Every accepted change is saved before the reply; a save that fails is
    // reported, never passed off as done.
    if (!result.IsError() && variable != VARIABLE_NOT_FOUND && !SaveSettings())
    {
        LogText("Error saving settings", kLogEvent);
        result = ProtocolError(PROTOCOL_NO_REPLY, "Error saving settings");
        // Neither a value nor a port that could not be stored is taken.
        m_Settings = before;
        newSocket.Reset(nullptr);
    }

    std::vector<std::string> reply;
    AppendErrorArgs(result, reply);
    SendMessage(sender, QVTag::Acknowledgement, reply);

    if (newSocket.Get())
    {
        // What was gathered goes out from the port it was meant to come from; the
        // transfers on the old port's stream link end.
        FlushBatch();
        m_Relay->EndAll("the port changed");
        if (SimpleUDPSocket* old = m_UDPSocket.Get())
            old->GetSocket().Close();
        m_UDPSocket.Reset(newSocket.Release());
        m_Port = newPort;
    }
}
