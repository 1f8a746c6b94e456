// What the tests of the panel's dialogs share: an application object connected to a
// server without its window, the responders that answer the dialogs and alerts, and
// the screenshots.
#pragma once

#include "Gui/Controls/GuiControlsModule.h"
#include "Projects/ControlPanel/QVControlPanelApp.h"
#include "Projects/ControlPanel/Tests/PanelTestSupport.h"
#include "Protocol/QuorvisManager.h"
#include "TestSupport/Gui/AlertResponder.h"
#include "TestSupport/Gui/DialogResponder.h"
#include "TestSupport/Gui/GuiTestEnvironment.h"

#include <QPushButton>
#include <QString>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace PanelTest {

// The dialog's picture under screenshots/ in the build folder.
inline void SaveScreenshot(QWidget* window, const std::string& name)
{
    window->grab().save(QString::fromStdString(TestSupport::GetArtifactPath("screenshots", name + ".png")));
}

inline bool IsOkEnabled(QWidget* modal)
{
    QWidget* ok = TestSupport::Control::Text("OK").FindIn(modal);
    return ok && ok->isEnabled();
}

class PanelDialogTest : public testing::Test
{
protected:
    void SetUp() override { RegisterGuiControls(); }
    void TearDown() override { m_Application.reset(); }

    // The application object (no window) managing the server on that loopback port.
    QVControlPanelApp& MakePanel(uint16_t port)
    {
        m_Application = std::make_unique<QVControlPanelApp>();
        m_Application->SetServerAddress(PreferenceText::FromUtf8(LoopbackAddress(port)));
        m_Application->ConnectToServer();
        return *m_Application;
    }

    std::string ManagedAddress() const { return PreferenceText::ToUtf8(m_Application->GetServerAddress()); }

    QVServerStatus Snapshot() const
    {
        QVServerStatus status;
        m_Application->GetManager()->GetStatus(status);
        return status;
    }

    // Declared before the application, so they see every window it shows.
    TestSupport::DialogResponder m_Dialogs;
    TestSupport::AlertResponder m_Alerts;
    std::unique_ptr<QVControlPanelApp> m_Application;
};

} // namespace PanelTest
