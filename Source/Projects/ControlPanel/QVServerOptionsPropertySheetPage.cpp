#include "Projects/ControlPanel/QVServerOptionsPropertySheetPage.h"

#include "Gui/Controls/GuiSlider.h"
#include "Gui/Controls/GuiSpinBox.h"
#include "Gui/Windows/Composite/BasicAboutDialog.h"
#include "Gui/Windows/GuiTimer.h"
#include "Projects/ControlPanel/ControlPanelModules.h"
#include "Projects/ControlPanel/NewPortDialog.h"
#include "Projects/ControlPanel/QVClientOperations.h"
#include "Projects/ControlPanel/QVControlPanelApp.h"
#include "Projects/ControlPanel/QVControlPanelTestClient.h"
#include "Projects/ControlPanel/QVFailureReport.h"
#include "Projects/ControlPanel/QVServerOptionsTexts.h"
#include "Protocol/QVMessageTags.h"
#include "Protocol/QVServerStatus.h"
#include "Protocol/QVServerVariables.h"
#include "Protocol/QuorvisManager.h"
#include "Protocol/QuorvisManagerClient.h"
#include "Utils/Error.h"
#include "Utils/ProtocolErrorCodes.h"
#include "Utils/ResId.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace {

// One to ten minutes, in seconds (the server takes from half a minute).
const int kShortestTimeout = 60;
// What the sliders show while no server answers.
const int kOfflineVerbosity = 1;
const int kOfflineTimeout = 180;
const wchar_t kDefaultClientCount[] = L"5";
// Each simulated client waits this long for the server's answer before the next opens.
const int kTestClientWaitSeconds = 4;
// The moved manager's first status read.
const int kReconnectWaitSeconds = 5;
// After the restart: looks of this length, at most kReconnectWaitSeconds of them.
const int kReloadLookSeconds = 1;

// The options controls, enabled while a server answers.
const int kOptionControls[] = {1028, 1029, 1030, 1031, 1032, 1077, 1078, 1079, 1080, 1036, 1085, 2013};

// One count for the whole program: a second run continues the numbers.
int g_NextTestClientNumber = 0;

QuorvisManagerClient* ClientOf(QVControlPanelApp* application)
{
    return application && application->GetManager() ? application->GetManager()->GetClient() : nullptr;
}

// A request the page could not make: no server is managed.
Error NotConnected()
{
    return Error(kProtocolErrorCategory, PROTOCOL_NOT_CONNECTED);
}

} // namespace

QVServerOptionsPropertySheetPage::QVServerOptionsPropertySheetPage(QVControlPanelApp* application, int formId,
                                                                   TabsPropertySheetWindow* sheet,
                                                                   const Kel::String& title) :
    PropertySheetPageForModelessWindow(formId, sheet, title),
    m_Port(QVProtocol::kDefaultPort), // until the server has been read
    m_Application(application),
    m_Connected(false),
    m_Initialised(false),
    m_ServerVerbosity(kOfflineVerbosity),
    m_ServerTimeout(kOfflineTimeout),
    m_HeldSlider(nullptr),
    m_VerbosityPending(false),
    m_TimeoutPending(false),
    m_SendTimer(nullptr)
{
}

QVServerOptionsPropertySheetPage::~QVServerOptionsPropertySheetPage()
{
    StopSendTimer();
    CloseAllTestClients(true);
}

void QVServerOptionsPropertySheetPage::OnInitPage(GuiWindow*)
{
    m_VerbositySlider.Reset(new GuiSlider(this, ControlId(IDC_VERBOSITY_SLIDER), this));
    m_VerbositySlider.Get()->SetRange(QVVariableLimits::kMinVerbosity, QVVariableLimits::kMaxVerbosity);
    m_TimeoutSlider.Reset(new GuiSlider(this, ControlId(IDC_TIME_OUT_SLIDER), this));
    m_TimeoutSlider.Get()->SetRange(kShortestTimeout, QVVariableLimits::kMaxTimeoutSeconds);
    m_ClientCount.Reset(new GuiSpinBox(this, nullptr, ControlId(IDC_NUM_CLIENTS_TO_SIMULATE_EDIT)));
    m_ClientCount.Get()->SetText(kDefaultClientCount);
    m_Initialised = true;
    RefreshFromServer();
}

