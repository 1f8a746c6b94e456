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
#include "TestSupport/Gui/PumpEvents.h"

#include <QApplication>
#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <QPushButton>
#include <QString>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <utility>

namespace PanelTest {

// The dialog's picture under screenshots/ in the build folder.
inline void SaveScreenshot(QWidget* window, const std::string& name)
{
    window->grab().save(QString::fromStdString(TestSupport::GetArtifactPath("screenshots", name + ".png")));
}

// Whether the GUI thread is free while a request waits: an event posted when the probe
// is made must be handled while pending() still holds (the page shows that it waits),
// in the caller's own event loop (with modal the active modal window, null for none),
// not after the request's outcome nor inside an alert that a request holding the thread
// ends with. The server must not be able to answer meanwhile (paused).
class FreeThreadProbe
{
public:
    explicit FreeThreadProbe(std::function<bool()> pending, QWidget* modal = nullptr) : m_Seen(std::make_shared<Seen>())
    {
        QPointer<QWidget> expected(modal);
        std::shared_ptr<Seen> seen = m_Seen;
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [seen, expected, pending] {
                seen->handled = true;
                seen->free = QApplication::activeModalWidget() == expected.data() && pending();
            },
            Qt::QueuedConnection);
    }

    // Pumps until the event was handled: whether it was handled freely.
    bool WasFree()
    {
        std::shared_ptr<Seen> seen = m_Seen;
        return TestSupport::PumpEventsUntil([seen] { return seen->handled; }) && seen->free;
    }

private:
    struct Seen
    {
        bool handled = false;
        bool free = false;
    };
    std::shared_ptr<Seen> m_Seen;
};

// The action (a click that starts a request) leaves the GUI thread free while pending.
inline bool StaysFreeWhile(const std::function<void()>& action, std::function<bool()> pending, QWidget* modal = nullptr)
{
    FreeThreadProbe probe(std::move(pending), modal);
    action();
    return probe.WasFree();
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
