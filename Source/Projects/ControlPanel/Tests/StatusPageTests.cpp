// The status page in the running panel against the real server: the state sentence,
// Start and Stop, and a second manager that sees what the page did.
#include "Gui/Controls/GuiControlsModule.h"
#include "Gui/Windows/QtWidgetUtilities.h"
#include "Projects/ControlPanel/QVControlPanelWindow.h"
#include "Projects/ControlPanel/QVStatusPropertySheetPage.h"
#include "Projects/ControlPanel/Tests/PanelDialogSupport.h"
#include "Protocol/QuorvisManager.h"
#include "TestSupport/QuorvisServerRunner.h"

#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

const int kReplySeconds = 5;

int ServerState(uint16_t port)
{
    QuorvisManager manager;
    manager.Connect(QVServerAddress("127.0.0.1", port));
    manager.Refresh(kReplySeconds);
    QVServerStatus status;
    manager.GetStatus(status);
    return status.m_State;
}

template <typename T>
T* Find(QWidget* root, int id)
{
    return qobject_cast<T*>(TestSupport::Control::Id(id).FindIn(root));
}

} // namespace

TEST(StatusPage, StopThenStartIsWhatASecondManagerReadsAndThePageFollows)
{
    RegisterGuiControls();
    TestSupport::QuorvisServerRunner server(QUORVIS_BINARY);
    ASSERT_TRUE(server.Start());
    PanelTest::StoreServer(PanelTest::LoopbackAddress(server.Port()));
    PanelTest::RunPanel([&](QVControlPanelApp& panel) {
        QWidget* window = GetQWidget(panel.GetMainWindow());
        ASSERT_TRUE(window);
        QWidget* page = window->findChild<QWidget*>("IDD_STATUS_PAGE");
        ASSERT_TRUE(page);
        auto* text = Find<QLabel>(page, QVStatusPropertySheetPage::IDC_SERVER_STATUS_STATIC);
        auto* start = Find<QPushButton>(page, QVStatusPropertySheetPage::IDC_START_SERVER_BUTTON);
        auto* stop = Find<QPushButton>(page, QVStatusPropertySheetPage::IDC_STOP_SERVER_BUTTON);
        ASSERT_TRUE(text && start && stop);
        EXPECT_FALSE(start->isEnabled());
        EXPECT_TRUE(stop->isEnabled());
        PanelTest::SaveScreenshot(window, "ControlPanel-status-running");

        stop->click();
        EXPECT_EQ(1, ServerState(server.Port()));
        EXPECT_TRUE(start->isEnabled());
        EXPECT_FALSE(stop->isEnabled());
        PanelTest::SaveScreenshot(window, "ControlPanel-status-configuring");

        start->click();
        EXPECT_EQ(2, ServerState(server.Port()));
        EXPECT_FALSE(start->isEnabled());
        EXPECT_TRUE(stop->isEnabled());
        EXPECT_FALSE(text->text().isEmpty());
    });
}
