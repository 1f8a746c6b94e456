#pragma once

// What every benchmark program of the network side does first: its options read
// from a table, the descriptor limit raised for the simulated clients, and a line
// about the machine the figures come from.

#include "TestSupport/QuorvisServerRunner.h"

#include <algorithm>
#include <functional>
#include <iterator>
#include <netinet/in.h>
#include <stdexcept>
#include <string>
#include <vector>

namespace Bench {

// "10000,50000" as numbers; "none" as no number.
std::vector<int> CountsFromText(const std::string& text);

// One option of a program: its name, whether a value follows it, and what it sets.
template <typename Options>
struct OptionRow
{
    const char* name;
    bool takesValue;
    std::function<void(Options&, const std::string&)> apply;
};

// Applies the options of the command line through the table; the one argument that is
// no option names the Quorvis program (options.binary). Throws std::invalid_argument
// for an unknown option, a missing value or a missing program.
template <typename Options, size_t N>
void ReadOptions(int argc, char** argv, const OptionRow<Options> (&rows)[N], Options& options)
{
    for (int i = 1; i < argc; ++i)
    {
        const std::string argument = argv[i];
        const auto row = std::find_if(std::begin(rows), std::end(rows),
                                      [&](const OptionRow<Options>& r) { return argument == r.name; });
        if (row == std::end(rows))
        {
            if (argument.rfind("--", 0) == 0 || !options.binary.empty())
                throw std::invalid_argument("unknown argument " + argument);
            options.binary = argument;
            continue;
        }
        if (row->takesValue && i + 1 >= argc)
            throw std::invalid_argument(argument + " needs a value");
        row->apply(options, row->takesValue ? argv[++i] : "");
    }
    if (options.binary.empty())
        throw std::invalid_argument("no Quorvis program given");
}

// Raises the descriptor limit to the hard one: how many simulated clients one process
// may hold (at most 10,000). Throws when the limit is too low to hold any.
int ClientsPerProcess();

// The date, the cores and the load average at start, as notes of the report.
void PrintMachine();

// The real server with the benchmarks' settings, started on a free port of 127.0.0.1:
// every loopback address may be a client, the manager sits on 127.0.0.1. Throws when
// it does not start; stopped on destruction.
class ServerUnderTest
{
public:
    // teacherDigest: the stored teacher password's digest; empty leaves the teacher
    // role refused to everyone.
    ServerUnderTest(const std::string& binary, int clientTimeoutSeconds, const std::string& teacherDigest = {});
    ~ServerUnderTest() { m_Runner.Stop(); }

    pid_t Pid() const { return m_Runner.Pid(); }
    // Sends SIGTERM and waits for the server to end: the seconds it took, -1 when
    // it did not end within the runner's bound.
    double SecondsToStop();
    uint16_t Port() const { return m_Runner.Port(); }
    sockaddr_in Address() const;

private:
    TestSupport::QuorvisServerRunner m_Runner;
};

} // namespace Bench
