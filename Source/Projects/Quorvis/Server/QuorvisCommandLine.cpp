#include "Projects/Quorvis/Server/QuorvisApp.h"

#include "Projects/Quorvis/Server/QuorvisTexts.h"
#include "Protocol/ProtocolText.h"
#include "Protocol/QVMessageTags.h"
#include "Protocol/QVServerAddress.h"
#include "Protocol/QVServerStatus.h"
#include "Protocol/QVServerVariables.h"
#include "Protocol/QuorvisClient.h"
#include "Protocol/QuorvisManagerClient.h"
#include "Protocol/QuorvisSettings.h"
#include "Protocol/SerialiseMessage.h"
#include "Utils/DebugSettings.h"
#include "Utils/Network/KNException.h"
#include "Utils/ProtocolErrorCodes.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>

namespace {
const int kExitSuccess = 0;
const int kExitFailure = 1;
const int kVerbose = 2;
const int kMoreVerbose = 3;
const int kMostVerbose = 4;
// A status printout waits this long for the server's answers.
const int kStatusWaitSeconds = 5;
const unsigned kDiscoveryWaitSeconds = 5;
const int kFirstLogLine = 1;
const char kDefaultBroadcast[] = "255.255.255.255";
const char kDefaultVersionArgument[] = "7.1";
const int kDefaultStressClients = 10;
const int kDefaultStressPauseMs = 1000;
const int kTestClients = 1;
const int kTestPauseMs = 500;
const char kSetVariableSeparator = ';';
const size_t kMaxPortDigits = 5;

const char* const kUsageLines[] = {
    "Usage:   Quorvis [options]",
    "",
    "When run with no parameters, the Quorvis will run in the foreground",
    "",
    "-help | -h             Display this screen",
    "-v | -vv               Verbose output (or -vv for very verbose)",
    " -V | -version         Show the version number",
    "",
    "Windows-specific service options",
    "",
    "Mac-specific options",
    "-D                     Run as a daemon (ignores terminal hangup message)",
    "",
    "Management functions - for communicating with a running server",
    "-test | -testloop [server] [feature] [version]",
    "                       Simulate the connection and exit of a client;",
    "                       -testloop keeps the client polling",
    "-test50 | -testloop50 [server] [feature] [version]",
    "                       As above, but simulate a Marovant 5.0 client",
    "-stress <numclients> [<poll intervalms>] [server] [feature] [version]",
    "                       Stress test by simulating client connections ",
    "-testfiletransfer [server] [feature] [version]",
    "\t\t\t\t\t\tTest transferring of files.",
    "-query  [machine]      Get information on server on <machine>",
    "-kick                  Close all clients ",
    "-kick   <address>      Close all clients on IP address <address>",
    "-kick   <address:port> Close client with this address/port number",
    "-kick   [<address>|all|*] [<server>]",
    "                       Close clients on this server",
    "-warn   <message>      Display this warning message on all clients ",
    "-warn   <message> [<address[:port]>|all|*] [<server>]",
    "                       Warn clients on the server on this address / port",
    "-dumplog <filename> [server]\tWrite the server's log to a local filename",
    "-getvar <variable> [server]",
    "\t\t\t\t\t\tGet the server's status variable",
    "-setvar <variable> <value> [server]",
    "\t\t\t\t\t\tSet the server's status variable",
    "\tVariables can be ALLOWED_CLIENTS, BLOCKED_CLIENTS, ",
    "\tALLOWED_MANAGERS, BLOCKED_MANAGERS, PORT, TIMEOUT, VERBOSITY.",
    "   The client and manager variables must be comma separated. ",
    "\tPORT requires a server re-start",
    "-start [server]\t\tStart the server (if in CONFIGURING state)",
    "-stop [server]\t\t\tStop the server (and return to CONFIGURING state)",
    "-discover [<broadcast mask>] [port]",
    "\t\t\t\t\t\tLook for any servers running on the local subnet",
    "",
    "The QV_HOST environment variable, if set, is used by default",
    "",
};

void Print(const std::string& text)
{
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

// Why an option failed: one line on standard error.
void Explain(const std::string& reason)
{
    std::fprintf(stderr, "%s\n", reason.c_str());
    std::fflush(stderr);
}

// The port of "host:port" is checked before anything is sent: a number that
// does not fit would otherwise reach some other port.
bool IsPortText(const std::string& text)
{
    return !text.empty() && text.size() <= kMaxPortDigits &&
           text.find_first_not_of("0123456789") == std::string::npos && ProtocolNumber(text) >= 1 &&
           ProtocolNumber(text) <= QuorvisSettings::kMaxPort;
}

// A server text that names a server: false, with the reason, otherwise.
bool CheckServerText(const std::string& text)
{
    const size_t colon = text.find(':');
    const std::string host = text.substr(0, colon);
    if (colon != std::string::npos && !IsPortText(text.substr(colon + 1)))
    {
        Explain("Invalid port in \"" + text + "\": a port is a number from 1 to 65535");
        return false;
    }
    if (!host.empty())
    {
        try
        {
            KNIPAddr resolved(host.c_str(), QVProtocol::kDefaultPort);
            return true;
        }
        catch (const KNException&)
        {
        }
    }
    Explain("Unknown host \"" + host + "\"");
    return false;
}

// The strings fit one datagram with the tag: false, with the reason, otherwise.
bool CheckFitsOneMessage(const char* tag, const std::vector<std::string>& arguments)
{
    std::vector<std::string> strings = {tag};
    strings.insert(strings.end(), arguments.begin(), arguments.end());
    std::vector<unsigned char> packed;
    if (FitsInDatagram(SerialiseMessage(packed, strings)))
        return true;
    Explain("The text is too long: a request to the server holds at most " +
            std::to_string(QVProtocol::kMaxDatagramBytes) + " bytes");
    return false;
}

std::string NoAnswer(const std::string& serverText)
{
    return "No answer from the server at " + serverText;
}

// Why a set-variable request failed, from its result.
std::string SetVariableFailure(const Error& error, const std::string& name, const std::string& serverText)
{
    const std::string said = ToUTF8(error.GetMessage());
    switch (error.GetCode())
    {
        case PROTOCOL_NOT_SENT: return NoAnswer(serverText);
        case PROTOCOL_NO_REPLY: return "The server refused the value of " + name;
        case PROTOCOL_WRONG_PASSWORD: return "The current teacher password given is wrong";
        default:
            return "The server could not set " + name + " (error " + std::to_string(error.GetCode()) +
                   (said.empty() ? std::string() : ": " + said) + ")";
    }
}

// QV_HOST when set and not empty, else the local address.
std::string DefaultServerText()
{
    const char* host = std::getenv("QV_HOST");
    return host && *host ? std::string(host) : std::string(QVProtocol::kDefaultHost);
}

std::string TimeSpan(int seconds)
{
    return ToUTF8(FormatTimeSpan(seconds));
}

// "*" and "all" mean every client: no selector at all.
std::vector<std::string> SelectorsOf(const std::string& selector)
{
    if (selector == "*" || selector == "all")
        return {};
    return {selector};
}

// Every piece between the separators, empty ones kept.
std::vector<std::string> SplitKeepingEmpty(const std::string& text, char separator)
{
    std::vector<std::string> pieces;
    size_t start = 0;
    for (;;)
    {
        const size_t end = text.find(separator, start);
        if (end == std::string::npos)
        {
            pieces.push_back(text.substr(start));
            return pieces;
        }
        pieces.push_back(text.substr(start, end - start));
        start = end + 1;
    }
}

// One request against one server; the client is gone before the next step.
template <typename Request>
bool WithManager(const std::string& serverText, Request request)
{
    try
    {
        QuorvisManagerClient manager{QVServerAddress(serverText)};
        const bool done = request(manager);
        manager.Disconnect();
        return done;
    }
    catch (const KNException& e)
    {
        std::fprintf(stderr, "%s\n", e.GetText());
    }
    catch (const std::exception& e)
    {
        std::fprintf(stderr, "%s\n", e.what());
    }
    return false;
}

void SetDebugLevel(int level)
{
    ConsoleVerbosity = level;
    GetDebugSettings().DebugLevel = level;
}
} // namespace

std::string QuorvisApp::NextArgument(const std::string& defaultValue)
{
    if (m_ArgumentIndex + 1 < m_Arguments.size())
        return m_Arguments[++m_ArgumentIndex];
    return defaultValue;
}

void QuorvisApp::PrintUsage()
{
    std::string text = GetVersionText() + "\n";
    for (const char* line : kUsageLines)
        text += std::string(line) + "\n";
    Print(text + "\n");
}

bool QuorvisApp::PrintServerStatus(const std::string& serverText)
{
    QVServerStatus status;
    const bool read = WithManager(serverText, [&status](QuorvisManagerClient& manager) {
        return !manager.GetStatus(status, kStatusWaitSeconds).IsError();
    });
    if (!read || status.m_State == 0)
    {
        Print("Can't connect to Quorvis \n");
        Explain("No status from the server at " + serverText);
        return false;
    }
    // The version text ends with a line break of its own: the line is not cut by it.
    std::string version = status.m_VersionText;
    while (!version.empty() && (version.back() == '\n' || version.back() == '\r'))
        version.pop_back();
    std::string text = "Quorvis version " + version + " state: " + ServerStateName(status.m_State) +
                       " copies: " + std::to_string(status.m_ClientCount) + ", up " + TimeSpan(status.m_Uptime) + "\n";
    for (const QVStatusClientInfo& client : status.m_Clients)
    {
        text += std::to_string(client.m_Id) + " " + client.m_Address + " up " + TimeSpan(client.m_ConnectedSeconds);
        if (!client.m_UniqueId.empty())
            text += " UID: " + client.m_UniqueId;
        text +=
            " poll time: " + std::to_string(client.m_NextPoll) + " (" + std::to_string(client.m_LastResponse) + ")\n";
    }
    Print(text);
    return true;
}

int QuorvisApp::HandleCommandLine()
{
    bool keepGoing = true;
    bool daemon = false;
    int exitCode = kExitSuccess;
    const std::string defaultServer = DefaultServerText();

    // A console that went away must not end the program: writes to it just fail.
    std::signal(SIGPIPE, SIG_IGN);
    for (m_ArgumentIndex = 1; keepGoing && m_ArgumentIndex < m_Arguments.size(); ++m_ArgumentIndex)
    {
        const std::string option = m_Arguments[m_ArgumentIndex];
        keepGoing = false;
        // A management action that fails ends the program with kExitFailure.
        const auto result = [&exitCode](bool done) { exitCode = done ? kExitSuccess : kExitFailure; };

        // Every failure says why on standard error; a server text that names no
        // server stops the option before anything is sent.
        const auto fail = [&exitCode](const std::string& reason) {
            Explain(reason);
            exitCode = kExitFailure;
        };

        if (option == "-unittest")
        {
            Print("Unit test: \n");
        }
        else if (option == "-test" || option == "-test50" || option == "-testloop" || option == "-testloop50")
        {
            Print("In test mode \n");
            const std::string server = NextArgument(defaultServer);
            const std::string feature = NextArgument(QVProtocol::kDefaultFeature);
            const std::string version = NextArgument(kDefaultVersionArgument);
            const bool oldProtocol = option == "-test50" || option == "-testloop50";
            const bool loop = option == "-testloop" || option == "-testloop50";
            if (!CheckServerText(server))
                exitCode = kExitFailure;
            else
                exitCode = TestClients(server, feature, version, oldProtocol, loop, kTestClients, kTestPauseMs);
        }
        else if (option == "-stress")
        {
            Print("In stress mode \n");
            const int clients = ProtocolInt(NextArgument(std::to_string(kDefaultStressClients)));
            const int pause = ProtocolInt(NextArgument(std::to_string(kDefaultStressPauseMs)));
            const std::string server = NextArgument(defaultServer);
            const std::string feature = NextArgument(QVProtocol::kDefaultFeature);
            const std::string version = NextArgument(kDefaultVersionArgument);
            if (!CheckServerText(server))
                exitCode = kExitFailure;
            else
                exitCode = TestClients(server, feature, version, false, true, clients, pause);
        }
        else if (option == "-testfiletransfer")
        {
            const std::string server = NextArgument(defaultServer);
            const std::string feature = NextArgument(QVProtocol::kDefaultFeature);
            const std::string version = NextArgument(kDefaultVersionArgument);
            if (!CheckServerText(server))
                exitCode = kExitFailure;
            else
                exitCode = TestFileTransfer(server, feature, version);
        }
        else if (option == "-help" || option == "-h" || option == "-?")
        {
            PrintUsage();
            exitCode = kExitFailure;
        }
        else if (option == "-V" || option == "-version")
        {
            Print(GetVersionText() + "\n");
            exitCode = kExitFailure;
        }
        else if (option == "-v" || option == "-vv" || option == "-vvv")
        {
            SetDebugLevel(option == "-v" ? kVerbose : option == "-vv" ? kMoreVerbose : kMostVerbose);
            keepGoing = true;
        }
        else if (option == "-D")
        {
            daemon = true;
            keepGoing = true;
        }
        else if (option == "-localstatus")
        {
        }
        else if (option == "-query")
        {
            const std::string server = NextArgument(defaultServer);
            result(CheckServerText(server) && PrintServerStatus(server));
        }
        else if (option == "-discover")
        {
            const std::string broadcast = NextArgument(kDefaultBroadcast);
            const std::string portText = NextArgument(std::to_string(QVProtocol::kDefaultPort));
            if (!IsPortText(portText))
            {
                fail("Invalid port \"" + portText + "\": a port is a number from 1 to 65535");
                continue;
            }
            try
            {
                const std::vector<std::string> servers =
                    QuorvisClient::DiscoverServers(broadcast, ProtocolInt(portText), kDiscoveryWaitSeconds);
                std::string text;
                for (const std::string& server : servers)
                    text += server + "\n";
                Print(servers.empty() ? std::string("No servers found\n") : text);
            }
            catch (const KNException& e)
            {
                fail(e.GetText());
            }
        }
        else if (option == "-kick" || option == "-warn")
        {
            const bool warn = option == "-warn";
            const char* tag = warn ? QVTag::WarnClientsRequest : QVTag::CloseClientsRequest;
            const std::string message = warn ? NextArgument(QVManagement::kDefaultWarning) : std::string();
            const bool selectorGiven = m_ArgumentIndex + 1 < m_Arguments.size();
            const std::string selector = NextArgument(std::string());
            const std::string server = NextArgument(defaultServer);
            // Only "all", "*" or no selector at all mean every client.
            if (selectorGiven && selector.empty())
            {
                fail("An empty client selector names no client: give all or * for every client");
                continue;
            }
            const std::vector<std::string> selectors =
                selectorGiven ? SelectorsOf(selector) : std::vector<std::string>();
            std::vector<std::string> arguments = selectors;
            if (warn)
                arguments.insert(arguments.begin(), message.empty() ? QVManagement::kDefaultWarning : message);
            if (!CheckServerText(server) || !CheckFitsOneMessage(tag, arguments))
            {
                exitCode = kExitFailure;
                continue;
            }
            const bool done = WithManager(server, [&](QuorvisManagerClient& manager) {
                const Error error = warn ? manager.WarnClients(message, selectors) : manager.CloseClients(selectors);
                return !error.IsError();
            });
            if (!done)
                Explain(NoAnswer(server));
            const bool printed = PrintServerStatus(server);
            result(done && printed);
        }
        else if (option == "-dumplog")
        {
            if (m_ArgumentIndex + 1 >= m_Arguments.size())
            {
                PrintUsage();
                exitCode = kExitFailure;
                continue;
            }
            const std::string file = NextArgument(std::string());
            const std::string server = NextArgument(defaultServer);
            if (!CheckServerText(server))
            {
                exitCode = kExitFailure;
                continue;
            }
            Error error = Error(kProtocolErrorCategory, PROTOCOL_NOT_SENT);
            const bool done = WithManager(server, [&](QuorvisManagerClient& manager) {
                error = manager.DownloadLog(std::wstring(FromUTF8(file).c_str()), kFirstLogLine);
                return !error.IsError();
            });
            Print(done ? "Written log file : " + file + "\n" : std::string("Unable to obtain log file\n"));
            if (!done)
                fail(error.GetCode() == PROTOCOL_FILE_NOT_WRITTEN ? "Cannot write the log to " + file
                                                                  : NoAnswer(server));
        }
        else if (option == "-start" || option == "-stop" || option == "-restart" || option == "-quit")
        {
            const std::string server = NextArgument(defaultServer);
            if (!CheckServerText(server))
            {
                exitCode = kExitFailure;
                continue;
            }
            const bool done = WithManager(server, [&option](QuorvisManagerClient& manager) {
                const Error error = option == "-start"     ? manager.StartServer()
                                    : option == "-stop"    ? manager.StopServer()
                                    : option == "-restart" ? manager.RestartServer()
                                                           : manager.QuitServer();
                return !error.IsError();
            });
            if (!done)
                fail("Could not send the request to " + server);
        }
        else if (option == "-getvar")
        {
            if (m_ArgumentIndex + 1 >= m_Arguments.size())
            {
                PrintUsage();
                exitCode = kExitFailure;
                continue;
            }
            const std::string name = NextArgument(std::string());
            const std::string server = NextArgument(defaultServer);
            const int variable = VariableIndexFromName(name);
            std::string reason = variable == VARIABLE_NOT_FOUND ? "Unknown variable \"" + name + "\""
                                 : variable == VARIABLE_TEACHER_PASSWORD
                                     ? name + " cannot be read: the server keeps only its digest"
                                     : std::string();
            std::string value;
            const bool checked = reason.empty() && CheckServerText(server);
            const bool done = checked && WithManager(server, [&](QuorvisManagerClient& manager) {
                                  return !manager.GetVariable(name, value).IsError();
                              });
            Print(done ? "Got variable " + name + " = " + value + "\n" : std::string("Error getting variable"));
            if (!done)
                exitCode = kExitFailure;
            if (!reason.empty() || (checked && !done))
                Explain(reason.empty() ? NoAnswer(server) : reason);
        }
        else if (option == "-setvar")
        {
            if (m_ArgumentIndex + 2 >= m_Arguments.size())
            {
                PrintUsage();
                exitCode = kExitFailure;
                continue;
            }
            const std::string name = NextArgument(std::string());
            const std::string value = NextArgument(std::string());
            const std::string server = NextArgument(defaultServer);
            std::vector<std::string> arguments = SplitKeepingEmpty(value, kSetVariableSeparator);
            arguments.insert(arguments.begin(), name);
            const int variable = VariableIndexFromName(name);
            if (variable == VARIABLE_NOT_FOUND || !CheckServerText(server) ||
                !CheckFitsOneMessage(QVTag::SetVariableRequest, arguments))
            {
                Print("Error setting variable");
                if (variable == VARIABLE_NOT_FOUND)
                    Explain("Unknown variable \"" + name + "\"");
                exitCode = kExitFailure;
                continue;
            }
            Error error = Error(kProtocolErrorCategory, PROTOCOL_NOT_SENT);
            WithManager(server, [&](QuorvisManagerClient& manager) {
                error =
                    manager.SendAcknowledgedRequest(QVTag::SetVariableRequest, arguments, QVManagement::kReplySeconds);
                return !error.IsError();
            });
            if (error.IsError())
            {
                Print("Error setting variable");
                fail(SetVariableFailure(error, name, server));
                continue;
            }
            // The teacher password's digests are never shown.
            Print(variable == VARIABLE_TEACHER_PASSWORD ? "Set variable " + name + "\n"
                                                        : "Set variable " + name + " = " + value + "\n");
        }
        else
        {
            PrintUsage();
            exitCode = kExitFailure;
        }
    }

    InstallSignalHandlers(daemon);
    if (keepGoing)
    {
        if (ConsoleVerbosity > 0)
            Print("Starting main server loop\n");
        return RunServerLoop();
    }
    return exitCode;
}
