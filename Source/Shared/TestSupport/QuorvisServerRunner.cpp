/*
 * Writes a settings file for the server, starts the program on it and watches it through its
 * output files, its log and "PING" datagrams. Launch writes the settings before each start, so
 * values, lists and the port must be set beforehand to take effect. Start and StartWithStdoutPipe
 * build on Launch, then wait for signs of life. IsRunning is where a program that ended is
 * noticed, reaped and its exit code kept; Signal, WaitServing and WaitForExit all go through it.
 */
#include "TestSupport/QuorvisServerRunner.h"

#include "TestSupport/ProgramRunner.h"
#include "TestSupport/TempEnv.h"
#include "TestSupport/WaitUntil.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <linux/capability.h>
#include <sstream>
#include <stdexcept>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace TestSupport {

const char kServerPreferenceDomain[] = "com.vorn.MarovantQuorvis7";
const char kServerPreferenceKey[] = "Preferences";
const char kServerStartedText[] = "Starting main server loop";

namespace {
const int kPingAnswerWaitMs = 200;
const int kExitBySignalBase = 128;
const char kLogFileName[] = "QuorvisV7.log";
const char kCompanyFolder[] = "Vorn";

// A variable that is set but empty counts as unset and gives the fallback.
std::string EnvOr(const char* name, const std::string& fallback)
{
    const char* value = std::getenv(name);
    return value && *value ? std::string(value) : fallback;
}

std::string JsonString(const std::string& text)
{
    std::string out = "\"";
    for (const char c : text)
    {
        if (c == '"' || c == '\\')
        {
            out += '\\';
            out += c;
        }
        else if (static_cast<unsigned char>(c) < 0x20)
        {
            char buffer[8];
            std::snprintf(buffer, sizeof buffer, "\\u%04x", static_cast<unsigned char>(c));
            out += buffer;
        }
        else
            out += c;
    }
    return out + "\"";
}

// One tree node as the preference store keeps it: its value under "Data", its
// children as members.
std::string Node(const std::string& value, const std::string& children = std::string())
{
    // Node("5") gives {"Data":"5"}; children, already joined by commas, follow the value inside
    // the same braces.
    std::string out = "{\"Data\":" + JsonString(value);
    if (!children.empty())
        out += "," + children;
    return out + "}";
}

} // namespace

QuorvisServerRunner::QuorvisServerRunner(const std::string& binary) : m_Binary(binary), m_Port(FreeUdpPort())
{
    const std::string folder = EnvOr("TMPDIR", "/tmp");
    m_StdoutPath = folder + "/quorvis-stdout.txt";
    m_StderrPath = folder + "/quorvis-stderr.txt";
}

QuorvisServerRunner::~QuorvisServerRunner()
{
    CloseStdoutPipe();
    if (m_Pid > 0 && !m_Reaped)
    {
        ::kill(m_Pid, SIGKILL);
        int status = 0;
        ::waitpid(m_Pid, &status, 0);
    }
}

std::string QuorvisServerRunner::MachineStorePath()
{
    return EnvOr("QV_PREFS_DIR", "/var/lib/Vorn") + "/machine/" + kServerPreferenceDomain + ".json";
}

// The log folder is looked up as QV_LOG_DIR, then XDG_STATE_HOME, then .local/state under HOME.
// The server inherits this process's environment unchanged, so both see the same variables.
std::string QuorvisServerRunner::LogPath()
{
    return EnvOr("QV_LOG_DIR", EnvOr("XDG_STATE_HOME", EnvOr("HOME", "") + "/.local/state")) + "/" + kCompanyFolder +
           "/" + kLogFileName;
}

void QuorvisServerRunner::WriteSettings() const
{
    std::map<std::string, std::string> values = m_Values;
    // Set after the copy, so the runner's port replaces a "Port" given through SetValue.
    values["Port"] = std::to_string(m_Port);
    std::string children;
    auto add = [&children](const std::string& member) {
        if (!children.empty())
            children += ",";
        children += member;
    };
    for (const auto& [key, value] : values)
        add(JsonString(key) + ":" + Node(value));
    for (const auto& [key, entries] : m_Lists)
    {
        // A list is a node with an empty value and numbered children: the entries a and b become
        // "Entry0":{"Data":"a"},"Entry1":{"Data":"b"}.
        std::string list;
        for (size_t i = 0; i < entries.size(); ++i)
            list += (i ? "," : "") + JsonString("Entry" + std::to_string(i)) + ":" + Node(entries[i]);
        add(JsonString(key) + ":" + Node("", list));
    }
    const std::string path = MachineStorePath();
    // mkdir makes one level at a time, so the outer folder comes before the inner one. Folders
    // that already exist just make the calls fail, which is ignored.
    const std::string folder = path.substr(0, path.rfind('/'));
    ::mkdir(folder.substr(0, folder.rfind('/')).c_str(), 0700);
    ::mkdir(folder.c_str(), 0700);
    WriteFile(path, "{" + JsonString(kServerPreferenceKey) + ":" + Node("", children) + "}\n");
    ::chmod(path.c_str(), 0600);
}

