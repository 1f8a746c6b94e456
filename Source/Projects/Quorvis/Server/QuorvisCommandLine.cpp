/*
 * Turns the words of the command line into actions: server settings, help and test runs, or
 * requests to a server that is already running. Run walks the words, finds the handler of each
 * option in one table and calls it; the handler takes its own arguments by moving the shared index
 * m_Index. A handler that wants the walk to go on sets runServer again, otherwise the walk ends
 * and the exit code stands. The management options check the server text before they open a
 * short-lived manager client, then write results to standard output and reasons to standard error.
 * QuorvisApp::HandleCommandLine drives it all and enters the server loop only when runServer is
 * still set.
 */
#include "Projects/Quorvis/Server/QuorvisCommandLine.h"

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
#include "Utils/EscapedText.h"
#include "Utils/Network/KNException.h"
#include "Utils/ProtocolErrorCodes.h"
#include "Utils/StdStringFunctions.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>

namespace {
const int kExitSuccess = 0;
// Help and Version end with this code too, so it does not always mean that something went wrong.
const int kExitFailure = 1;
// The debug levels of -v, -vv and -vvv, in that order: a single -v already sets 2, not 1.
const int kVerbose = 2;
const int kMoreVerbose = 3;
const int kMostVerbose = 4;
// A status printout waits this long for each of the server's answers, and its
// whole request at most this long for the header, then three times this and a
// second for every 20,000 clients the header counts (QuorvisManagerClient::GetStatus):
// 35 s for a full server's 100,000.
const int kStatusWaitSeconds = 5;
const unsigned kDiscoveryWaitSeconds = 5;
const int kFirstLogLine = 1;
const char kDefaultBroadcast[] = "255.255.255.255";
const char kDefaultVersionArgument[] = "7.1";
// The -stress defaults are numbers but pass through NextArgument as text, so Stress turns them
// into strings and back with ProtocolInt.
const int kDefaultStressClients = 10;
const int kDefaultStressPauseMs = 1000;
// -test and its variants share QuorvisApp::TestClients with -stress; they run it with this one
// client and the pause below.
const int kTestClients = 1;
const int kTestPauseMs = 500;
// A comma is no separator here, so a comma separated list stays in one piece: "a,b;c" is sent as
// "a,b" and "c".
const char kSetVariableSeparators[] = ";";

// Help text only: what an option does is decided by kOptions, so a new option needs a row there
// and, if users should see it, a line here. Some rows, such as -vvv, -restart and -quit, have no
// line here. PrintUsage adds the line breaks, so the entries carry none.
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

// Writes the text by its length and not as a format string, so percent signs in server texts or
// file names come out as they are.
void Print(const std::string& text)
{
    std::fwrite(text.data(), 1, text.size(), stdout);
    // Flushed at once, so that this output keeps its place before a reason that Explain writes
    // next to standard error, even when standard output is a buffered file or pipe.
    std::fflush(stdout);
}

// Why an option failed: one line on standard error.
void Explain(const std::string& reason)
{
    // The reason is passed as an argument of "%s" because it can quote user or server text that
    // contains percent signs.
    std::fprintf(stderr, "%s\n", reason.c_str());
    std::fflush(stderr);
}

// The port of "host:port" is checked before anything is sent: a number that
// does not fit would otherwise reach some other port.
bool IsPortText(const std::string& text)
{
    // The length and the digits are tested before ProtocolNumber reads the text, so it sees only a
    // short run of digits. "+80" and an empty text fail on form; "70000" has the form of a port
    // but fails the upper limit.
    return !text.empty() && text.size() <= QVVariableLimits::kMaxPortDigits &&
           text.find_first_not_of("0123456789") == std::string::npos &&
           ProtocolNumber(text) >= QVVariableLimits::kMinPort && ProtocolNumber(text) <= QVVariableLimits::kMaxPort;
}

// A server text that names a server: false, with the reason, otherwise.
bool CheckServerText(const std::string& text)
{
    // Splits at the first colon: "host:80" gives "host" and "80". Without a colon, substr takes
    // the whole text as the host and the port test is skipped. "host:" fails, since an empty port
    // text is no port.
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
            // Built only to see whether the host resolves, then discarded. The default port is a
            // filler, as the port in the text was checked above. A KNException falls through to
            // the message below.
            KNIPAddr resolved(host.c_str(), QVProtocol::kDefaultPort);
            return true;
        }
        catch (const KNException&)
        {
        }
    }
    // Reached with an empty host, as in ":80", as well as with a name that does not resolve.
    Explain("Unknown host \"" + host + "\"");
    return false;
}

