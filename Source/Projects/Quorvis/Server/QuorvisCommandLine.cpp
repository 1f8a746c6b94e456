#include "Projects/Quorvis/Server/QuorvisApp.h"

#include <cstdio>

namespace {
const int kExitUsage = 1;
const int kVerbose = 2;
const int kMoreVerbose = 3;
const int kMostVerbose = 4;
} // namespace

// The server run: -v, -vv, -vvv (console level) and -D (SIGHUP reloads).
int QuorvisApp::HandleCommandLine()
{
    bool daemon = false;
    for (size_t i = 1; i < m_Arguments.size(); ++i)
    {
        const std::string& argument = m_Arguments[i];
        if (argument == "-v")
            ConsoleVerbosity = kVerbose;
        else if (argument == "-vv")
            ConsoleVerbosity = kMoreVerbose;
        else if (argument == "-vvv")
            ConsoleVerbosity = kMostVerbose;
        else if (argument == "-D")
            daemon = true;
        else
        {
            std::fprintf(stderr, "Unknown option: %s\n", argument.c_str());
            return kExitUsage;
        }
    }
    InstallSignalHandlers(daemon);
    if (ConsoleVerbosity > 0)
    {
        std::printf("Starting main server loop\n");
        std::fflush(stdout);
    }
    return RunServerLoop();
}
