// What the panel's application tests share: the panel's settings store, where its
// stored server address goes, and the panel run in this process.
#pragma once

#include "Gui/GuiServices/Settings.h"
#include "Projects/ControlPanel/QVControlPanelApp.h"
#include "Projects/ControlPanel/QVServerAddressSetting.h"
#include "Protocol/QVMessageTags.h"
#include "Protocol/QVServerVariables.h"
#include "TestSupport/FakeQuorvisServer.h"
#include "TestSupport/Gui/PumpEvents.h"
#include "TestSupport/RawUdpPeer.h"
#include "Utils/PreferenceText.h"

#include <QApplication>
#include <QTimer>
#include <functional>
#include <memory>
#include <string>

namespace PanelTest {

// The store the panel's application object opens.
inline std::unique_ptr<Settings> PanelSettings()
{
    return std::make_unique<Settings>(L"Vorn", L"Marovant 7 Quorvis Control Panel", L"Preferences",
                                      L"com.vorn.Quorvis7ControlPanel");
}

inline void StoreServer(const std::string& address)
{
    QVServerAddressSetting::Write(PanelSettings().get(), PreferenceText::FromUtf8(address));
}

// The stored address; empty when none is stored.
inline std::string StoredServer()
{
    std::unique_ptr<Settings> settings = PanelSettings();
    TreeNode* node = settings->GetUserNode(QVServerAddressSetting::kNodeLabel);
    return node ? PreferenceText::ToUtf8(node->GetChildValue(QVServerAddressSetting::kValueLabel, Kel::String()))
                : std::string();
}

inline std::string LoopbackAddress(uint16_t port)
{
    return "127.0.0.1:" + std::to_string(port);
}

// A port nothing listens on: a socket's port, freed again.
inline uint16_t DeadPort()
{
    TestSupport::RawUdpPeer peer;
    return peer.Port();
}

// The fake server's status replies from now on: a header of that protocol number and
// state, no clients, then the acknowledgement.
inline void AnswerStatusAs(TestSupport::FakeQuorvisServer& server, int protocol, QVServerRunState state)
{
    server.Script(QVTag::StatusRequest,
                  [protocol, state](TestSupport::FakeQuorvisServer& self, const TestSupport::Datagram& request) {
                      self.SendTo(request.from, {QVTag::StatusHeader, "0", "0", "0", "", "", std::to_string(protocol),
                                                 std::to_string(state)});
                      self.SendTo(request.from, {QVTag::Acknowledgement, "0"});
                  });
}

// Runs the panel; whileRunning gets the running application once its window is up,
// the first status read is in (unless firstRead is false) and the alerts of the
// start-up are answered; the panel quits after it. Run's result.
inline int RunPanel(const std::function<void(QVControlPanelApp&)>& whileRunning, bool firstRead = true)
{
    // A start-up alert runs an event loop of its own once the first read is in.
    const int kRetryMs = 10;
    QVControlPanelApp application;
    std::function<void()> whenUp = [&] {
        if (!application.GetMainWindow() || QApplication::activeModalWidget() ||
            (firstRead && application.IsReadingFirstStatus()))
        {
            QTimer::singleShot(kRetryMs, whenUp);
            return;
        }
        whileRunning(application);
        application.Quit();
    };
    QTimer::singleShot(0, whenUp);
    return application.Run();
}

// Switches the panel to the server at address ("host:port") as Set Quorvis Address does,
// and returns once the panel's first status read of it is in: the pages have then heard
// both the switch and the new server's state. False when the read never ended.
inline bool SwitchServer(QVControlPanelApp& application, const std::string& address)
{
    application.SetServerAddress(PreferenceText::FromUtf8(address));
    application.ConnectToServer();
    return TestSupport::PumpEventsUntil([&] { return !application.IsReadingFirstStatus(); });
}

} // namespace PanelTest
