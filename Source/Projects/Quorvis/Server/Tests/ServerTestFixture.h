#pragma once

// A real server object for unit tests: the application object around it, a free
// port on 127.0.0.1, and raw loopback peers that play the program copies.

#include "Projects/Quorvis/Server/Quorvis.h"
#include "Projects/Quorvis/Server/QuorvisApp.h"
#include "Protocol/QVMessageTags.h"
#include "TestSupport/QuorvisServerRunner.h"
#include "TestSupport/RawUdpPeer.h"
#include "Utils/MD5.h"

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
                                               const std::string& machineId = "NOID",
                                               int protocol = QVProtocol::kProtocolVersion,
                                               int required = QVProtocol::kProtocolVersion)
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

    // The client's record as the server keeps it; null when it has none.
    const QVClientInfo* Client(int id) const { return m_Server->GetClients().FindById(id); }

    // Changes a setting the way a manager does; a running server must take it.
    void ChangeSetting(const std::string& name, const std::string& value)
    {
        m_Settings.Drain();
        m_Server->SetVariable(AddressOf(m_Settings), {name, value});
        if (m_Server->GetUDPSocket())
        {
            const std::vector<std::string> reply = Reply(m_Settings);
            EXPECT_TRUE(reply.size() == 4 && reply[1] == "0") << name << "=" << value;
        }
    }

    // The peer's client takes the teacher role with the password's digest (set
    // first, as the first password is, when none is stored).
    void BecomeTeacher(TestSupport::RawUdpPeer& peer)
    {
        const std::string digest = MD5Hex(AnsiString("secret")).c_str();
        if (m_Server->GetSettings().GetPassword().empty())
            ChangeSetting("TEACHER_PASSWORD", ":" + digest);
        peer.Drain();
        m_Server->HandleTeacherRequest(AddressOf(peer), {digest});
        EXPECT_EQ(Reply(peer), std::vector<std::string>{QVTag::TeacherGranted});
    }

    // Addresses nobody listens on (127.1.0.0 and up, port 1), by index: clients
    // admitted from there never speak again.
    static KNIPAddr SilentAddress(uint32_t index) { return KNIPAddr(kSilentHosts + index, kSilentPort); }
    // Admits a silent client at server time now; its id, 0 when it was refused.
    int AdmitSilent(int now, uint32_t index)
    {
        const KNIPAddr address = SilentAddress(index);
        m_Server->HandleSessionStart(now, address, StartArguments("NOID"));
        const QVClientInfo* record = m_Server->GetClients().FindByAddress(address);
        return record ? record->m_ClientId : 0;
    }

    static std::vector<std::string> LogLines() { return TestSupport::QuorvisServerRunner::LogLines(); }
    static bool LogHas(const std::string& text)
    {
        for (const std::string& line : LogLines())
            if (line.find(text) != std::string::npos)
                return true;
        return false;
    }

    static constexpr uint32_t kSilentHosts = 0x7F010000; // 127.1.0.0
    static constexpr uint16_t kSilentPort = 1;

    std::unique_ptr<QuorvisApp> m_App;
    std::unique_ptr<Quorvis> m_Server;
    // Where the answers to the settings changes go.
    TestSupport::RawUdpPeer m_Settings;
};

} // namespace ServerTest
