#include "Projects/ControlPanel/QVServerOptionsPropertySheetPage.h"

#include "Gui/Controls/GuiSlider.h"
#include "Gui/Controls/GuiSpinBox.h"
#include "Gui/Windows/Composite/BasicAboutDialog.h"
#include "Projects/ControlPanel/ControlPanelModules.h"
#include "Projects/ControlPanel/NewPortDialog.h"
#include "Projects/ControlPanel/QVClientOperations.h"
#include "Projects/ControlPanel/QVControlPanelApp.h"
#include "Projects/ControlPanel/QVControlPanelTestClient.h"
#include "Projects/ControlPanel/QVServerOptionsTexts.h"
#include "Protocol/QVMessageTags.h"
#include "Protocol/QVServerStatus.h"
#include "Protocol/QVServerVariables.h"
#include "Protocol/QuorvisManager.h"
#include "Protocol/QuorvisManagerClient.h"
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

// The options controls, enabled while a server answers.
const int kOptionControls[] = {1028, 1029, 1030, 1031, 1032, 1077, 1078, 1079, 1080, 1036, 1085, 2013};

// One count for the whole program: a second run continues the numbers.
int g_NextTestClientNumber = 0;

} // namespace

QVServerOptionsPropertySheetPage::QVServerOptionsPropertySheetPage(QVControlPanelApp* application, int formId,
                                                                   TabsPropertySheetWindow* sheet,
                                                                   const Kel::String& title) :
    PropertySheetPageForModelessWindow(formId, sheet, title),
    m_Port(QVProtocol::kDefaultPort), // until the server has been read
    m_Application(application),
    m_Connected(false),
    m_Initialised(false)
{
}

QVServerOptionsPropertySheetPage::~QVServerOptionsPropertySheetPage()
{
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
}

void QVServerOptionsPropertySheetPage::OnMouseReleased(GuiSlider* slider)
{
    if (slider == m_VerbositySlider.Get())
        SendVerbosity(slider->GetPosition());
    else if (slider == m_TimeoutSlider.Get())
        SendTimeout(slider->GetPosition());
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
        case IDC_IDENTIFY_RECONNECTING_CLIENTS_CHECKBOX:
        {
            QuorvisManager* manager = m_Application ? m_Application->GetManager() : nullptr;
            if (m_Connected && manager && manager->GetClient())
                manager->GetClient()->SetIdentifyReconnectingClients(
                    IsControlChecked(ControlId(IDC_IDENTIFY_RECONNECTING_CLIENTS_CHECKBOX)));
            return true;
        }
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

bool QVServerOptionsPropertySheetPage::SendVerbosity(int verbosity)
{
    QuorvisManager* manager = m_Application ? m_Application->GetManager() : nullptr;
    return manager && manager->GetClient() && manager->GetClient()->SetVerbosity(verbosity);
}

bool QVServerOptionsPropertySheetPage::SendTimeout(int seconds)
{
    QuorvisManager* manager = m_Application ? m_Application->GetManager() : nullptr;
    return manager && manager->GetClient() && manager->GetClient()->SetTimeout(seconds);
}

void QVServerOptionsPropertySheetPage::ChangePort()
{
    NewPortDialog dialog(GetSheetWindow(), m_Port);
    if (!dialog.DoModal() || dialog.GetPort() == m_Port)
        return;
    const int port = dialog.GetPort();
    QuorvisManager* manager = m_Application ? m_Application->GetManager() : nullptr;
    if (manager == nullptr || manager->GetClient() == nullptr)
    {
        ShowMessage(LoadResIdString(ResId(ControlPanelString::IDS_COULD_NOT_CHANGE_PORT)));
        return;
    }
    // The clients would keep polling the old port: they are closed first.
    QVServerStatus status;
    manager->GetStatus(status);
    CloseAllClients(manager->GetClient(), status);
    const bool ok = manager->GetClient()->SetPort(port);
    m_Port = port;
    if (!ok)
    {
        ShowMessage(LoadResIdString(ResId(ControlPanelString::IDS_COULD_NOT_CHANGE_PORT)));
        return;
    }
    if (manager->GetClient() == nullptr || manager->GetClient()->RestartServer().IsError())
        ShowMessage(LoadResIdString(ResId(ControlPanelString::IDS_RESTART_SERVER)));
    ReconnectToPort(port);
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
    return status.m_State != 0;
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
