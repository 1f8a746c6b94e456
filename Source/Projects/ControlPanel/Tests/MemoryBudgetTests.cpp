// The panel's one bound on what it keeps of a server's data: the clients table is
// counted, with its texts, and the log page keeps the share of its window the clients
// leave. The pages in a main window without an application, fed snapshots made here.
#include "Gui/Controls/GuiControlsModule.h"
#include "Gui/Windows/Composite/TabsPropertySheetWindow.h"
#include "Gui/Windows/PropertySheetPageList.h"
#include "Projects/ControlPanel/ControlPanelModules.h"
#include "Projects/ControlPanel/QVClientsPropertySheetPage.h"
#include "Projects/ControlPanel/QVControlPanelWindow.h"
#include "Projects/ControlPanel/QVLogPropertySheetPage.h"
#include "Projects/ControlPanel/QVPanelMemoryBudget.h"
#include "Protocol/QVServerStatus.h"
#include "TestSupport/Gui/PumpEvents.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace {

using Budget = QVPanelMemoryBudget;
const int kClientsTab = 3;
const int kLogTab = 4;
const size_t kMiB = size_t(1) << 20;

TEST(PanelMemoryBudget, TheLogKeepsTheShareOfItsWindowTheClientsLeave)
{
    const size_t window = Budget::kLogWindowBytes;
    const struct
    {
        const char* what;
        size_t dataBytes;
        size_t clients;
        size_t characters;
        double share;
    } cases[] = {
        {"no clients", Budget::kDataBytes, 0, 0, 1.0},
        {"clients that leave room for the whole window", 2 * window, window / Budget::kBytesPerClient, 0, 1.0},
        {"clients that leave half of it", 2 * window, 3 * window / 2 / Budget::kBytesPerClient, 0, 0.5},
        {"their texts count too", 2 * window, window / Budget::kBytesPerClient,
         window / 2 / Budget::kBytesPerClientCharacter, 0.5},
        {"clients that take it all", window, window / Budget::kBytesPerClient, 0, Budget::kLeastLogShare},
        {"more than all", window, 2 * window / Budget::kBytesPerClient, 0, Budget::kLeastLogShare},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        Budget budget;
        budget.SetDataBytes(c.dataBytes);
        budget.SetClients(c.clients, c.characters);
        EXPECT_EQ(c.clients * Budget::kBytesPerClient + c.characters * Budget::kBytesPerClientCharacter,
                  budget.GetClientBytes());
        // Within what the clients' whole numbers leave.
        EXPECT_NEAR(c.share, budget.GetLogShare(), 1e-4);
    }

    // The listener hears of every change of the share, and only of those.
    Budget budget;
    int told = 0;
    budget.SetLogShareListener([&] { ++told; });
    budget.SetDataBytes(2 * window);
    budget.SetClients(10, 100);
    EXPECT_EQ(0, told);
    budget.SetClients(3 * window / 2 / Budget::kBytesPerClient, 0);
    EXPECT_EQ(1, told);
    budget.SetClients(0, 0);
    EXPECT_EQ(2, told);
}

class MemoryBudgetTest : public testing::Test
{
protected:
    void SetUp() override
    {
        RegisterGuiControls();
        InstallControlPanelModules();
        m_Window = std::make_unique<QVControlPanelWindow>(nullptr);
        m_Clients = dynamic_cast<QVClientsPropertySheetPage*>(m_Window->GetSheet()->GetPages()->GetAt(kClientsTab));
        m_Log = dynamic_cast<QVLogPropertySheetPage*>(m_Window->GetSheet()->GetPages()->GetAt(kLogTab));
        ASSERT_TRUE(m_Clients && m_Log);
        m_Clients->OnServerStateChanged(true);
    }

    // A snapshot of that many clients, each with names of that many characters.
    static QVServerStatus Clients(int count, size_t nameLength, int uptime)
    {
        QVServerStatus status;
        status.m_Valid = 1;
        status.m_State = SERVER_RUNNING;
        status.m_Uptime = uptime;
        for (int i = 0; i < count; ++i)
        {
            QVStatusClientInfo client;
            client.m_Id = i + 1;
            client.m_Address = "127.0.2." + std::to_string(i % 250) + "(" + std::to_string(61000 + i) + ")";
            client.m_MachineId = "machine";
            client.m_ComputerName = Kel::String(L'c', nameLength);
            client.m_UserName = Kel::String(L'u', nameLength);
            status.m_Clients.push_back(client);
        }
        return status;
    }

    void Feed(const QVServerStatus& status)
    {
        m_Clients->RefreshFrom(status);
        ASSERT_TRUE(TestSupport::PumpEventsUntil([&] { return !m_Clients->IsFilling(); }));
    }

    std::unique_ptr<QVControlPanelWindow> m_Window;
    QVClientsPropertySheetPage* m_Clients = nullptr;
    QVLogPropertySheetPage* m_Log = nullptr;
};

} // namespace

// The clients the table holds are counted with their texts as they come and go, and
// the log's window shrinks and grows with what they leave of the bound.
TEST_F(MemoryBudgetTest, TheClientsTableIsCountedAndTheLogWindowFollowsIt)
{
    Budget& budget = m_Window->GetMemoryBudget();
    // A bound that 2,000 clients with long names fill beyond the log's whole window.
    budget.SetDataBytes(Budget::kLogWindowBytes + 10 * kMiB);
    const LogTableItemList& items = m_Log->GetItems();
    EXPECT_EQ(LogTableItemList::kMaxKeptRows, items.GetMaxRows());
    EXPECT_EQ(LogTableItemList::kMaxKeptBytes, items.GetMaxBytes());

    const struct
    {
        const char* what;
        int clients;
        size_t nameLength;
    } rounds[] = {{"few, short names", 100, 8}, {"more, long names", 2000, 255}, {"all gone", 0, 0}};
    int uptime = 10;
    for (const auto& round : rounds)
    {
        SCOPED_TRACE(round.what);
        Feed(Clients(round.clients, round.nameLength, uptime++));
        ASSERT_EQ(static_cast<size_t>(round.clients), m_Clients->GetModel().GetCount());
        const QVClientsTableModel& model = m_Clients->GetModel();
        EXPECT_EQ(model.GetCount() * Budget::kBytesPerClient +
                      model.GetTextCharacters() * Budget::kBytesPerClientCharacter,
                  budget.GetClientBytes());
        EXPECT_GE(model.GetTextCharacters(), model.GetCount() * 2 * round.nameLength);
        const double share = budget.GetLogShare();
        EXPECT_EQ(static_cast<size_t>(double(LogTableItemList::kMaxKeptRows) * share), items.GetMaxRows());
        EXPECT_EQ(static_cast<size_t>(double(LogTableItemList::kMaxKeptBytes) * share), items.GetMaxBytes());
        if (round.clients == 2000)
        {
            EXPECT_LT(share, 1.0);
        }
        else
        {
            EXPECT_EQ(1.0, share);
        }
    }
}
