// A status request at the server's full size, read the way the command line
// reads it: a real server object holding 100,000 silent clients, served by a
// run loop of its own on a thread, and the real management client over a real
// socket. Every record must arrive; real seconds pass.
#include "ServerTestFixture.h"

#include "Projects/Quorvis/Server/QuorvisCommandLine.h"
#include "Protocol/ProtocolText.h"
#include "Protocol/QVServerStatus.h"
#include "Protocol/QuorvisManager.h"
#include "Protocol/QuorvisManagerClient.h"
#include "TestSupport/StandardErrorCapture.h"
#include "TestSupport/StockBuffer/StockReceiveBuffer.h"
#include "TestSupport/StrictManager.h"
#include "TestSupport/WaitUntil.h"
#include "Utils/ProtocolErrorCodes.h"
#include "Utils/TimeServices.h"

#include <algorithm>
#include <atomic>
#include <thread>

using namespace ServerTest;

namespace {

// The server's whole list.
const int kClients = QVClientList::kMaxEntries;
// The run loop's step and its longest wait, as the program's.
const int kStepMs = 50;
// The loop's first step on a busy machine, with every client's first poll in it.
const int kFirstStepMs = 30000;
// The clients' wait for a reply, scaled as the server here is: its deadline covers the
// requests again that a reply which came short earns.
const int kReplyWaitSeconds = TestSupport::ScaledForBuild(QVManagement::kReplySeconds * 1000) / 1000;
// On a machine busy enough to keep a reader from its core for seconds, a read may
// still come short after its requests again: an outcome the clients allow and say.
// Such a read is checked whole and made again, up to this many times; a whole read is
// still required, which without the server's pacing never comes at this size.
const int kReads = 3;

class StatusAtScaleTest : public ServerFixture
{
protected:
    void SetUp() override
    {
        ServerFixture::SetUp();
        Quorvis& server = MakeServer();
        // 200,000 lines of admissions would only slow the test down.
        ChangeSetting("VERBOSITY", "0");
        for (int i = 0; i < kClients; ++i)
            ASSERT_EQ(AdmitSilent(0, static_cast<uint32_t>(i)), i + 1);
        ASSERT_EQ(server.GetClients().GetCount(), kClients);
        m_Loop = std::thread([this] { RunLoop(); });
        // The loop's first step sends every new client its first poll at once; on a
        // busy machine a request read behind those 100,000 datagrams missed the
        // management client's 5 s wait for a first answer. The test asks once the
        // answer to a PING shows that step is behind it.
        TestSupport::RawUdpPeer peer;
        ASSERT_FALSE(
            peer.Ask({QVTag::Ping}, ServerEndpoint(), QVTag::Ping, TestSupport::ScaledForBuild(kFirstStepMs)).empty());
    }

    void TearDown() override
    {
        m_Stop = true;
        if (m_Loop.joinable())
            m_Loop.join();
        ServerFixture::TearDown();
    }

    // The program's run loop: a step every 50 ms, datagrams as they come and
    // status bursts when they are due in between.
    void RunLoop()
    {
        Quorvis& server = *m_Server;
        while (!m_Stop)
        {
            server.Step();
            const uint64_t nextStep = GetMillisecondClock() + kStepMs;
            for (uint64_t now = GetMillisecondClock(); now < nextStep && !m_Stop; now = GetMillisecondClock())
            {
                if (server.WaitForDatagram(server.LimitWait(static_cast<int>(nextStep - now))))
                    server.ReadWaitingDatagrams();
                server.SendDueStatusRecords();
            }
        }
    }

    std::string ServerText() const { return "127.0.0.1:" + std::to_string(m_Server->GetPort()); }

    // The command line's list, read up to kReads times until one read is whole: its
    // text, or empty (a failure added) when none was. A short read must print the
    // header and the records that came, and say how many on standard error.
    std::string PrintUntilWhole()
    {
        for (int read = 1; read <= kReads; ++read)
        {
            SCOPED_TRACE("command line, read " + std::to_string(read));
            TestSupport::StandardErrorCapture out(1);
            TestSupport::StandardErrorCapture err(2);
            const bool whole = QuorvisCommandLine::PrintServerStatus(ServerText());
            const std::string text = out.Text();
            const std::string reasons = err.Text();
            EXPECT_EQ(text.compare(0, 16, "Quorvis version "), 0) << text.substr(0, 200);
            const long long lines = std::count(text.begin(), text.end(), '\n');
            if (whole)
            {
                EXPECT_EQ(reasons, "");
                return text;
            }
            const std::string listed =
                std::to_string(lines - 1) + " of " + std::to_string(kClients) + " clients listed\n";
            EXPECT_EQ(reasons.compare(0, listed.size(), listed), 0) << reasons;
            EXPECT_LT(lines - 1, kClients);
        }
        ADD_FAILURE() << "the command line's list came short in each of " << kReads << " reads";
        return std::string();
    }

