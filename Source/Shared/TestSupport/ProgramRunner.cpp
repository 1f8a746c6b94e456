/*
 * Starts a program by fork and exec, collects its exit code and output, and kills it when it
 * overstays. StartProgram prepares the argument and environment arrays, then forks; RunningProgram
 * gives each run its own pair of output files, and Wait polls for the end, reads the files and
 * deletes them. The child's pid is the shared state: it is set to -1 once the child is reaped, so
 * nothing later signals or waits for it.
 */
#include "TestSupport/ProgramRunner.h"

#include "TestSupport/TempEnv.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace TestSupport {

namespace {
// How often a running program is looked at while its end is awaited.
const int kWaitPollMs = 20;
const int kCannotRun = 127;
const int kExitBySignalBase = 128;

// The environment's entries with the given ones in place of those of the same name.
std::vector<std::string> MergedEnvironment(const std::vector<std::string>& changes)
{
    std::vector<std::string> merged;
    // The name ends at the first '=', so "A=b=c" is named "A"; an entry without one is its own
    // name.
    auto nameOf = [](const std::string& entry) { return entry.substr(0, entry.find('=')); };
    for (char** entry = environ; entry && *entry; ++entry)
    {
        const std::string text(*entry);
        bool replaced = false;
        for (const std::string& change : changes)
            replaced = replaced || nameOf(change) == nameOf(text);
        if (!replaced)
            merged.push_back(text);
    }
    merged.insert(merged.end(), changes.begin(), changes.end());
    return merged;
}

// The pointers lead into the strings' own buffers, so texts must outlive the result and stay
// unchanged. The closing null is how execve finds the end of the list.
std::vector<char*> Pointers(std::vector<std::string>& texts)
{
    std::vector<char*> pointers;
    for (std::string& text : texts)
        pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

// A program that exits with 3 gives 3; one ended by SIGKILL (9) gives 128 + 9 = 137.
int ExitCodeOf(int status)
{
    return WIFEXITED(status) ? WEXITSTATUS(status) : kExitBySignalBase + WTERMSIG(status);
}
} // namespace

pid_t StartProgram(const std::string& binary, const std::vector<std::string>& arguments, const ProgramOutput& output,
                   const std::vector<std::string>& environment, const std::function<bool()>& inChild)
{
    // Everything the child needs is made before the fork: a child of a threaded test
    // may use system calls only.
    std::vector<std::string> all = {binary};
    all.insert(all.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv = Pointers(all);
    std::vector<std::string> variables = MergedEnvironment(environment);
    std::vector<char*> envp = Pointers(variables);

    const pid_t pid = ::fork();
    if (pid < 0)
        throw std::runtime_error("fork failed");
    if (pid > 0)
        return pid;
    const int out =
        output.stdoutFd >= 0 ? output.stdoutFd : ::open(output.stdoutPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err = ::open(output.stderrPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (out < 0 || err < 0 || ::dup2(out, STDOUT_FILENO) < 0 || ::dup2(err, STDERR_FILENO) < 0)
        ::_exit(kCannotRun);
    // The signal mask survives exec, so signals blocked in the forking thread would stay blocked
    // in the program.
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    if (inChild && !inChild())
        ::_exit(kCannotRun);
    ::execve(argv[0], argv.data(), envp.data());
    ::_exit(kCannotRun);
}

RunningProgram::RunningProgram(const std::string& binary, const std::vector<std::string>& arguments,
                               const std::vector<std::string>& environment)
{
    // Several programs of one test may run at once: each writes files of its own.
    static std::atomic<int> runs{0};
    const std::string base = TemporaryRoot() + "/program-" + std::to_string(::getpid()) + "-" + std::to_string(++runs);
    m_Output.stdoutPath = base + ".out";
    m_Output.stderrPath = base + ".err";
    m_Pid = StartProgram(binary, arguments, m_Output, environment);
}

RunningProgram::~RunningProgram()
{
    // Wait has already reaped the child when this is -1; its number may by now belong to another
    // process.
    if (m_Pid <= 0)
        return;
    ::kill(m_Pid, SIGKILL);
    int status = 0;
    ::waitpid(m_Pid, &status, 0);
}

ProgramRun RunningProgram::Wait(int timeoutMs)
{
    ProgramRun run;
    if (m_Pid <= 0)
        return run;
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (::waitpid(m_Pid, &status, WNOHANG) != m_Pid)
    {
        // The second waitpid blocks until the kill has taken effect and fills status, so a run cut
        // off here normally reads 137.
        if (std::chrono::steady_clock::now() >= deadline)
        {
            ::kill(m_Pid, SIGKILL);
            ::waitpid(m_Pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(kWaitPollMs));
    }
    // From here a second Wait returns an empty run with exit code -1, and the destructor does
    // nothing.
    m_Pid = -1;
    run.exitCode = ExitCodeOf(status);
    run.out = ReadFileIfAny(m_Output.stdoutPath);
    run.err = ReadFileIfAny(m_Output.stderrPath);
    ::unlink(m_Output.stdoutPath.c_str());
    ::unlink(m_Output.stderrPath.c_str());
    return run;
}

ProgramRun RunProgram(const std::string& binary, const std::vector<std::string>& arguments,
                      const std::vector<std::string>& environment)
{
    return RunningProgram(binary, arguments, environment).Wait();
}

} // namespace TestSupport
