#pragma once

// A management client bound to a fake server with its management side, shared
// by the management tests.

#include "Protocol/QuorvisManagerClient.h"
#include "TestSupport/FakeManagement.h"
#include "TestSupport/FakeQuorvisServer.h"
#include "TestSupport/RawTcpLink.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace ManagerTests {

constexpr int kWaitMs = 3000;
constexpr int kStatusSeconds = 2;

struct ManagedServer
{
    TestSupport::FakeQuorvisServer server{"127.0.0.1", TestSupport::FreeUdpAndTcpPort()};
    TestSupport::FakeManagement management{server};
    QuorvisManagerClient manager{QVServerAddress(server.AddressText())};
};

// A path in the test's own home folder.
inline std::string HomePath(const std::string& name)
{
    const char* home = std::getenv("HOME");
    return std::string(home ? home : ".") + "/" + name;
}

inline bool FileExists(const std::string& path)
{
    return std::ifstream(path).good();
}

inline std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace ManagerTests
