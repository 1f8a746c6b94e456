// Closing every client of a snapshot and sending clients a message, against the real
// server.
#include "Projects/ControlPanel/QVClientOperations.h"

#include "Gui/Windows/GuiWindow.h"
#include "Projects/ControlPanel/ControlPanelModules.h"
#include "Projects/ControlPanel/QVControlPanelErrorTranslator.h"
#include "Protocol/ProtocolText.h"
#include "Protocol/QVMessageTags.h"
#include "Protocol/QuorvisClient.h"
#include "Protocol/QuorvisManager.h"
#include "TestSupport/Gui/AlertResponder.h"
#include "TestSupport/QuorvisServerRunner.h"
#include "Utils/ErrorTranslator.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace {

// Each wait for a reply of the server on this machine.
const int kReplySeconds = 5;
// The session reply comes within a few messages.
const int kMaxMessages = 10;

// Keeps the warnings a copy was sent.
class WarningRecorder : public QuorvisClientCallback
{
public:
    void OnWarning(const AnsiString& text) override { m_Warnings.push_back(text.c_str()); }
    std::vector<std::string> m_Warnings;
};

// Google Test builds a new fixture for each test, so every test has its own server, manager and
// clients. Members are destroyed in reverse order: the clients go before m_Callback, whose address
// they were given, and the server goes last.
class CloseAllClientsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_Server.Start());
        // The port is read only once the server has started; a failed start leaves SetUp before
        // this line.
        m_Manager.Connect(Address());
    }

    QVServerAddress Address() const { return QVServerAddress("127.0.0.1", m_Server.Port()); }

    // A copy of the program that joined the server.
    void Join(const std::string& uniqueId)
    {
        m_Clients.push_back(
            std::make_unique<QuorvisClient>(&m_Callback, Address(), "7.1", uniqueId, QVProtocol::kProtocolVersion));
        // A failed ASSERT ends only Join, not the test that called it, so callers wrap the call in
        // ASSERT_NO_FATAL_FAILURE.
        ASSERT_FALSE(m_Clients.back()->SendAlive().IsError());
        // An id of 0 or less means the session reply has not been read yet. Other messages may
        // come first, and the cap turns a missing reply into a failure below instead of an endless
        // loop.
        for (int i = 0; i < kMaxMessages && m_Clients.back()->GetClientId() <= 0; ++i)
            m_Clients.back()->ProcessNextMessage(kReplySeconds);
        ASSERT_GT(m_Clients.back()->GetClientId(), 0);
    }

    QVServerStatus Snapshot()
    {
        // The refresh comes before the status is copied, so that joins and closes since the last
        // call show up in it.
        m_Manager.Refresh(kReplySeconds);
        QVServerStatus status;
        m_Manager.GetStatus(status);
        // EXPECT rather than ASSERT, because ASSERT macros return without a value and cannot stand
        // in a function that returns one.
        EXPECT_EQ(1, status.m_Valid);
        return status;
    }

    TestSupport::QuorvisServerRunner m_Server{QUORVIS_BINARY};
    QuorvisManager m_Manager;
    WarningRecorder m_Callback;
    std::vector<std::unique_ptr<QuorvisClient>> m_Clients;
};

} // namespace

TEST_F(CloseAllClientsTest, ClosesEveryClientOfTheSnapshotInOneRequest)
{
    for (const char* id : {"first", "second", "third"})
        ASSERT_NO_FATAL_FAILURE(Join(id));
    const QVServerStatus before = Snapshot();
    ASSERT_EQ(3u, before.m_Clients.size());

    EXPECT_EQ(3, CloseAllClients(m_Manager.GetClient(), before));
    EXPECT_TRUE(Snapshot().m_Clients.empty());
}

TEST_F(CloseAllClientsTest, AnEmptySnapshotStillClosesClientsThatJoinedSince)
{
    const QVServerStatus empty = Snapshot();
    ASSERT_TRUE(empty.m_Clients.empty());
    ASSERT_NO_FATAL_FAILURE(Join("late"));
    ASSERT_EQ(1u, Snapshot().m_Clients.size());

    // The result counts the clients of the snapshot passed in, not those the server closed: 0
    // here, although the late client goes too.
    EXPECT_EQ(0, CloseAllClients(m_Manager.GetClient(), empty));
    EXPECT_TRUE(Snapshot().m_Clients.empty());
}

TEST_F(CloseAllClientsTest, WithoutAClientNothingIsSent)
{
    ASSERT_NO_FATAL_FAILURE(Join("kept"));
    const QVServerStatus status = Snapshot();
    EXPECT_EQ(0, CloseAllClients(nullptr, status));
    EXPECT_EQ(1u, Snapshot().m_Clients.size());
}

TEST_F(CloseAllClientsTest, AMessageTooLongForADatagramIsRefusedWithTheTranslatorsTextNotCut)
{
    ASSERT_NO_FATAL_FAILURE(Join("reader"));
    InstallControlPanelModules();
    QVControlPanelErrorTranslator translator;
    ErrorTranslator::SetTranslator(&translator);
    TestSupport::AlertResponder alerts;
    GuiWindow page;
    // The text alone fills the 4096 bytes of a datagram, so whatever the request adds takes it
    // over the limit: 20 more bytes make the 4116 in the alert.
    const std::string tooLong(QVProtocol::kMaxDatagramBytes, 'x');

    alerts.AnswerWith("OK");
    EXPECT_FALSE(WarnClients(&page, m_Manager.GetClient(), FromUTF8(tooLong), {}));
    // The table's sentence, then why: the request's length beside the datagram's limit.
    EXPECT_EQ(std::vector<std::string>{"|The request could not be sent to the Quorvis. E309\n"
                                       "The request is 4116 bytes long; one datagram carries at most 4096 bytes|OK"},
              alerts.Lines());

    // The next message gets through whole, and it is the only one the copy reads.
    EXPECT_TRUE(WarnClients(&page, m_Manager.GetClient(), Kel::String(L"Save your work"), {}));
    for (int i = 0; i < kMaxMessages && m_Callback.m_Warnings.empty(); ++i)
        m_Clients.back()->ProcessNextMessage(kReplySeconds);
    // Had a cut form of the long text been sent, the copy would have read it first and this
    // comparison would fail.
    EXPECT_EQ(std::vector<std::string>{"Save your work"}, m_Callback.m_Warnings);
    EXPECT_EQ(1u, alerts.Lines().size());
    EXPECT_FALSE(WarnClients(&page, nullptr, Kel::String(L"x"), {}));
    // The translator is a local of this test, so it must be unset before it goes out of scope. The
    // checks since it was set are EXPECTs, which let a failing run still get here.
    ErrorTranslator::SetTranslator(nullptr);
}
