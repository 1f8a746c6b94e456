#include "Projects/Quorvis/Server/QuorvisApp.h"

#include "Projects/Quorvis/Server/QuorvisTexts.h"
#include "Protocol/ProtocolText.h"
#include "Protocol/QVMessageTags.h"
#include "Protocol/QVServerAddress.h"
#include "Protocol/QVServerStatus.h"
#include "Protocol/QVServerVariables.h"
#include "Protocol/QuorvisClient.h"
#include "Protocol/QuorvisManagerClient.h"
#include "Protocol/SerialiseMessage.h"
#include "Utils/DebugSettings.h"
#include "Utils/Network/KNException.h"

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

// "*", "all" and the empty text mean every client: no selector at all.
std::vector<std::string> SelectorsOf(const std::string& selector)
{
    if (selector.empty() || selector == "*" || selector == "all")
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

    for (m_ArgumentIndex = 1; keepGoing && m_ArgumentIndex < m_Arguments.size(); ++m_ArgumentIndex)
    {
        const std::string option = m_Arguments[m_ArgumentIndex];
        keepGoing = false;
        // A management action that fails ends the program with kExitFailure.
        const auto result = [&exitCode](bool done) { exitCode = done ? kExitSuccess : kExitFailure; };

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
            exitCode = TestClients(server, feature, version, false, true, clients, pause);
        }
        else if (option == "-testfiletransfer")
        {
            const std::string server = NextArgument(defaultServer);
            const std::string feature = NextArgument(QVProtocol::kDefaultFeature);
            const std::string version = NextArgument(kDefaultVersionArgument);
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
            result(PrintServerStatus(NextArgument(defaultServer)));
        }
        else if (option == "-discover")
        {
            const std::string broadcast = NextArgument(kDefaultBroadcast);
            const int port = ProtocolInt(NextArgument(std::to_string(QVProtocol::kDefaultPort)));
            try
            {
                const std::vector<std::string> servers =
                    QuorvisClient::DiscoverServers(broadcast, port, kDiscoveryWaitSeconds);
                std::string text;
                for (const std::string& server : servers)
                    text += server + "\n";
                Print(servers.empty() ? std::string("No servers found\n") : text);
            }
            catch (const KNException& e)
            {
                std::fprintf(stderr, "%s\n", e.GetText());
                exitCode = kExitFailure;
            }
        }
        else if (option == "-kick" || option == "-warn")
        {
            const bool warn = option == "-warn";
            const std::string message = warn ? NextArgument(QVManagement::kDefaultWarning) : std::string();
            const std::vector<std::string> selectors = SelectorsOf(NextArgument(std::string()));
            const std::string server = NextArgument(defaultServer);
            const bool done = WithManager(server, [&](QuorvisManagerClient& manager) {
                const Error error = warn ? manager.WarnClients(message, selectors) : manager.CloseClients(selectors);
                return !error.IsError();
            });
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
            const bool done = WithManager(server, [&file](QuorvisManagerClient& manager) {
                return !manager.DownloadLog(std::wstring(FromUTF8(file).c_str()), kFirstLogLine).IsError();
            });
            Print(done ? "Written log file : " + file + "\n" : std::string("Unable to obtain log file\n"));
            result(done);
        }
        else if (option == "-start" || option == "-stop" || option == "-restart" || option == "-quit")
        {
            const std::string server = NextArgument(defaultServer);
            result(WithManager(server, [&option](QuorvisManagerClient& manager) {
                const Error error = option == "-start"     ? manager.StartServer()
                                    : option == "-stop"    ? manager.StopServer()
                                    : option == "-restart" ? manager.RestartServer()
                                                           : manager.QuitServer();
                return !error.IsError();
            }));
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
            std::string value;
            const bool done = WithManager(
                server, [&](QuorvisManagerClient& manager) { return !manager.GetVariable(name, value).IsError(); });
            Print(done ? "Got variable " + name + " = " + value + "\n" : std::string("Error getting variable"));
            result(done);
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
            const bool done = WithManager(server, [&](QuorvisManagerClient& manager) {
                return !manager.SetVariableValues(name, SplitKeepingEmpty(value, kSetVariableSeparator)).IsError();
            });
            Print(done ? "Set variable " + name + " = " + value + "\n" : std::string("Error setting variable"));
            result(done);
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