    // Whether a manager's read came whole; a short one must say the records were lost
    // and keep fewer than all.
    static bool ReadWhole(const Error& result, const QVServerStatus& status)
    {
        if (!result.IsError())
        {
            EXPECT_EQ(status.m_Clients.size(), static_cast<size_t>(kClients));
            return true;
        }
        EXPECT_EQ(result.GetCode(), PROTOCOL_NO_REPLY) << ToUTF8(result.GetDetail());
        EXPECT_LT(status.m_Clients.size(), static_cast<size_t>(kClients));
        return false;
    }

    std::atomic<bool> m_Stop{false};
    std::thread m_Loop;
};

TEST_F(StatusAtScaleTest, TheCommandLinePrintsEveryClientOfAFullServer)
{
    const std::string text = PrintUntilWhole();
    // The heading, then a line per client in the order of the list.
    EXPECT_NE(text.find(" copies: " + std::to_string(kClients) + ","), std::string::npos);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), kClients + 1);
    EXPECT_NE(text.find("\n1 127.1.0.0(1) up "), std::string::npos);
    EXPECT_NE(text.find("\n" + std::to_string(kClients) + " "), std::string::npos);
}

TEST_F(StatusAtScaleTest, ThePanelsConnectionAndACommandLineAskingTogetherBothGetEveryRecord)
{
    QuorvisManager panel;
    ASSERT_TRUE(panel.Connect(QVServerAddress(ServerText())));
    QuorvisManagerClient manager{QVServerAddress(ServerText())};
    bool whole = false;
    for (int read = 1; read <= kReads && !whole; ++read)
    {
        SCOPED_TRACE("read " + std::to_string(read));
        // The panel's monitor refreshes its snapshot while a command line asks.
        Error refreshed;
        std::thread monitor([&] { refreshed = panel.Refresh(kReplyWaitSeconds); });
        QVServerStatus status;
        const Error result = manager.GetStatus(status, kReplyWaitSeconds);
        monitor.join();
        QVServerStatus shown;
        panel.GetStatus(shown);
        EXPECT_EQ(shown.m_Valid, 1);
        const bool listed = ReadWhole(result, status);
        whole = ReadWhole(refreshed, shown) && listed;
    }
    EXPECT_TRUE(whole) << "a read came short in each of " << kReads << " rounds";
}

// An ordinary user on a machine whose limit was never raised: the panel's model with
// the monitor's wait and the command line each get every record, the server pacing
// its reply to the buffer they got (each read made again, up to kReads times, while
// it comes short). Without the pacing every read comes short.
TEST_F(StatusAtScaleTest, WithTheStockReceiveBufferThePanelAndTheCommandLineGetEveryRecord)
{
    TestSupport::StockReceiveBuffer stock;
    // The system doubles what it grants.
    ASSERT_EQ(TestSupport::ReceiveBufferGranted(QVProtocol::kStatusReceiveBufferBytes),
              2 * TestSupport::kStockReceiveBufferLimit);
    const std::string text = PrintUntilWhole();
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), kClients + 1);

    QuorvisManager panel;
    ASSERT_TRUE(panel.Connect(QVServerAddress(ServerText())));
    bool whole = false;
    for (int read = 1; read <= kReads && !whole; ++read)
    {
        SCOPED_TRACE("the panel's model, read " + std::to_string(read));
        const Error result = panel.Refresh(kReplyWaitSeconds);
        QVServerStatus shown;
        panel.GetStatus(shown);
        EXPECT_EQ(shown.m_Valid, 1);
        // A short snapshot keeps the records that came, with 301 saying they were lost.
        whole = ReadWhole(result, shown);
    }
    EXPECT_TRUE(whole) << "the panel's snapshot came short in each of " << kReads << " reads";
}

// A manager that reads the way the protocol describes it (a message at a time, each
// within its wait, nothing drained, never asking again) and names a buffer of the
// system's usual size reads the paced reply in step: the header, the records in the
// list's order, each once, within its waits; its next request is answered in step. (How many records such a manager keeps on a busy machine depends
// on its buffer and its thread: the management client asks again for what it lost.)
TEST_F(StatusAtScaleTest, AManagerReadingAsTheProtocolSaysReadsThePacedReplyInStep)
{
    TestSupport::StrictManager manager(ServerEndpoint());
    TestSupport::StrictStatus status;
    EXPECT_EQ(
        manager.GetStatus(status, TestSupport::ScaledForBuild(TestSupport::StrictManager::kStatusWaitMs),
                          {QVProtocol::kProtocolVersionText, std::to_string(TestSupport::kStockReceiveBufferLimit)}),
        0);
    EXPECT_TRUE(status.valid);
    EXPECT_EQ(status.clientCount, kClients);
    ASSERT_FALSE(status.records.empty());
    EXPECT_LE(status.records.size(), static_cast<size_t>(kClients));
    long long last = 0;
    for (const std::vector<std::string>& record : status.records)
    {
        ASSERT_FALSE(record.empty());
        const long long id = std::stoll(record[0]);
        EXPECT_GT(id, last);
        last = id;
    }
    EXPECT_EQ(manager.OverflowDropped(), 0u);
    std::string value;
    EXPECT_EQ(manager.GetVariable("VERBOSITY", value), 0);
    EXPECT_EQ(value, "0");
}

} // namespace
