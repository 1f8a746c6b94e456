#include "Projects/Quorvis/Server/QuorvisApp.h"

#include <cstdio>

// Simulated clients are not part of this program yet: the test options report it
// and fail.
int QuorvisApp::TestClients(const std::string& /*server*/, const std::string& /*feature*/,
                            const std::string& /*version*/, bool /*oldProtocol*/, bool /*loop*/, int /*clients*/,
                            int /*pauseMilliseconds*/)
{
    std::fprintf(stderr, "Simulated clients are not available\n");
    return 1;
}

int QuorvisApp::TestFileTransfer(const std::string& /*server*/, const std::string& /*feature*/,
                                 const std::string& /*version*/)
{
    std::fprintf(stderr, "Simulated clients are not available\n");
    return 1;
}