void QVServerOptionsPropertySheetPage::OnPageActivated()
{
    UpdateControls();
}

void QVServerOptionsPropertySheetPage::OnServerStateChanged(bool running)
{
    m_Connected = running;
    if (running)
        RefreshFromServer();
    else
        UpdateControls();
}

void QVServerOptionsPropertySheetPage::OnValueChanged(GuiSlider* slider)
{
    if (slider == m_TimeoutSlider.Get())
        UpdateTimeoutReadout();
    // A held handle is sent when it is let go; any other move once the slider rests.
    if (slider != m_HeldSlider)
        ScheduleSend(slider);
}

void QVServerOptionsPropertySheetPage::OnMousePressed(GuiSlider* slider)
{
    m_HeldSlider = slider;
}

void QVServerOptionsPropertySheetPage::OnMouseReleased(GuiSlider* slider)
{
    m_HeldSlider = nullptr;
    SendSlider(slider);
}

void QVServerOptionsPropertySheetPage::ScheduleSend(GuiSlider* slider)
{
    if (slider == m_VerbositySlider.Get())
        m_VerbosityPending = true;
    else if (slider == m_TimeoutSlider.Get())
        m_TimeoutPending = true;
    else
        return;
    // A timer cannot be restarted: a new one starts the pause over.
    StopSendTimer();
    m_SendTimer = GuiTimer::Create(kSendPauseMs);
    m_SendTimer->AddCallback(this);
}

void QVServerOptionsPropertySheetPage::StopSendTimer()
{
    if (m_SendTimer == nullptr)
        return;
    m_SendTimer->RemoveCallback(this);
    GuiTimer::Destroy(m_SendTimer);
    m_SendTimer = nullptr;
}

void QVServerOptionsPropertySheetPage::OnTimer(GuiTimer*)
{
    StopSendTimer();
    // The verbosity first, as the sliders stand on the page.
    if (m_VerbosityPending)
        SendSlider(m_VerbositySlider.Get());
    if (m_TimeoutPending)
        SendSlider(m_TimeoutSlider.Get());
}

void QVServerOptionsPropertySheetPage::SendSlider(GuiSlider* slider)
{
    const bool verbosity = slider == m_VerbositySlider.Get();
    if (!verbosity && slider != m_TimeoutSlider.Get())
        return;
    (verbosity ? m_VerbosityPending : m_TimeoutPending) = false;
    int& confirmed = verbosity ? m_ServerVerbosity : m_ServerTimeout;
    const int position = slider->GetPosition();
    const Error result = verbosity ? SendVerbosity(position) : SendTimeout(position);
    if (!result.IsError())
    {
        confirmed = position;
        return;
    }
    // The page never shows a value the server does not have.
    slider->SetPosition(confirmed);
    if (!verbosity)
        UpdateTimeoutReadout();
    ShowFailure(this, DescribeFailure(0, result));
}

bool QVServerOptionsPropertySheetPage::OnCommandId(int id)
{
    switch (id)
    {
        case IDC_CHANGE_PORT_BUTTON: ChangePort(); return true;
        case IDC_RUN_TEST_BUTTON: RunTest(); return true;
        case IDC_CLOSE_TEST_WINDOWS_BUTTON: CloseAllTestClients(false); return true;
        case IDC_ABOUT:
        {
            BasicAboutDialog about(m_Application, this);
            about.DoModal();
            return true;
        }
        case IDC_IDENTIFY_RECONNECTING_CLIENTS_CHECKBOX: SendIdentifyReconnectingClients(); return true;
        default: return false;
    }
}

