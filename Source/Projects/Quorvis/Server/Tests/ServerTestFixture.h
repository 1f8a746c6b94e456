#pragma once

// A real server object for unit tests: the application object around it, a free
// port on 127.0.0.1, and raw loopback peers that play the program copies.

#include "Projects/Quorvis/Server/Quorvis.h"
#include "Projects/Quorvis/Server/QuorvisApp.h"
#include "TestSupport/QuorvisServerRunner.h"
#include "TestSupport/RawUdpPeer.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace ServerTest {

// Long enough for a datagram on loopback; waits end as soon as it arrives.
constexpr int kReplyWaitMs = 2000;
// How long a test listens to be sure that nothing comes.
constexpr int kSilenceWaitMs = 300;

inline KNIPAddr AddressOf(const TestSupport::RawUdpPeer& peer)
{
    return KNIPAddr(peer.Ip().c_str(), peer.Port());
}

// The ten arguments of a start message.
inline std::vector<std::string> StartArguments(const std::string& uid, int clientId = 0,
                                               const std::string& machineId = "NOID", int protocol = 5000,
                                               int required = 5000)
{
    return {"7.1",     "Marovant", uid,    std::to_string(protocol), "42",
            machineId, "Computer", "User", std::to_string(clientId), std::to_string(required)};
}

class ServerFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        static char name[] = "Server_tests";
        static char* argv[] = {name, nullptr};
        m_App = std::make_unique<QuorvisApp>(1, argv);
    }

    void TearDown() override
    {
        m_Server.reset();
        m_App.reset();
    }

    // A server on a free port, initialised (running) unless asked otherwise. A
    // port another process takes between the pick and the bind is picked again.
    Quorvis& MakeServer(bool initialise = true)
    {
        const int kAttempts = 5;
        for (int attempt = 1;; ++attempt)
        {
            m_Server.reset();
            m_Server = std::make_unique<Quorvis>(m_App.get(), 0, TestSupport::FreeUdpPort());
            if (!initialise)
                return *m_Server;
            const Error result = m_Server->Initialise();
            if (!result.IsError())
                return *m_Server;
            if (attempt == kAttempts)
            {
                ADD_FAILURE() << "no server could be initialised: " << result.GetCode();
                return *m_Server;
            }
        }
    }

    TestSupport::UdpEndpoint ServerEndpoint() const { return {"127.0.0.1", m_Server->GetPort()}; }

    // Hands a message from the peer to the client dispatch at server time now.
    void Dispatch(int now, const TestSupport::RawUdpPeer& peer, const std::string& tag,
                  const std::vector<std::string>& arguments = {})
    {
        m_Server->DispatchClientMessage(now, AddressOf(peer), tag, arguments);
    }

    // The reply's strings (tag first); empty when nothing came.
    static std::vector<std::string> Reply(TestSupport::RawUdpPeer& peer, int timeoutMs = kReplyWaitMs)
    {
        return peer.ReceiveStrings(timeoutMs);
    }

    static bool NothingComes(TestSupport::RawUdpPeer& peer)
    {
        TestSupport::Datagram datagram;
        return !peer.Receive(datagram, kSilenceWaitMs);
    }

    QVClientInfo* Client(int id) { return m_Server->GetClients().FindById(id); }

    static std::vector<std::string> LogLines() { return TestSupport::QuorvisServerRunner::LogLines(); }
    static bool LogHas(const std::string& text)
    {
        for (const std::string& line : LogLines())
            if (line.find(text) != std::string::npos)
                return true;
        return false;
    }

    std::unique_ptr<QuorvisApp> m_App;
    std::unique_ptr<Quorvis> m_Server;
};

} // namespace ServerTest
