// Admission through the client dispatch, with the server time given by the test.
#include "ServerTestFixture.h"

#include "Protocol/QVMessageTags.h"

using namespace ServerTest;
using TestSupport::RawUdpPeer;

namespace {

class AdmissionTest : public ServerFixture
{
protected:
    // Addresses that many clients share; nobody listens on their ports.
    static constexpr uint32_t kCrowdedHost = 0x7F040000; // 127.4.0.0, beyond the silent clients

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
    const char* host; // each case from a host of its own: repeats from one host are only counted
    std::vector<std::string> arguments;
    bool supportLine;
    bool serverLine;
};

TEST_F(AdmissionTest, WrongProtocolsGetOneClosingNoticeAndTheirLogLines)
{
    const ProtocolCase cases[] = {
        {"old client with only version and feature", "127.0.0.1", {"6.0", "Marovant"}, true, false},
        {"client needs a newer server", "127.0.0.2",
         StartArguments("NOID", 0, "NOID", QVProtocol::kProtocolVersion, QVProtocol::kProtocolVersion + 1), false,
         true},
        {"both wrong", "127.0.0.3", StartArguments("NOID", 0, "NOID", 4999, 6000), true, true},
    };
    for (const ProtocolCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_Server->GetLogger().Open();
        RawUdpPeer peer(c.host);
        Dispatch(1, peer, QVTag::SessionStart, c.arguments);
        EXPECT_EQ(Reply(peer), (std::vector<std::string>{QVTag::ClosingNotice, QVProtocol::kProtocolVersionText}));
        EXPECT_TRUE(NothingComes(peer));
        EXPECT_EQ(m_Server->GetClients().GetCount(), 0);
        EXPECT_EQ(LogHas(std::string("A client needs to support a minumum protocol version of ") +
                         QVProtocol::kProtocolVersionText + " to connect"),
                  c.supportLine);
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
    EXPECT_EQ(first->m_Protocol, QVProtocol::kProtocolVersion);
    EXPECT_EQ(first->m_ClientNumber, 42);
    EXPECT_EQ(first->m_ConnectTime, 1);
    EXPECT_EQ(first->m_ComputerName, "Computer");
    EXPECT_EQ(Client(2)->m_UID, "");
    EXPECT_EQ(Client(2)->m_MachineID, "");
    EXPECT_TRUE(LogHas("New client uid: UID-A at this address"));
    EXPECT_TRUE(LogHas("Adding client id: 3"));
}

TEST_F(AdmissionTest, ReconnectionByClientIdNeedsTheSameUidOrAddress)
{
    RawUdpPeer first, samePlace, elsewhere("127.0.0.2"), elsewhereSameUid("127.0.0.2");
    ASSERT_EQ(Join(5, first, StartArguments("UID-A")), 1);
    BecomeTeacher(first);
    m_Server->HandleStudentInstruction(AddressOf(first), {"1", "1"}); // freezes itself
    ASSERT_TRUE(Client(1)->m_IsTeacher);
    ASSERT_TRUE(Client(1)->m_IsFrozen);

    // Same IPv4 address, another port: the entry is taken over, without the roles
    // the old copy held.
    EXPECT_EQ(Join(20, samePlace, StartArguments("NOID", 1)), 1);
    EXPECT_EQ(m_Server->GetClients().GetCount(), 1);
    EXPECT_TRUE(Client(1)->m_Address == AddressOf(samePlace));
    EXPECT_EQ(Client(1)->m_ConnectTime, 20);
    EXPECT_EQ(Client(1)->m_LastResponse, 20);
    EXPECT_FALSE(Client(1)->m_IsTeacher);
    EXPECT_FALSE(Client(1)->m_IsFrozen);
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

    ChangeSetting("IDENTIFY_RECONNECTING_CLIENTS", "1");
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

TEST_F(AdmissionTest, TheListHasACapAndOneSenderHoldsOneEntry)
{
    // The list just short of its cap, with clients that never speak (unlogged, to
    // keep the test fast): two crowded addresses first, then one client an address.
    ChangeSetting("VERBOSITY", "0");
    int id = 0;
    for (uint16_t port = 1; port <= 700; ++port)
        m_Server->HandleSessionStart(1, KNIPAddr(kCrowdedHost, port), StartArguments("NOID"));
    for (uint16_t port = 1; port <= 300; ++port)
        m_Server->HandleSessionStart(1, KNIPAddr(kCrowdedHost + 1, port), StartArguments("NOID"));
    id = m_Server->GetClients().GetCount();
    ASSERT_EQ(id, 1000);
    while (++id < QVClientList::kMaxEntries)
        ASSERT_EQ(AdmitSilent(1, static_cast<uint32_t>(id)), id);
    ChangeSetting("VERBOSITY", "1");
    RawUdpPeer last, refused, again;
    EXPECT_EQ(Join(2, last, StartArguments("UID-LAST")), QVClientList::kMaxEntries);
    Dispatch(3, refused, QVTag::SessionStart, StartArguments("UID-OVER"));
    EXPECT_EQ(Reply(refused), (std::vector<std::string>{QVTag::ClosingNotice}));
    EXPECT_TRUE(LogHas("Refused new client: the client list is full (100000 entries)"));
    EXPECT_EQ(m_Server->GetClients().GetCount(), QVClientList::kMaxEntries);
    // Who fills the list is said once while it stays full.
    Dispatch(4, again, QVTag::SessionStart, StartArguments("UID-OVER-2"));
    EXPECT_EQ(Reply(again), (std::vector<std::string>{QVTag::ClosingNotice}));
    int said = 0;
    for (const std::string& line : LogLines())
        said += line.find("The client list is full; the addresses that hold the most entries: 127.4.0.0 (700), "
                          "127.4.0.1 (300), ") != std::string::npos;
    EXPECT_EQ(said, 1);

    // A start again from the address and port of an entry takes it over, full list
    // or not, with what the new start says; a session started anew, it ends the roles
    // the entry held.
    BecomeTeacher(last);
    EXPECT_EQ(Join(40, last, StartArguments("UID-AGAIN")), QVClientList::kMaxEntries);
    const QVClientInfo* entry = Client(QVClientList::kMaxEntries);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->m_UID, "UID-AGAIN");
    EXPECT_EQ(entry->m_ConnectTime, 40);
    EXPECT_FALSE(entry->m_IsTeacher);
    EXPECT_EQ(m_Server->GetClients().GetCount(), QVClientList::kMaxEntries);
}

TEST_F(AdmissionTest, AnAddressHoldsItsShareOfTheListAndNoMore)
{
    // The share taken by clients at ports nobody listens on, then a real copy at
    // the same address is refused (the closing notice says so) and one elsewhere is not.
    ChangeSetting("VERBOSITY", "0");
    for (uint16_t port = 1; port <= QVClientList::kMaxEntriesPerAddress; ++port)
        m_Server->HandleSessionStart(1, KNIPAddr(kCrowdedHost, port), StartArguments("NOID"));
    ASSERT_EQ(m_Server->GetClients().CountAtAddress(kCrowdedHost), QVClientList::kMaxEntriesPerAddress);
    ChangeSetting("VERBOSITY", "1");
    RawUdpPeer over("127.4.0.0"), elsewhere("127.4.0.1");
    Dispatch(2, over, QVTag::SessionStart, StartArguments("UID-OVER"));
    EXPECT_EQ(Reply(over), (std::vector<std::string>{QVTag::ClosingNotice}));
    EXPECT_TRUE(LogHas(over.Endpoint().Text() + " : Refused new client: its address already holds 1000 entries"));
    EXPECT_EQ(Join(3, elsewhere, StartArguments("UID-ELSEWHERE")), QVClientList::kMaxEntriesPerAddress + 1);

    // A copy that leaves makes room for another at its address.
    m_Server->HandleExit(KNIPAddr(kCrowdedHost, 1));
    EXPECT_EQ(Join(4, over, StartArguments("UID-OVER")), QVClientList::kMaxEntriesPerAddress + 2);
}

// A copy that carries on its session with the entry's id from the entry's computer
// (its own address and port, or another port with the entry's uid) keeps its role
// and freeze. Any other take-over
// ends them, and the copy that now holds the entry is told so in the messages a
// copy handles (the teacher refusal, the freeze notice that unfreezes), right after
// its acceptance. A teacher's next list shows the entry as it is.
TEST_F(AdmissionTest, AnEntryKeepsItsRoleAndFreezeOnlyForTheCopyThatCarriesOnItsSession)
{
    struct Case
    {
        const char* what;
        bool samePort;
        bool sendsId; // the start carries the entry's id back
        std::string machineId;
        bool keeps;
        const char* uidSuffix; // "" for the entry's own uid
    };
    const Case cases[] = {
        {"the same address and port with its id", true, true, "NOID", true, ""},
        {"the same address and port with its id and machine id", true, true, "MACHINE-S", true, ""},
        {"the same address and port, a session started anew", true, false, "NOID", false, ""},
        {"another port with its id and uid", false, true, "NOID", true, ""},
        {"another port with its id and another uid", false, true, "NOID", false, "-other"},
        {"another port with its machine id", false, false, "MACHINE-S", false, ""},
    };
    ChangeSetting("IDENTIFY_RECONNECTING_CLIENTS", "1");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        RawUdpPeer teacher, student, restarted;
        const int teacherId = Join(1, teacher, StartArguments("UID-T-" + std::string(c.what)));
        const int studentId = Join(1, student, StartArguments("UID-S-" + std::string(c.what), 0, "MACHINE-S"));
        ASSERT_GT(studentId, 0);
        BecomeTeacher(teacher);
        BecomeTeacher(student);
        m_Server->HandleStudentInstruction(AddressOf(teacher), {std::to_string(studentId), "1"});
        ASSERT_EQ(Reply(teacher), (std::vector<std::string>{QVTag::StudentRequestReply, "1"}));
        ASSERT_TRUE(Client(studentId)->m_IsFrozen && Client(studentId)->m_IsTeacher);

        RawUdpPeer& again = c.samePort ? student : restarted;
        again.Drain();
        EXPECT_EQ(
            Join(2, again,
                 StartArguments("UID-S-" + std::string(c.what) + c.uidSuffix, c.sendsId ? studentId : 0, c.machineId)),
            studentId);
        EXPECT_EQ(Client(studentId)->m_IsFrozen, c.keeps);
        EXPECT_EQ(Client(studentId)->m_IsTeacher, c.keeps);
        // Sent before the admission returned: what came is waiting already.
        TestSupport::Datagram told;
        if (c.keeps)
        {
            EXPECT_FALSE(again.Receive(told, 0)) << told.Tag();
        }
        else
        {
            EXPECT_EQ(Reply(again, 0), (std::vector<std::string>{QVTag::TeacherRefused}));
            EXPECT_EQ(Reply(again, 0), (std::vector<std::string>{QVTag::FreezeNotice, "0", "0", ""}));
            EXPECT_FALSE(again.Receive(told, 0)) << told.Tag();
        }
        m_Server->HandleStudentListRequest(AddressOf(teacher), {"1", "1"});
        const std::vector<std::string> list = Reply(teacher);
        bool listed = false;
        // The tag, then records of seven fields: id, computer, teacher, frozen, ...
        for (size_t record = 1; record + 7 <= list.size(); record += 7)
        {
            if (list[record] != std::to_string(studentId))
                continue;
            listed = true;
            EXPECT_EQ(list[record + 2], c.keeps ? "1" : "0");
            EXPECT_EQ(list[record + 3], c.keeps ? "1" : "0");
        }
        EXPECT_TRUE(listed);
        m_Server->HandleExit(AddressOf(teacher));
        m_Server->HandleExit(AddressOf(again));
        ASSERT_EQ(teacherId + 1, studentId);
    }
}

TEST_F(AdmissionTest, PeerTextsAreCutAndLoggedWithoutControlCharacters)
{
    RawUdpPeer peer;
    std::vector<std::string> arguments = StartArguments(std::string(300, 'u'));
    arguments[6] = "Line\nBreak\xE2\x82\xAC";
    arguments[7] = std::string(254, 'n') + "\xE2\x82\xAC"; // the cut falls inside the last character
    ASSERT_EQ(Join(1, peer, arguments), 1);
    EXPECT_EQ(Client(1)->m_UID.size(), 255u);
    EXPECT_EQ(Client(1)->m_UserName, std::string(254, 'n'));
    for (const std::string& line : LogLines())
        EXPECT_EQ(line.find("Line\nBreak"), std::string::npos);
    EXPECT_TRUE(LogHas("comp: Line\\x0ABreak"));
}

} // namespace