void QuorvisServerRunner::Launch(const std::vector<std::string>& arguments, int stdoutFd)
{
    WriteSettings();
    std::function<bool()> inChild;
    // Gone from the bounding set, these are gone from root's program after exec.
    if (m_KeepFilePermissions && ::geteuid() == 0)
        inChild = [] {
            for (const int capability : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER})
                if (::prctl(PR_CAPBSET_DROP, capability, 0, 0, 0) != 0)
                    return false;
            return true;
        };
    // The program's output files are truncated at each start, so text from an earlier attempt
    // cannot satisfy a later wait.
    m_Pid = StartProgram(m_Binary, arguments, ProgramOutput{m_StdoutPath, m_StderrPath, stdoutFd}, {}, inChild);
    m_Reaped = false;
}

bool QuorvisServerRunner::Start(const std::vector<std::string>& arguments, bool waitServing)
{
    // A retry needs all three: a port the runner picked, attempts left, and a program that has
    // ended. A program still running is left as it is and false is returned.
    for (int attempt = 1;; ++attempt)
    {
        Launch(arguments);
        if (WaitForStdout(kServerStartedText, kStartTimeoutMs) && (!waitServing || WaitServing()))
            return true;
        // The server ended at once: when the port was ours to pick, another process
        // may have bound it since; try a fresh one.
        if (!m_PortPicked || attempt == kStartAttempts || IsRunning())
            return false;
        m_Port = FreeUdpPort();
    }
}

bool QuorvisServerRunner::StartWithStdoutPipe(const std::vector<std::string>& arguments)
{
    int ends[2];
    // Close-on-exec keeps the read end out of the server. If the server held a copy, the pipe
    // would still have a reader after CloseStdoutPipe.
    if (::pipe2(ends, O_CLOEXEC) != 0)
        return false;
    // The child gets the write end as its standard output (dup2 clears close-on-exec).
    Launch(arguments, ends[1]);
    ::close(ends[1]);
    m_StdoutPipe = ends[0];
    return WaitServing();
}

void QuorvisServerRunner::CloseStdoutPipe()
{
    if (m_StdoutPipe >= 0)
        ::close(m_StdoutPipe);
    // Resetting to -1 makes a second call, such as the destructor's, harmless; the old number
    // could belong to another file by then.
    m_StdoutPipe = -1;
}

bool QuorvisServerRunner::WaitServing(int timeoutMs)
{
    RawUdpPeer peer;
    // A program that ended also stops the wait, since no answer can come any more; this flag then
    // turns that early stop into false.
    bool ended = false;
    const bool done = WaitUntil(
        [&] {
            if (!IsRunning())
                return ended = true;
            // Sent anew each round, because a datagram that arrives before the server has bound
            // its port is lost.
            peer.Send({"PING"}, Endpoint());
            Datagram answer;
            return peer.Receive(answer, kPingAnswerWaitMs);
        },
        timeoutMs);
    return done && !ended;
}

bool QuorvisServerRunner::IsRunning()
{
    if (m_Pid <= 0 || m_Reaped)
        return false;
    int status = 0;
    const pid_t result = ::waitpid(m_Pid, &status, WNOHANG);
    if (result == 0)
        return true;
    if (result == m_Pid)
    {
        // A reaped child can be waited for only once, so the flag and the stored code answer all
        // later questions.
        m_Reaped = true;
        m_ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : kExitBySignalBase + WTERMSIG(status);
    }
    return false;
}

bool QuorvisServerRunner::Signal(int signalNumber)
{
    // IsRunning comes first so that a signal never goes to a number whose process was already
    // reaped.
    return IsRunning() && ::kill(m_Pid, signalNumber) == 0;
}

bool QuorvisServerRunner::WaitForExit(int& exitCode, int timeoutMs)
{
    if (m_Pid <= 0)
        return false;
    if (!WaitUntil([&] { return !IsRunning(); }, timeoutMs))
        return false;
    // Stored by whichever IsRunning call reaped the program, so the code is still there if it
    // ended long before this wait.
    exitCode = m_ExitCode;
    return true;
}

int QuorvisServerRunner::Stop(int signalNumber)
{
    // The result is not needed: a program that had already ended still yields its exit code below.
    Signal(signalNumber);
    int exitCode = -1;
    return WaitForExit(exitCode) ? exitCode : -1;
}

std::string QuorvisServerRunner::Stdout() const
{
    return ReadFileIfAny(m_StdoutPath);
}

std::string QuorvisServerRunner::Stderr() const
{
    return ReadFileIfAny(m_StderrPath);
}

std::string QuorvisServerRunner::LogText()
{
    return ReadFileIfAny(LogPath());
}

std::vector<std::string> QuorvisServerRunner::LogLines()
{
    std::vector<std::string> lines;
    std::istringstream in(LogText());
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

bool QuorvisServerRunner::WaitForLogLine(const std::string& text, int timeoutMs)
{
    return WaitUntil(
        [&] {
            // The whole log is read again on each try, so a matching line written before the call
            // counts too.
            for (const std::string& line : LogLines())
                if (line.find(text) != std::string::npos)
                    return true;
            return false;
        },
        timeoutMs);
}

bool QuorvisServerRunner::WaitForStdout(const std::string& text, int timeoutMs) const
{
    return WaitUntil([&] { return Stdout().find(text) != std::string::npos; }, timeoutMs);
}

} // namespace TestSupport
