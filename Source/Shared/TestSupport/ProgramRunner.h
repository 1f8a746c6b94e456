#pragma once

// Runs programs for tests as a user would from a shell: the program with its arguments,
// its standard output and error kept, its exit code. Plain fork and exec, no project
// classes. The one way the tests start a program: the server runner starts the server
// with it, the command-line tests the program as a management tool.

#include "TestSupport/WaitUntil.h"

#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace TestSupport {

// Where a started program writes: standard output to stdoutFd when it is not -1, else
// to the file at stdoutPath; standard error to the file at stderrPath.
struct ProgramOutput
{
    std::string stdoutPath;
    std::string stderrPath;
    int stdoutFd = -1;
};

// Forks and executes the program with the arguments, in a fresh signal state (the test
// runner's handlers and masks are not the program's), with this process's environment
// plus the given "NAME=value" entries (replacing those of the same name). inChild, when
// given, runs in the child just before exec and may use system calls only; the child
// ends with 127 when it returns false or the program cannot be run. The child's pid;
// throws std::runtime_error when fork fails.
pid_t StartProgram(const std::string& binary, const std::vector<std::string>& arguments, const ProgramOutput& output,
                   const std::vector<std::string>& environment = {},
                   const std::function<bool()>& inChild = std::function<bool()>());

// How a program run ended and what it printed.
struct ProgramRun
{
    // The exit code, 128 + the signal that ended it, or -1 when it did not start.
    int exitCode = -1;
    std::string out;
    std::string err;
    // Standard output, then standard error: for looking for a text in either.
    std::string All() const { return out + err; }
};

// A program started now whose end is awaited later (while the test does something
// else); killed when it is still running at destruction.
class RunningProgram
{
public:
    // Only ends a program that would never end. The longest management option waits
    // 35 s (a full server's status), and its work on what came, after the wait, takes
    // seconds more on a loaded machine (15 s to decode a header-less flood of records
    // in the sanitizer build on a shared core): generous, and scaled for the build.
    static constexpr int kTimeoutMs = ScaledForBuild(60000);

    RunningProgram(const std::string& binary, const std::vector<std::string>& arguments,
                   const std::vector<std::string>& environment = {});
    ~RunningProgram();
    RunningProgram(const RunningProgram&) = delete;
    RunningProgram& operator=(const RunningProgram&) = delete;

    // Waits for the end, killing the program when timeoutMs passes first.
    ProgramRun Wait(int timeoutMs = kTimeoutMs);

private:
    pid_t m_Pid = -1;
    ProgramOutput m_Output;
};

// Runs the program to its end (see RunningProgram).
ProgramRun RunProgram(const std::string& binary, const std::vector<std::string>& arguments,
                      const std::vector<std::string>& environment = {});

} // namespace TestSupport