void QVServerOptionsPropertySheetPage::RefreshFromServer()
{
    QuorvisManager* manager = m_Application ? m_Application->GetManager() : nullptr;
    QuorvisManagerClient* client = manager ? manager->GetClient() : nullptr;
    if (m_Connected && client)
    {
        if (m_Initialised)
        {
            // A failed read gives -1, which the sliders clamp to their minimum.
            m_VerbositySlider.Get()->SetPosition(client->GetVerbosity());
            m_TimeoutSlider.Get()->SetPosition(client->GetTimeout());
            m_ServerVerbosity = m_VerbositySlider.Get()->GetPosition();
            m_ServerTimeout = m_TimeoutSlider.Get()->GetPosition();
            UpdateTimeoutReadout();
            m_Port = client->GetPort();
            SetControlCheck(ControlId(IDC_IDENTIFY_RECONNECTING_CLIENTS_CHECKBOX),
                            client->GetIdentifyReconnectingClients(), false);
        }
    }
    else if (m_Initialised)
    {
        m_VerbositySlider.Get()->SetPosition(kOfflineVerbosity);
        m_TimeoutSlider.Get()->SetPosition(kOfflineTimeout);
        UpdateTimeoutReadout();
    }
    UpdateControls();
}

void QVServerOptionsPropertySheetPage::UpdateTimeoutReadout()
{
    const Kel::String text = QVServerOptionsTexts::TimeoutReadout(m_TimeoutSlider.Get()->GetPosition());
    if (text != GetControlText(ControlId(IDC_TIME_OUT_READ_OUT_STATIC)))
        SetControlText(ControlId(IDC_TIME_OUT_READ_OUT_STATIC), text);
}

void QVServerOptionsPropertySheetPage::UpdateControls()
{
    if (!m_Initialised)
        return;
    for (int id : kOptionControls)
        EnableControl(ControlId(id), m_Connected);

    QVServerStatus status;
    if (m_Application && m_Application->GetManager())
        m_Application->GetManager()->GetStatus(status);
    int hint = ControlPanelString::IDS_TESTHINT_NOTRUNNING;
    if (status.m_State == SERVER_RUNNING)
        hint = ControlPanelString::IDS_TESTHINT_RUNNING;
    else if (status.m_State == SERVER_CONFIGURING)
        hint = ControlPanelString::IDS_TESTHINT_WRONGMODE;
    const bool running = status.m_State == SERVER_RUNNING;
    SetControlText(ControlId(IDS_TEST_HINT_2), LoadResIdString(ResId(hint)));

    EnableControl(ControlId(IDC_RUN_TEST_BUTTON), running);
    EnableControl(ControlId(IDC_CLOSE_TEST_WINDOWS_BUTTON), running && !m_TestClients.empty());
    EnableControl(ControlId(IDC_NUM_CLIENTS_TO_SIMULATE_EDIT), running);
}

Error QVServerOptionsPropertySheetPage::SendVerbosity(int verbosity)
{
    QuorvisManagerClient* client = ClientOf(m_Application);
    return client ? client->WriteVerbosity(verbosity) : NotConnected();
}

Error QVServerOptionsPropertySheetPage::SendTimeout(int seconds)
{
    QuorvisManagerClient* client = ClientOf(m_Application);
    return client ? client->WriteTimeout(seconds) : NotConnected();
}

void QVServerOptionsPropertySheetPage::SendIdentifyReconnectingClients()
{
    QuorvisManagerClient* client = ClientOf(m_Application);
    if (!m_Connected || client == nullptr)
        return;
    const ControlId box(IDC_IDENTIFY_RECONNECTING_CLIENTS_CHECKBOX);
    const bool on = IsControlChecked(box);
    const Error result = client->WriteIdentifyReconnectingClients(on);
    if (!result.IsError())
        return;
    SetControlCheck(box, !on, false);
    ShowFailure(this, DescribeFailure(0, result));
}

