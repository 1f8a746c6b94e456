// Admission through the client dispatch, with the server time given by the test.
#include "ServerTestFixture.h"

#include "Protocol/QVMessageTags.h"

using namespace ServerTest;
using TestSupport::RawUdpPeer;

namespace {

class AdmissionTest : public ServerFixture
{
protected:
    void SetUp() override
    {
        ServerFixture::SetUp();
        MakeServer();
    }

    // Joins from the peer and returns the id of the acceptance (0 when none came).
    int Join(int now, RawUdpPeer& peer, const std::vector<std::string>& arguments)
    {
        Dispatch(now, peer, QVTag::SessionStart, arguments);
        const std::vector<std::string> reply = Reply(peer);
        if (reply.size() != 2 || reply[0] != QVTag::SessionReply)
            return 0;
        return std::stoi(reply[1]);
    }
};

struct ProtocolCase
{
    const char* name;
    std::vector<std::string> arguments;
    bool supportLine;
    bool serverLine;
};

TEST_F(AdmissionTest, WrongProtocolsGetOneClosingNoticeAndTheirLogLines)
{
    const ProtocolCase cases[] = {
        {"old client with only version and feature", {"6.0", "Marovant"}, true, false},
        {"client needs a newer server", StartArguments("NOID", 0, "NOID", 5000, 5001), false, true},
        {"both wrong", StartArguments("NOID", 0, "NOID", 4999, 6000), true, true},
    };
    for (const ProtocolCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_Server->GetLogger().Open();
        RawUdpPeer peer;
        Dispatch(1, peer, QVTag::SessionStart, c.arguments);
        EXPECT_EQ(Reply(peer), (std::vector<std::string>{QVTag::ClosingNotice, "5000"}));
        EXPECT_TRUE(NothingComes(peer));
        EXPECT_EQ(m_Server->GetClients().GetCount(), 0);
        EXPECT_EQ(LogHas("A client needs to support a minumum protocol version of 5000 to connect"), c.supportLine);
        EXPECT_EQ(LogHas("A client needs a server which supports a minumum protocol version of"), c.serverLine);
    }
    EXPECT_TRUE(LogHas("client is using version 4999"));
}

TEST_F(AdmissionTest, NewClientsGetNextIdsAndASecondHolderOfAUidIsRefused)
{
    RawUdpPeer a, b, c, d("127.0.0.2");
    EXPECT_EQ(Join(1, a, StartArguments("UID-A")), 1);
    Dispatch(2, b, QVTag::SessionStart, StartArguments("UID-A"));
    EXPECT_EQ(Reply(b), (std::vector<std::string>{QVTag::DuplicateIdRefusal}));
    EXPECT_TRUE(LogHas("Blocked client, two clients with same UID not allowed"));
    // No uid never collides.
    EXPECT_EQ(Join(3, c, StartArguments("NOID")), 2);
    EXPECT_EQ(Join(4, d, StartArguments("")), 3);
    EXPECT_EQ(m_Server->GetClients().GetCount(), 3);

    const QVClientInfo* first = Client(1);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->m_UID, "UID-A");
    EXPECT_EQ(first->m_Protocol, 5000);
    EXPECT_EQ(first->m_ClientNumber, 42);
    EXPECT_EQ(first->m_ConnectTime, 1);
    EXPECT_TRUE(first->m_ComputerName == Kel::String(L"Computer"));
    EXPECT_EQ(Client(2)->m_UID, "");
    EXPECT_EQ(Client(2)->m_MachineID, "");
    EXPECT_TRUE(LogHas("New client uid: UID-A at this address"));
    EXPECT_TRUE(LogHas("Adding client id: 3"));
}

