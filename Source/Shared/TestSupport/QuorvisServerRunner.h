#pragma once

// Starts the real Quorvis program in the test's temporary environment, on a free
// port written into its machine settings store, and stops it with a signal.
// Plain processes and files only: no project classes.

#include "TestSupport/RawUdpPeer.h"

#include <map>
#include <string>
#include <sys/types.h>
#include <vector>

namespace TestSupport {

// The preference domain and key under which the server keeps its settings.
extern const char kServerPreferenceDomain[];
extern const char kServerPreferenceKey[];
// "Starting main server loop", printed when the loop starts.
extern const char kServerStartedText[];

class QuorvisServerRunner
{
public:
    // Generous bounds for a loaded machine; waits end as soon as the thing happens.
    static constexpr int kStartTimeoutMs = 20000;
    static constexpr int kStopTimeoutMs = 20000;
    // Starts on a picked port that another process took meanwhile are retried on a new one.
    static constexpr int kStartAttempts = 4;

    // binary: the path of the Quorvis program. The port is a free UDP port on
    // 127.0.0.1 (never 7312).
    explicit QuorvisServerRunner(const std::string& binary);
    // Kills a server that still runs.
    ~QuorvisServerRunner();
    QuorvisServerRunner(const QuorvisServerRunner&) = delete;
    QuorvisServerRunner& operator=(const QuorvisServerRunner&) = delete;

    uint16_t Port() const { return m_Port; }
    // A port set here is kept even when the server cannot bind it.
    void SetPort(uint16_t port)
    {
        m_Port = port;
        m_PortPicked = false;
    }
    UdpEndpoint Endpoint() const { return UdpEndpoint{"127.0.0.1", m_Port}; }

    // Settings written into the machine store before the start ("Timeout",
    // "Verbosity", "IdentifyReconnectingClients", "Password" ...); the port is
    // always written. Lists ("ClientAccess", "ClientBlock", "ManagerAccess",
    // "ManagerBlock") are stored as their entries.
    void SetValue(const std::string& key, const std::string& value) { m_Values[key] = value; }
    void SetList(const std::string& key, const std::vector<std::string>& entries) { m_Lists[key] = entries; }
    // Writes the machine store file now (Start does it too).
    void WriteSettings() const;
    // The next starts run the server, when it would run as root, without the
    // capabilities that let root pass over file permissions: a folder without
    // write permission is then read-only to it as to any other user.
    void KeepFilePermissions() { m_KeepFilePermissions = true; }

    // Starts the program with the arguments (standard output and error go to files)
    // and waits for kServerStartedText; with waitServing it then waits until the
    // server answers "PING" on its port (retrying on a fresh port when the picked
    // one turned out busy). False when it did not get there in time.
    bool Start(const std::vector<std::string>& arguments = {}, bool waitServing = true);
    // Starts the program with its standard output on a pipe that this side never
    // reads, and waits until it answers "PING"; CloseStdoutPipe then leaves it a
    // console that went away.
    bool StartWithStdoutPipe(const std::vector<std::string>& arguments = {});
    void CloseStdoutPipe();
    // Sends "PING" from a fresh peer until some answer comes.
    bool WaitServing(int timeoutMs = kStartTimeoutMs);
    bool IsRunning();
    bool Signal(int signalNumber);
    // Waits for the process to end: true with its exit code (or 128 + signal).
    bool WaitForExit(int& exitCode, int timeoutMs = kStopTimeoutMs);
    // SIGTERM and wait: the exit code, -1 when it did not end in time.
    int Stop(int signalNumber = 15);
    pid_t Pid() const { return m_Pid; }

    std::string Stdout() const;
    std::string Stderr() const;
    // The server's log file and its lines.
    static std::string LogPath();
    static std::string MachineStorePath();
    static std::string LogText();
    static std::vector<std::string> LogLines();
    // Waits until the log holds a line that contains the text.
    static bool WaitForLogLine(const std::string& text, int timeoutMs);
    // Waits until standard output contains the text.
    bool WaitForStdout(const std::string& text, int timeoutMs) const;

private:
    // Forks and executes the program once, on the current port; standard output
    // goes to stdoutFd when it is not -1, else to the file.
    void Launch(const std::vector<std::string>& arguments, int stdoutFd = -1);

    std::string m_Binary;
    uint16_t m_Port;
    bool m_PortPicked = true;
    pid_t m_Pid = -1;
    bool m_Reaped = true;
    int m_ExitCode = -1;
    std::string m_StdoutPath;
    std::string m_StderrPath;
    int m_StdoutPipe = -1;
    bool m_KeepFilePermissions = false;
    std::map<std::string, std::string> m_Values;
    std::map<std::string, std::vector<std::string>> m_Lists;
};

} // namespace TestSupport