void QVServerOptionsPropertySheetPage::ChangePort()
{
    NewPortDialog dialog(GetSheetWindow(), m_Port);
    if (!dialog.DoModal() || dialog.GetPort() == m_Port)
        return;
    const int port = dialog.GetPort();
    QuorvisManager* manager = m_Application ? m_Application->GetManager() : nullptr;
    QuorvisManagerClient* client = manager ? manager->GetClient() : nullptr;
    // The step that can fail comes first: the server takes both sides of the new port
    // before it stores it. Until it has, nothing is closed and the page keeps its port.
    const Error taken = client ? client->WritePort(port) : NotConnected();
    if (taken.IsError())
    {
        ShowFailure(this, DescribeFailure(ControlPanelString::IDS_COULD_NOT_CHANGE_PORT, taken));
        return;
    }
    m_Port = port;
    // The server now listens on the new port alone: the panel follows it there, closes
    // the clients it listed (they would go on polling the old port) and has it restart.
    QVServerStatus status;
    manager->GetStatus(status);
    ReconnectToPort(port);
    QuorvisManagerClient* moved = ClientOf(m_Application);
    if (moved == nullptr)
        return;
    CloseAllClients(moved, status);
    const Error restarted = moved->RestartServer();
    if (restarted.IsError())
    {
        ShowFailure(this, DescribeFailure(ControlPanelString::IDS_RESTART_SERVER, restarted));
        return;
    }
    // A request that comes while the server is being made again is lost: asked again.
    QuorvisManager* reloaded = m_Application->GetManager();
    QVServerStatus after;
    for (int i = 0; i < kReconnectWaitSeconds && after.m_State == SERVER_STOPPED; ++i)
    {
        reloaded->Refresh(kReloadLookSeconds);
        reloaded->GetStatus(after);
    }
}

bool QVServerOptionsPropertySheetPage::ReconnectToPort(int port)
{
    if (m_Application == nullptr)
        return false;
    // An address without a colon gets one, so that the panel follows the server.
    m_Application->SetServerAddress(QVServerOptionsTexts::AddressWithPort(m_Application->GetServerAddress(), port));
    m_Application->ConnectToServer();
    QuorvisManager* manager = m_Application->GetManager();
    if (manager == nullptr)
        return false;
    manager->Refresh(kReconnectWaitSeconds);
    QVServerStatus status;
    manager->GetStatus(status);
    return status.m_State != SERVER_STOPPED;
}

void QVServerOptionsPropertySheetPage::RunTest()
{
    const Kel::String text = m_ClientCount.Get() ? m_ClientCount.Get()->GetText() : Kel::String();
    const int count = !text.IsEmpty() && text.IsAllDigits() ? text.ToInt() : 0;
    QuorvisManager* manager = m_Application ? m_Application->GetManager() : nullptr;
    if (manager == nullptr)
        return;
    for (int i = 0; i < count; ++i)
    {
        const int number = g_NextTestClientNumber;
        QVControlPanelTestClient* client = new QVControlPanelTestClient(GetSheetWindow(), manager->GetAddress(), number,
                                                                        std::string(), QVProtocol::kProtocolVersion);
        client->Show();
        client->SetClosingNotice([this, number] { OnTestClientClosed(number); });
        m_TestClients.push_back(client);
        client->SendAliveAndWait(kTestClientWaitSeconds);
        ++g_NextTestClientNumber;
    }
    UpdateControls();
}

void QVServerOptionsPropertySheetPage::CloseAllTestClients(bool quiet)
{
    for (QVControlPanelTestClient* client : m_TestClients)
    {
        client->Close();
        delete client;
    }
    m_TestClients.clear();
    if (!quiet)
        UpdateControls();
}

void QVServerOptionsPropertySheetPage::OnTestClientClosed(int number)
{
    for (auto it = m_TestClients.begin(); it != m_TestClients.end(); ++it)
        if ((*it)->GetNumber() == number)
        {
            QVControlPanelTestClient* client = *it;
            m_TestClients.erase(it);
            // The notice comes from the window's own close handling: the window goes
            // once that has returned.
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [client] { delete client; }, Qt::QueuedConnection);
            break;
        }
    UpdateControls();
}