TEST_F(AdmissionTest, ReconnectionByClientIdNeedsTheSameUidOrAddress)
{
    RawUdpPeer first, samePlace, elsewhere("127.0.0.2"), elsewhereSameUid("127.0.0.2");
    ASSERT_EQ(Join(5, first, StartArguments("UID-A")), 1);
    Client(1)->m_IsTeacher = true;

    // Same IPv4 address, another port: the entry is taken over with its flags.
    EXPECT_EQ(Join(20, samePlace, StartArguments("NOID", 1)), 1);
    EXPECT_EQ(m_Server->GetClients().GetCount(), 1);
    EXPECT_TRUE(Client(1)->m_Address == AddressOf(samePlace));
    EXPECT_EQ(Client(1)->m_ConnectTime, 20);
    EXPECT_EQ(Client(1)->m_LastResponse, 20);
    EXPECT_TRUE(Client(1)->m_IsTeacher);
    EXPECT_EQ(Client(1)->m_UID, "UID-A");
    EXPECT_TRUE(LogHas("Adding reconnecting client id: 1 "));

    // Another address and another uid: only a claim, so a new client.
    EXPECT_EQ(Join(21, elsewhere, StartArguments("UID-B", 1)), 2);
    EXPECT_EQ(m_Server->GetClients().GetCount(), 2);
    EXPECT_TRUE(Client(1)->m_Address == AddressOf(samePlace));

    // Another address with the entry's uid: taken over.
    EXPECT_EQ(Join(22, elsewhereSameUid, StartArguments("UID-A", 1)), 1);
    EXPECT_TRUE(Client(1)->m_Address == AddressOf(elsewhereSameUid));
    EXPECT_EQ(m_Server->GetClients().GetCount(), 2);
}

TEST_F(AdmissionTest, ReconnectionByMachineIdFollowsTheSetting)
{
    RawUdpPeer first, restarted, stranger("127.0.0.2"), later;
    ASSERT_EQ(Join(5, first, StartArguments("UID-A", 0, "MACHINE-1")), 1);

    // Setting off: a restarted copy with its old uid is refused as a second holder.
    Dispatch(6, restarted, QVTag::SessionStart, StartArguments("UID-A", 0, "MACHINE-1"));
    EXPECT_EQ(Reply(restarted), (std::vector<std::string>{QVTag::DuplicateIdRefusal}));

    m_Server->GetSettings().SetIdentifyReconnectingClients(true);
    EXPECT_EQ(Join(30, restarted, StartArguments("UID-A", 0, "MACHINE-1")), 1);
    EXPECT_EQ(Client(1)->m_ConnectTime, 5);
    EXPECT_EQ(Client(1)->m_LastResponse, 30);
    EXPECT_TRUE(Client(1)->m_Address == AddressOf(restarted));
    EXPECT_TRUE(LogHas("Extra alive or re-start from client ID:1 machine ID: MACHINE-1"));

    // A machine id from another address and uid does not take the entry.
    EXPECT_EQ(Join(31, stranger, StartArguments("UID-S", 0, "MACHINE-1")), 2);
    EXPECT_TRUE(Client(1)->m_Address == AddressOf(restarted));

    // Without a machine id a new copy with a new uid is simply new.
    EXPECT_EQ(Join(32, later, StartArguments("UID-C")), 3);
}

TEST_F(AdmissionTest, PeerTextsAreCutAndLoggedWithoutControlCharacters)
{
    RawUdpPeer peer;
    std::vector<std::string> arguments = StartArguments(std::string(300, 'u'));
    arguments[6] = "Line\nBreak\xE2\x82\xAC";
    arguments[7] = std::string(254, 'n') + "\xE2\x82\xAC"; // the cut falls inside the last character
    ASSERT_EQ(Join(1, peer, arguments), 1);
    EXPECT_EQ(Client(1)->m_UID.size(), 255u);
    EXPECT_EQ(Client(1)->m_UserName.GetLength(), 254u);
    for (const std::string& line : LogLines())
        EXPECT_EQ(line.find("Line\nBreak"), std::string::npos);
    EXPECT_TRUE(LogHas("comp: Line\\x0ABreak"));
}

} // namespace