// The strings fit one datagram with the tag: false, with the reason, otherwise.
bool CheckFitsOneMessage(const char* tag, const std::vector<std::string>& arguments)
{
    // The tag travels as the first string of the message, so it has to be counted in the size as
    // well. The packed bytes are thrown away; only the resulting size matters.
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

// The heading of a failed request: "no answer" only when nothing came back (the server
// may still carry the request out); no socket for the server; otherwise what the
// exchange failed to bring (the reason follows).
std::string FailureHeading(const Error& error, const std::string& serverText, const std::string& otherwise)
{
    // Tested before the code, so an error that counts as no answer gets this heading whatever its
    // code is.
    if (error.IsNoAnswer())
        return NoAnswer(serverText);
    if (error.GetCode() == PROTOCOL_NOT_CONNECTED)
        return "Could not reach the server at " + serverText;
    return otherwise;
}

// What the codes a management request fails with mean.
struct CodeMeaning
{
    int32_t code;
    const char* meaning;
};
// WithReason looks codes up here; one without a row is printed as its bare number, so a new code
// works without a row but is less clear to the user.
const CodeMeaning kCodeMeanings[] = {
    {PROTOCOL_NO_REPLY, "no usable reply"},
    {PROTOCOL_NOT_CONNECTED, "no connection to the server"},
    {PROTOCOL_VERSION_MISMATCH, "the server speaks another protocol version"},
    {PROTOCOL_NOT_SENT, "the request was not sent or not answered"},
    {PROTOCOL_SOCKET_FAILED, "the server's socket could not be made"},
    {PROTOCOL_WRONG_PASSWORD, "the current teacher password is wrong"},
    {PROTOCOL_FILE_NOT_WRITTEN, "the file could not be written"},
};

// A failure's sentence, then on a line of its own the error's code and what it
// means, the server's own message, and the detail (the server's reason or the
// socket's words) on the line after.
std::string WithReason(const std::string& sentence, const Error& error)
{
    // The result reads, for example, "Could not send the request to host", then "error N (no
    // usable reply): message" on the next line and the detail on a third. The meaning, the message
    // and the detail are each left out when there is none.
    std::string text = sentence + "\nerror " + std::to_string(error.GetCode());
    for (const CodeMeaning& row : kCodeMeanings)
        if (row.code == error.GetCode())
            text += std::string(" (") + row.meaning + ")";
    // The server's own words (and the values quoted in a reason) are shown as the
    // log shows them: nothing in them can drive the terminal.
    const std::string message = EscapeControlCharacters(ToUTF8(error.GetMessage()));
    if (!message.empty())
        text += ": " + message;
    const std::string detail = EscapeControlCharacters(ToUTF8(error.GetDetail()));
    if (!detail.empty())
        text += "\n" + detail;
    return text;
}

// Why a set-variable request failed, from its result (its code follows on a line of its own).
std::string SetVariableFailure(const Error& error, const std::string& name, const std::string& serverText)
{
    switch (error.GetCode())
    {
        // This code covers two cases that FailureHeading tells apart with IsNoAnswer: nothing came
        // back, or something came back that was no acceptance, which is reported as a refused
        // value.
        case PROTOCOL_NO_REPLY: return FailureHeading(error, serverText, "The server refused the value of " + name);
        case PROTOCOL_WRONG_PASSWORD: return "The current teacher password given is wrong";
        default: return FailureHeading(error, serverText, "The server could not set " + name);
    }
}

// QV_HOST when set and not empty, else the local address.
std::string DefaultServerText()
{
    // getenv returns null for a variable that is not set, so the pointer must be tested before its
    // first character is read.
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
    // The match is exact, so "ALL" is passed on as a selector. An empty list stands for every
    // client, which is why KickOrWarn refuses an empty selector text before it calls this.
    if (selector == "*" || selector == "all")
        return {};
    return {selector};
}

// One request against one server; the client is gone before the next step.
template <typename Request>
bool WithManager(const std::string& serverText, Request request)
{
    // The client is made inside the try block, so an exception while it is made, used or
    // disconnected is printed and turned into false. Such an exception can come before the request
    // has set the caller's Error; callers therefore start that Error with a failure code, which
    // then still describes what happened.
    try
    {
        QuorvisManagerClient manager{QVServerAddress(serverText)};
        // The result is kept while the client disconnects, so a request that failed without
        // throwing is disconnected in the same way as one that succeeded.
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
    // Both levels are set together: HandleCommandLine reads ConsoleVerbosity for its start
    // message, while the debug settings hold their own copy.
    ConsoleVerbosity = level;
    GetDebugSettings().DebugLevel = level;
}
} // namespace

// One row per option; options that share a handler tell it apart by their text.
const QuorvisCommandLine::Row QuorvisCommandLine::kOptions[] = {
    {"-unittest", &QuorvisCommandLine::Unittest},
    {"-test", &QuorvisCommandLine::Test},
    {"-test50", &QuorvisCommandLine::Test},
    {"-testloop", &QuorvisCommandLine::Test},
    {"-testloop50", &QuorvisCommandLine::Test},
    {"-stress", &QuorvisCommandLine::Stress},
    {"-testfiletransfer", &QuorvisCommandLine::TestFileTransfer},
    {"-help", &QuorvisCommandLine::Help},
    {"-h", &QuorvisCommandLine::Help},
    {"-?", &QuorvisCommandLine::Help},
    {"-V", &QuorvisCommandLine::Version},
    {"-version", &QuorvisCommandLine::Version},
    {"-v", &QuorvisCommandLine::Verbose},
    {"-vv", &QuorvisCommandLine::Verbose},
    {"-vvv", &QuorvisCommandLine::Verbose},
    {"-D", &QuorvisCommandLine::Daemon},
    {"-localstatus", &QuorvisCommandLine::Ignored},
    {"-query", &QuorvisCommandLine::Query},
    {"-discover", &QuorvisCommandLine::Discover},
    {"-kick", &QuorvisCommandLine::KickOrWarn},
    {"-warn", &QuorvisCommandLine::KickOrWarn},
    {"-dumplog", &QuorvisCommandLine::DumpLog},
    {"-start", &QuorvisCommandLine::ServerControl},
    {"-stop", &QuorvisCommandLine::ServerControl},
    {"-restart", &QuorvisCommandLine::ServerControl},
    {"-quit", &QuorvisCommandLine::ServerControl},
    {"-getvar", &QuorvisCommandLine::GetVariable},
    {"-setvar", &QuorvisCommandLine::SetVariable},
};

// Compares the whole word with its case, which keeps -v (verbose) apart from -V (version). A word
// without a row gets Unknown, so Run always has a handler to call.
QuorvisCommandLine::Handler QuorvisCommandLine::FindHandler(const std::string& option)
{
    for (const Row& row : kOptions)
    {
        if (option == row.option)
            return row.handler;
    }
    return &QuorvisCommandLine::Unknown;
}

// QV_HOST is read once here, so the handlers that take an optional server share the same default.
QuorvisCommandLine::QuorvisCommandLine(const std::vector<std::string>& arguments) :
    m_Arguments(arguments),
    m_DefaultServer(DefaultServerText())
{
}

// Starts at 1 to skip the program's name. With "-v -D -query host", -v and -D each set runServer
// again and the walk goes on; -query takes "host" and leaves runServer false, which ends it. Words
// after such an option are not read.
QuorvisCommandLine::Outcome QuorvisCommandLine::Run()
{
    for (m_Index = 1; m_Outcome.runServer && m_Index < m_Arguments.size(); ++m_Index)
    {
        const std::string option = m_Arguments[m_Index];
        // Cleared before every handler, so ending the program is the default and a handler must
        // ask for the walk to go on. Of the handlers, only Verbose and Daemon do.
        m_Outcome.runServer = false;
        (this->*FindHandler(option))(option);
    }
    return m_Outcome;
}

// m_Index stays on the last word used, so taking an argument moves it one on and Run's own
// increment then steps past it. The next word is taken whatever it looks like, even if it starts
// with a dash, and an empty word counts as given. The fallback is used only at the end of the
// line.
std::string QuorvisCommandLine::NextArgument(const std::string& fallback)
{
    if (m_Index + 1 < m_Arguments.size())
        return m_Arguments[++m_Index];
    return fallback;
}

// Tells whether at least count words are left after the current one, without taking them. With
// four words and m_Index at 1, Follow(2) is true (3 < 4) and Follow(3) is false. It must be asked
// before NextArgument, which moves m_Index.
bool QuorvisCommandLine::Follow(size_t count) const
{
    return m_Index + count < m_Arguments.size();
}

void QuorvisCommandLine::Result(bool done)
{
    m_Outcome.exitCode = done ? kExitSuccess : kExitFailure;
}

// Every failure says why on standard error; a server text that names no
// server stops the option before anything is sent.
void QuorvisCommandLine::Fail(const std::string& reason)
{
    Explain(reason);
    m_Outcome.exitCode = kExitFailure;
}

void QuorvisCommandLine::PrintUsage()
{
    std::string text = GetVersionText() + "\n";
    for (const char* line : kUsageLines)
        text += std::string(line) + "\n";
    Print(text + "\n");
}

// True only for a complete status. A status without a valid header prints no records and returns
// false; one with a header but missing records prints what came, explains the gap and also returns
// false.
bool QuorvisCommandLine::PrintServerStatus(const std::string& serverText)
{
    QVServerStatus status;
    // This code stays in place when WithManager fails before GetStatus returns, so the explanation
    // then says that there was no connection.
    Error error(kProtocolErrorCategory, PROTOCOL_NOT_CONNECTED);
    // The returned bool is not used: status.m_Valid and error together also tell a partial reply
    // from none at all.
    WithManager(serverText, [&](QuorvisManagerClient& manager) {
        error = manager.GetStatus(status, kStatusWaitSeconds);
        return !error.IsError();
    });
    // A reply whose records are not all there still has its header and the records
    // that came: they are printed, and what is missing is said.
    if (!status.m_Valid)
    {
        Print("Can't connect to Quorvis \n");
        Explain(WithReason(
            error.IsNoAnswer() ? NoAnswer(serverText) : "No usable status from the server at " + serverText, error));
        return false;
    }
    // The version text ends with a line break of its own: the line is not cut by it.
    // The server's texts are written as the log writes them.
    std::string version = status.m_VersionText;
    while (!version.empty() && (version.back() == '\n' || version.back() == '\r'))
        version.pop_back();
    std::string text = "Quorvis version " + EscapeControlCharacters(version) +
                       " state: " + ServerStateName(status.m_State) +
                       " copies: " + std::to_string(status.m_ClientCount) + ", up " + TimeSpan(status.m_Uptime) + "\n";
    for (const QVStatusClientInfo& client : status.m_Clients)
    {
        text += std::to_string(client.m_Id) + " " + EscapeControlCharacters(client.m_Address) + " up " +
                TimeSpan(client.m_ConnectedSeconds);
        if (!client.m_UniqueId.empty())
            text += " UID: " + EscapeControlCharacters(client.m_UniqueId);
        text +=
            " poll time: " + std::to_string(client.m_NextPoll) + " (" + std::to_string(client.m_LastResponse) + ")\n";
    }
    Print(text);
    if (!error.IsError())
        return true;
    // For example "70 of 100 clients listed": the first number counts the records that came, the
    // second is the count from the header.
    Explain(WithReason(std::to_string(status.m_Clients.size()) + " of " + std::to_string(status.m_ClientCount) +
                           " clients listed",
                       error));
    return false;
}

void QuorvisCommandLine::Unittest(const std::string&)
{
    Print("Unit test: \n");
}

void QuorvisCommandLine::Test(const std::string& option)
{
    Print("In test mode \n");
    // Arguments are known by position only, so the order of these calls is the order of the words:
    // a version can be given only after a server and a feature.
    const std::string server = NextArgument(m_DefaultServer);
    const std::string feature = NextArgument(QVProtocol::kDefaultFeature);
    const std::string version = NextArgument(kDefaultVersionArgument);
    // The four option names are two independent switches: -testloop50, for example, sets both
    // oldProtocol and loop, while plain -test sets neither.
    const bool oldProtocol = option == "-test50" || option == "-testloop50";
    const bool loop = option == "-testloop" || option == "-testloop50";
    // The exit code of the test run is passed on unchanged; a bad server text ends the option
    // before any client is simulated.
    m_Outcome.exitCode = CheckServerText(server) ? QuorvisApp::TestClients(server, feature, version, oldProtocol, loop,
                                                                           kTestClients, kTestPauseMs)
                                                 : kExitFailure;
}

void QuorvisCommandLine::Stress(const std::string&)
{
    Print("In stress mode \n");
    // The two numbers come before the server, so naming a server means giving both: "-stress 50
    // 200 host" runs 50 clients with a pause of 200 ms against "host".
    const int clients = ProtocolInt(NextArgument(std::to_string(kDefaultStressClients)));
    const int pause = ProtocolInt(NextArgument(std::to_string(kDefaultStressPauseMs)));
    const std::string server = NextArgument(m_DefaultServer);
    const std::string feature = NextArgument(QVProtocol::kDefaultFeature);
    const std::string version = NextArgument(kDefaultVersionArgument);
    // The fixed false and true are the oldProtocol and loop switches of Test: a stress run uses
    // the current protocol and keeps its clients polling.
    m_Outcome.exitCode = CheckServerText(server)
                             ? QuorvisApp::TestClients(server, feature, version, false, true, clients, pause)
                             : kExitFailure;
}

void QuorvisCommandLine::TestFileTransfer(const std::string&)
{
    const std::string server = NextArgument(m_DefaultServer);
    const std::string feature = NextArgument(QVProtocol::kDefaultFeature);
    const std::string version = NextArgument(kDefaultVersionArgument);
    m_Outcome.exitCode =
        CheckServerText(server) ? QuorvisApp::TestFileTransfer(server, feature, version) : kExitFailure;
}

void QuorvisCommandLine::Help(const std::string&)
{
    PrintUsage();
    m_Outcome.exitCode = kExitFailure;
}

void QuorvisCommandLine::Version(const std::string&)
{
    Print(GetVersionText() + "\n");
    m_Outcome.exitCode = kExitFailure;
}

void QuorvisCommandLine::Verbose(const std::string& option)
{
    // The last branch takes any other name that a row of kOptions sends here, which at present is
    // only -vvv.
    SetDebugLevel(option == "-v" ? kVerbose : option == "-vv" ? kMoreVerbose : kMostVerbose);
    m_Outcome.runServer = true;
}

void QuorvisCommandLine::Daemon(const std::string&)
{
    // Only noted here; HandleCommandLine hands it to InstallSignalHandlers once the whole line has
    // been read.
    m_Outcome.daemon = true;
    m_Outcome.runServer = true;
}

// Accepted without doing any work. runServer stays false as Run left it, so the server does not
// start and later words are not read.
void QuorvisCommandLine::Ignored(const std::string&)
{
}

void QuorvisCommandLine::Query(const std::string&)
{
    const std::string server = NextArgument(m_DefaultServer);
    // The short circuit keeps a bad server text from being queried; CheckServerText has then
    // already given the reason.
    Result(CheckServerText(server) && PrintServerStatus(server));
}

void QuorvisCommandLine::Discover(const std::string&)
{
    const std::string broadcast = NextArgument(kDefaultBroadcast);
    // The port is the second word, so a port of one's own needs the broadcast address before it.
    const std::string portText = NextArgument(std::to_string(QVProtocol::kDefaultPort));
    if (!IsPortText(portText))
    {
        Fail("Invalid port \"" + portText + "\": a port is a number from 1 to 65535");
        return;
    }
    try
    {
        const std::vector<std::string> servers =
            QuorvisClient::DiscoverServers(broadcast, ProtocolInt(portText), kDiscoveryWaitSeconds);
        std::string text;
        for (const std::string& server : servers)
            text += server + "\n";
        // Finding no server is a result and not a failure: the exit code is left alone, unlike
        // after a bad port or a network exception.
        Print(servers.empty() ? std::string("No servers found\n") : text);
    }
    catch (const KNException& e)
    {
        Fail(e.GetText());
    }
}

// Serves both options; -warn only has one more word in front. "-warn Hello all host" takes "Hello"
// as the message, turns "all" into an empty selector list and uses "host" as the server.
void QuorvisCommandLine::KickOrWarn(const std::string& option)
{
    const bool warn = option == "-warn";
    const char* tag = warn ? QVTag::WarnClientsRequest : QVTag::CloseClientsRequest;
    const std::string message = warn ? NextArgument(QVManagement::kDefaultWarning) : std::string();
    // Asked after the message is taken and before the selector is. NextArgument returns an empty
    // string both for a missing selector, which means every client, and for an empty one, which is
    // refused; only this flag tells them apart.
    const bool selectorGiven = Follow(1);
    const std::string selector = NextArgument(std::string());
    const std::string server = NextArgument(m_DefaultServer);
    // Only "all", "*" or no selector at all mean every client.
    if (selectorGiven && selector.empty())
    {
        // Without this stop, a quoted but empty shell variable could turn a request for one client
        // into one for all of them.
        Fail("An empty client selector names no client: give all or * for every client");
        return;
    }
    const std::vector<std::string> selectors = selectorGiven ? SelectorsOf(selector) : std::vector<std::string>();
    // Built only to measure the request: the message first, then the selectors. An empty message
    // is measured as the default warning. The manager client gets the message and the selectors
    // separately.
    std::vector<std::string> arguments = selectors;
    if (warn)
        arguments.insert(arguments.begin(), message.empty() ? QVManagement::kDefaultWarning : message);
    if (!CheckServerText(server) || !CheckFitsOneMessage(tag, arguments))
    {
        // Whichever check failed has already explained itself, so only the exit code is left to
        // set.
        m_Outcome.exitCode = kExitFailure;
        return;
    }
    Error error(kProtocolErrorCategory, PROTOCOL_NOT_SENT);
    const bool done = WithManager(server, [&](QuorvisManagerClient& manager) {
        error = warn ? manager.WarnClients(message, selectors) : manager.CloseClients(selectors);
        return !error.IsError();
    });
    if (!done)
        Explain(WithReason(
            FailureHeading(error, server,
                           "The server at " + server + (warn ? " did not warn" : " did not close") + " the clients"),
            error));
    // The status is printed even after a failed request, to show which clients are there now. It
    // is kept in a variable because writing the call after "done &&" would skip it on failure.
    const bool printed = PrintServerStatus(server);
    Result(done && printed);
}

void QuorvisCommandLine::DumpLog(const std::string& option)
{
    // The file name is required, so a bare -dumplog is treated like an unknown option and shows
    // the usage.
    if (!Follow(1))
    {
        Unknown(option);
        return;
    }
    const std::string file = NextArgument(std::string());
    const std::string server = NextArgument(m_DefaultServer);
    if (!CheckServerText(server))
    {
        m_Outcome.exitCode = kExitFailure;
        return;
    }
    Error error = Error(kProtocolErrorCategory, PROTOCOL_NOT_SENT);
    const bool done = WithManager(server, [&](QuorvisManagerClient& manager) {
        error = manager.DownloadLog(std::wstring(FromUTF8(file).c_str()), kFirstLogLine);
        return !error.IsError();
    });
    Print(done ? "Written log file : " + file + "\n" : std::string("Unable to obtain log file\n"));
    // A file that could not be written is a local problem and is reported with the file's name;
    // other failures get a heading about the server.
    if (!done)
        Fail(WithReason(error.GetCode() == PROTOCOL_FILE_NOT_WRITTEN
                            ? "Cannot write the log to " + EscapeControlCharacters(file)
                            : FailureHeading(error, server, "The server at " + server + " sent no log"),
                        error));
}

void QuorvisCommandLine::ServerControl(const std::string& option)
{
    const std::string server = NextArgument(m_DefaultServer);
    if (!CheckServerText(server))
    {
        m_Outcome.exitCode = kExitFailure;
        return;
    }
    Error error(kProtocolErrorCategory, PROTOCOL_NOT_SENT);
    const bool done = WithManager(server, [&](QuorvisManagerClient& manager) {
        // -quit has no test of its own: it is what remains. Another option pointed at this handler
        // without a branch here would therefore quit the server.
        error = option == "-start"     ? manager.StartServer()
                : option == "-stop"    ? manager.StopServer()
                : option == "-restart" ? manager.RestartServer()
                                       : manager.QuitServer();
        return !error.IsError();
    });
    // Success prints nothing and leaves the exit code as it was.
    if (!done)
        Fail(WithReason("Could not send the request to " + server, error));
}

void QuorvisCommandLine::GetVariable(const std::string& option)
{
    if (!Follow(1))
    {
        Unknown(option);
        return;
    }
    const std::string name = NextArgument(std::string());
    const std::string server = NextArgument(m_DefaultServer);
    const int variable = VariableIndexFromName(name);
    // A name that is unknown or cannot be read is settled here, before any contact with the
    // server. An empty reason means that the request may go ahead.
    const std::string reason = variable == VARIABLE_NOT_FOUND ? "Unknown variable \"" + name + "\""
                               : variable == VARIABLE_TEACHER_PASSWORD
                                   ? name + " cannot be read: the server keeps only its digest"
                                   : std::string();
    std::string value;
    Error error(kProtocolErrorCategory, PROTOCOL_NOT_SENT);
    // CheckServerText runs only when the name is good, so the user gets one reason and not two. If
    // it fails, it has already printed its own.
    const bool checked = reason.empty() && CheckServerText(server);
    const bool done = checked && WithManager(server, [&](QuorvisManagerClient& manager) {
                          error = manager.GetVariable(name, value);
                          return !error.IsError();
                      });
    Print(done ? "Got variable " + name + " = " + EscapeControlCharacters(value) + "\n"
               : std::string("Error getting variable"));
    if (!done)
        m_Outcome.exitCode = kExitFailure;
    // Three failures meet here. A bad name prints the reason found above and a failed request
    // prints its error; a bad server text makes this condition false, as it has been explained
    // already.
    if (!reason.empty() || (checked && !done))
        Explain(reason.empty()
                    ? WithReason(
                          FailureHeading(error, server, "The server at " + server + " sent no usable value of " + name),
                          error)
                    : reason);
}

void QuorvisCommandLine::SetVariable(const std::string& option)
{
    // Both words must be there, but the value may be an empty word, since Follow counts words and
    // not their content.
    if (!Follow(2))
    {
        Unknown(option);
        return;
    }
    const std::string name = NextArgument(std::string());
    const std::string value = NextArgument(std::string());
    const std::string server = NextArgument(m_DefaultServer);
    // Every piece between the separators, empty ones kept; an empty value is one empty piece.
    std::vector<std::string> arguments;
    Tokenize(value, kSetVariableSeparators, arguments);
    if (arguments.empty())
        arguments.emplace_back();
    // The name goes in front only after the test for an empty list; added earlier, it would keep
    // the list from ever being empty and an empty value would be sent as no value. "a;b" for PORT
    // would become PORT, "a", "b".
    arguments.insert(arguments.begin(), name);
    const int variable = VariableIndexFromName(name);
    // The order matters for the messages: an unknown name stops the checks before they print
    // anything, so it alone is explained below, while the other two have explained themselves.
    if (variable == VARIABLE_NOT_FOUND || !CheckServerText(server) ||
        !CheckFitsOneMessage(QVTag::SetVariableRequest, arguments))
    {
        Print("Error setting variable");
        if (variable == VARIABLE_NOT_FOUND)
            Explain("Unknown variable \"" + name + "\"");
        m_Outcome.exitCode = kExitFailure;
        return;
    }
    Error error = Error(kProtocolErrorCategory, PROTOCOL_NOT_SENT);
    // The outcome is judged by error and not by the returned bool. If an exception comes before
    // the answer, error still holds its starting code and the failure branch below is taken.
    WithManager(server, [&](QuorvisManagerClient& manager) {
        error = manager.SendAcknowledgedRequest(QVTag::SetVariableRequest, arguments, QVManagement::kReplySeconds);
        return !error.IsError();
    });
    if (error.IsError())
    {
        Print("Error setting variable");
        Fail(WithReason(SetVariableFailure(error, name, server), error));
        return;
    }
    // The teacher password's digests are never shown.
    Print(variable == VARIABLE_TEACHER_PASSWORD ? "Set variable " + name + "\n"
                                                : "Set variable " + name + " = " + value + "\n");
}

// An option not in the table, or one without the arguments it needs.
void QuorvisCommandLine::Unknown(const std::string&)
{
    PrintUsage();
    m_Outcome.exitCode = kExitFailure;
}

// Returns the exit code of the options, or that of the server loop when the options let the server
// run. Both signals are ignored before Run, because the options already write to the console and
// to files there.
int QuorvisApp::HandleCommandLine()
{
    // A console that went away must not end the program: writes to it just fail.
    std::signal(SIGPIPE, SIG_IGN);
    // Nor a file past the process's size limit: the log counts what it loses.
    std::signal(SIGXFSZ, SIG_IGN);
    const QuorvisCommandLine::Outcome outcome = QuorvisCommandLine(m_Arguments).Run();
    // Comes after Run because it needs the daemon flag, which is known only once the line is read.
    // Options that do their work inside Run, such as -testloop, therefore run before these
    // handlers are in place.
    InstallSignalHandlers(outcome.daemon);
    if (!outcome.runServer)
        return outcome.exitCode;
    // Tested after Run, so a -v on the command line already counts here.
    if (ConsoleVerbosity > 0)
        Print("Starting main server loop\n");
    return RunServerLoop();
}
