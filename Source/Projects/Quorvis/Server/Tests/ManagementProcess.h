/*
 * Runs a program in a forked child whose standard output and error go to two temporary files,
 * polls until it ends or its time is up, then returns both texts and an exit code. Files, unlike
 * pipes, cannot fill up and block the child while the parent only polls. Their names hold the
 * caller's process id, so calls within one process must follow one another.
 */
#pragma once

// Runs the Quorvis program as a management tool: its standard output and error
// and its exit code, for tests that treat the command line as a user would.

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace ManagementTest {

struct ProgramRun
{
    // Stays -1 when fork fails and no program was run.
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Generous for a loaded machine: the longest option waits about 10 s.
constexpr int kProgramTimeoutMs = 60000;
constexpr int kProgramPollMs = 20;

inline std::string ReadWholeFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

inline ProgramRun RunProgram(const std::string& binary, const std::vector<std::string>& arguments)
{
    const char* tmp = std::getenv("TMPDIR");
    const std::string outPath =
        std::string(tmp ? tmp : "/tmp") + "/management-run-" + std::to_string(::getpid()) + ".out";
    const std::string errPath = outPath + ".err";
    std::vector<std::string> all = {binary};
    all.insert(all.end(), arguments.begin(), arguments.end());
    // These pointers refer to the strings in "all", which must stay unchanged until execv has used
    // them.
    std::vector<char*> argv;
    for (std::string& argument : all)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    ProgramRun run;
    const pid_t pid = ::fork();
    if (pid < 0)
        return run;
    if (pid == 0)
    {
        const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // _exit ends the child without running the exit handlers or flushing the stream buffers it
        // copied from the test process.
        if (out < 0 || err < 0 || ::dup2(out, STDOUT_FILENO) < 0 || ::dup2(err, STDERR_FILENO) < 0)
            ::_exit(127);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    for (int waited = 0;; waited += kProgramPollMs)
    {
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid)
            break;
        // Reached after 3000 sleeps of 20 ms; the blocking waitpid after the kill collects the
        // child and its status.
        if (waited >= kProgramTimeoutMs)
        {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(kProgramPollMs));
    }
    // A program ended by a signal gives 128 plus its number, so a timeout's SIGKILL (9) gives 137.
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    run.out = ReadWholeFile(outPath);
    run.err = ReadWholeFile(errPath);
    ::unlink(outPath.c_str());
    ::unlink(errPath.c_str());
    return run;
}

} // namespace ManagementTest
