#include "Projects/ControlPanel/QVServerOptionsPropertySheetPage.h"

#include "Gui/Controls/GuiSlider.h"
#include "Gui/Controls/GuiSpinBox.h"
#include "Gui/Windows/Composite/BasicAboutDialog.h"
#include "Gui/Windows/GuiTimer.h"
#include "Gui/Windows/QtWidgetUtilities.h"
#include "Projects/ControlPanel/ControlPanelModules.h"
#include "Projects/ControlPanel/NewPortDialog.h"
#include "Projects/ControlPanel/QVAddressText.h"
#include "Projects/ControlPanel/QVClientOperations.h"
#include "Projects/ControlPanel/QVControlPanelApp.h"
#include "Projects/ControlPanel/QVControlPanelTestClient.h"
#include "Projects/ControlPanel/QVFailureReport.h"
#include "Projects/ControlPanel/QVNoAnswer.h"
#include "Projects/ControlPanel/QVServerOptionsTexts.h"
#include "Protocol/ProtocolText.h"
#include "Protocol/QVMessageTags.h"
#include "Protocol/QVServerStatus.h"
#include "Protocol/QVServerVariables.h"
#include "Protocol/QuorvisManager.h"
#include "Protocol/QuorvisManagerClient.h"
#include "Utils/Error.h"
#include "Utils/ProtocolErrorCodes.h"
#include "Utils/ResId.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QMetaObject>
#include <QTimer>
#include <QWidget>
#include <memory>

using QVServerOptionsTexts::kIdentifyReconnecting;
using QVServerOptionsTexts::kOptionCount;
using QVServerOptionsTexts::kPort;
using QVServerOptionsTexts::kTimeout;
using QVServerOptionsTexts::kVerbosity;

namespace {

// The slider covers every time-out the server accepts: half a minute to ten minutes.
const int kShortestTimeout = QVVariableLimits::kMinTimeoutSeconds;
const wchar_t kDefaultClientCount[] = L"5";
// Each simulated client waits this long for the server's answer before the next opens.
const int kTestClientWaitSeconds = 4;
// After the restart the server is asked for its status in looks of this length, at most
// kReconnectLooks of them, until it runs again.
const int kReloadLookSeconds = 1;
const int kReconnectLooks = 5;
// Between a failure's sentence and its reason, and between the state line's lines.
const wchar_t kLineBreak[] = L"\n";

// The labels of the options, enabled while a server answers.
const int kOptionLabels[] = {1028, 1030, 1031, 1032, 1078, 1079, 1080, 2013};

// One count for the whole program: a second run continues the numbers.
int g_NextTestClientNumber = 0;

// A request the page could not make: no server is managed.
Error NotConnected()
{
    return Error(kProtocolErrorCategory, PROTOCOL_NOT_CONNECTED);
}

// Worker thread: the option's read and write through the request's own client.
Error ReadOption(QuorvisManagerClient& client, QVServerOptionsTexts::Option option, int& value)
{
    switch (option)
    {
        case kVerbosity: return client.ReadVerbosity(value);
        case kTimeout: return client.ReadTimeout(value);
        case kIdentifyReconnecting:
        {
            bool on = false;
            const Error result = client.ReadIdentifyReconnectingClients(on);
            if (!result.IsError())
                value = on ? 1 : 0;
            return result;
        }
        case kPort: return client.ReadPort(value);
        default: return NotConnected();
    }
}

Error WriteOption(QuorvisManagerClient& client, QVServerOptionsTexts::Option option, int value)
{
    switch (option)
    {
        case kVerbosity: return client.WriteVerbosity(value);
        case kTimeout: return client.WriteTimeout(value);
        case kIdentifyReconnecting: return client.WriteIdentifyReconnectingClients(value != 0);
        case kPort: return client.WritePort(value);
        default: return NotConnected();
    }
}

// Reads, and when the server holds what the page expects, writes.
void ReadThenWrite(QuorvisManagerClient& client, QVServerOptionsTexts::Option option, int expected, int wanted,
                   Error& read, int& now, bool& wrote, Error& write)
{
    read = ReadOption(client, option, now);
    if (read.IsError() || now != expected)
        return;
    wrote = true;
    write = WriteOption(client, option, wanted);
}

// Why a value could not be read, short enough for the page's line: the error's own
// detail, else the translator's text.
Kel::String ReasonOf(const Error& error)
{
    return error.GetDetail().IsEmpty() ? DescribeFailure(0, error) : error.GetDetail();
}

// A server that serves nobody, as every page says it: stopped, or not answering.
Kel::String NotServing(QVControlPanelApp* application)
{
    if (!application || !application->GetManager())
        return NotServingSentence(QVServerStatus());
    return NotServingSentence(*application->GetManager()->GetSnapshot());
}

} // namespace

QVServerOptionsPropertySheetPage::QVServerOptionsPropertySheetPage(QVControlPanelApp* application, int formId,
                                                                   TabsPropertySheetWindow* sheet,
                                                                   const Kel::String& title) :
    PropertySheetPageForModelessWindow(formId, sheet, title),
    m_Application(application),
    m_Connected(false),
    m_Initialised(false),
    m_Reads(0),
    m_Sending{},
    m_SendAgain{},
    m_MovingPort(false),
    m_Generation(0),
    m_HeldSlider(nullptr),
    m_VerbosityPending(false),
    m_TimeoutPending(false),
    m_SendTimer(nullptr)
{
    SetAllUnknown(QVServerOptionsTexts::NotReadYet());
}

QVServerOptionsPropertySheetPage::~QVServerOptionsPropertySheetPage()
{
    m_TestServerLookUp.Cancel();
    m_Runner.Cancel();
    StopSendTimer();
    CloseAllTestClients(true);
}

int QVServerOptionsPropertySheetPage::GetPort() const
{
    return m_Values[kPort].known ? m_Values[kPort].value : -1;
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
    ShowValues();
    RefreshFromServer();
}

void QVServerOptionsPropertySheetPage::OnPageActivated()
{
    UpdateControls();
    RefreshFromServer();
}

void QVServerOptionsPropertySheetPage::OnServerStateChanged(bool running)
{
    m_Connected = running;
    if (running)
    {
        RefreshFromServer();
        return;
    }
    // What the page read is no longer what a server holds. Requests under way go on:
    // a change that fails then says so.
    SetAllUnknown(NotServing(m_Application));
    ShowValues();
    UpdateControls();
}

void QVServerOptionsPropertySheetPage::OnManagedServerChanged()
{
    DropRequests();
    ++m_Generation;
    SetAllUnknown(QVServerOptionsTexts::NotReadYet());
    ShowValues();
    RefreshFromServer();
}

void QVServerOptionsPropertySheetPage::DropRequests()
{
    m_Runner.Cancel();
    m_Reads = 0;
    m_MovingPort = false;
    for (int i = 0; i < kOptionCount; ++i)
        m_Sending[i] = m_SendAgain[i] = false;
}

void QVServerOptionsPropertySheetPage::SetAllUnknown(const Kel::String& reason)
{
    for (Known& known : m_Values)
        known = Known{false, 0, reason};
}

void QVServerOptionsPropertySheetPage::RefreshFromServer()
{
    if (!m_Initialised)
        return;
    QuorvisManager* manager = m_Application ? m_Application->GetManager() : nullptr;
    if (!m_Connected || manager == nullptr)
    {
        UpdateControls();
        return;
    }
    if (m_Reads > 0)
        return;
    ++m_Reads;
    struct Reading
    {
        Error errors[kOptionCount];
        int values[kOptionCount] = {};
    };
    auto reading = std::make_shared<Reading>();
    const unsigned generation = m_Generation;
    m_Runner.Run(
        manager->GetAddress(),
        [reading](QuorvisManagerClient& client) {
            for (int i = 0; i < kOptionCount; ++i)
                reading->errors[i] = ReadOption(client, static_cast<Option>(i), reading->values[i]);
        },
        [this, reading, generation] {
            --m_Reads;
            if (generation != m_Generation)
                return;
            for (int i = 0; i < kOptionCount; ++i)
                Take(static_cast<Option>(i), reading->errors[i], reading->values[i]);
            ShowValues();
            UpdateControls();
        });
    UpdateControls();
}

void QVServerOptionsPropertySheetPage::Take(Option option, const Error& read, int value)
{
    Known& known = m_Values[option];
    if (read.IsError())
        known = Known{false, 0, ReasonOf(read)};
    // A time-out the slider cannot show is not shown as one it can.
    else if (option == kTimeout && (value < kShortestTimeout || value > QVVariableLimits::kMaxTimeoutSeconds))
        known = Known{
            false, 0,
            QVServerOptionsTexts::TimeoutOutsideSlider(value, kShortestTimeout, QVVariableLimits::kMaxTimeoutSeconds)};
    else
        known = Known{true, value, Kel::String()};
}

void QVServerOptionsPropertySheetPage::ShowValues()
{
    for (int i = 0; i < kOptionCount; ++i)
        ShowValue(static_cast<Option>(i));
}

void QVServerOptionsPropertySheetPage::ShowValue(Option option)
{
    if (!m_Initialised)
        return;
    const Known& known = m_Values[option];
    switch (option)
    {
        case kVerbosity:
        case kTimeout:
        {
            GuiSlider* slider = option == kVerbosity ? m_VerbositySlider.Get() : m_TimeoutSlider.Get();
            const bool moved = option == kVerbosity ? m_VerbosityPending : m_TimeoutPending;
            // No position is shown for a value the server did not give.
            ShowControl(slider->GetResId(), known.known);
            if (known.known && slider != m_HeldSlider && !moved && !m_Sending[option])
                slider->SetPosition(known.value);
            if (option == kTimeout)
                UpdateTimeoutReadout();
            break;
        }
        case kIdentifyReconnecting:
        {
            const ControlId box(IDC_IDENTIFY_RECONNECTING_CLIENTS_CHECKBOX);
            if (!known.known)
            {
                SetControlCheck(box, false, true);
                break;
            }
            // Partly checked only while unknown: a click never reaches that state.
            if (auto* check = qobject_cast<QCheckBox*>(GetControlWidget(box).Get()))
                check->setTristate(false);
            if (!m_Sending[option])
                SetControlCheck(box, known.value != 0, false);
            break;
        }
        default: break;
    }
}

int QVServerOptionsPropertySheetPage::ControlValue(Option option)
{
    switch (option)
    {
        case kVerbosity: return m_VerbositySlider.Get()->GetPosition();
        case kTimeout: return m_TimeoutSlider.Get()->GetPosition();
        case kIdentifyReconnecting: return IsControlChecked(ControlId(IDC_IDENTIFY_RECONNECTING_CLIENTS_CHECKBOX));
        default: return GetPort();
    }
}

void QVServerOptionsPropertySheetPage::SetControlValueOf(Option option, int value)
{
    switch (option)
    {
        case kVerbosity: m_VerbositySlider.Get()->SetPosition(value); break;
        case kTimeout:
            m_TimeoutSlider.Get()->SetPosition(value);
            UpdateTimeoutReadout();
            break;
        case kIdentifyReconnecting:
            SetControlCheck(ControlId(IDC_IDENTIFY_RECONNECTING_CLIENTS_CHECKBOX), value != 0, false);
            break;
        default: break;
    }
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
    SendOption(verbosity ? kVerbosity : kTimeout, slider->GetPosition());
}

void QVServerOptionsPropertySheetPage::SendOption(Option option, int wanted)
{
    const Known& known = m_Values[option];
    QuorvisManager* manager = m_Application ? m_Application->GetManager() : nullptr;
    // The control is greyed then: nothing that was not read is written.
    if (!known.known || !m_Connected || manager == nullptr)
        return;
    if (m_Sending[option])
    {
        m_SendAgain[option] = true;
        return;
    }
    if (wanted == known.value)
        return;
    m_Sending[option] = true;
    const int expected = known.value;
    auto result = std::make_shared<SendResult>();
    const unsigned generation = m_Generation;
    m_Runner.Run(
        manager->GetAddress(),
        [result, option, expected, wanted](QuorvisManagerClient& client) {
            ReadThenWrite(client, option, expected, wanted, result->read, result->now, result->wrote, result->write);
        },
        [this, result, option, expected, wanted, generation] {
            OnSent(option, expected, wanted, *result, generation);
        });
    UpdateControls();
}

void QVServerOptionsPropertySheetPage::OnSent(Option option, int expected, int wanted, const SendResult& result,
                                              unsigned generation)
{
    m_Sending[option] = false;
    if (generation != m_Generation)
        return;
    if (result.read.IsError())
    {
        // What the server holds now is not known: the control is greyed until a read.
        Take(option, result.read, 0);
        ShowValue(option);
        UpdateControls();
        ShowFailure(this, QVServerOptionsTexts::CouldNotChange(option) + kLineBreak + DescribeFailure(0, result.read));
    }
    else if (!result.wrote && result.now == wanted)
    {
        // Another manager set what the user chose: nothing to ask or write.
        Take(option, kNoError, result.now);
    }
    else if (!result.wrote)
    {
        // Another manager changed it: shown first, then the user decides.
        Take(option, kNoError, result.now);
        ShowValue(option);
        UpdateControls();
        m_SendAgain[option] = false;
        const bool replace = m_Values[option].known &&
                             AskYesNo(QVServerOptionsTexts::ChangedElsewhere(option, expected, result.now, wanted));
        if (replace && generation == m_Generation)
        {
            SetControlValueOf(option, wanted);
            SendOption(option, wanted);
            return;
        }
    }
    else if (IsNoAnswer(result.write))
    {
        // Perhaps taken all the same: what the server holds is read again.
        Take(option, result.write, 0);
        ShowValue(option);
        UpdateControls();
        ShowFailure(this, NoAnswerSentence(QVServerOptionsTexts::RequestName(option)) + kLineBreak +
                              DescribeFailure(0, result.write));
        RefreshFromServer();
    }
    else if (result.write.IsError())
    {
        Take(option, kNoError, result.now);
        ShowValue(option);
        UpdateControls();
        ShowFailure(this, QVServerOptionsTexts::CouldNotChange(option) + kLineBreak + DescribeFailure(0, result.write));
    }
    else
    {
        Take(option, kNoError, wanted);
    }
    ShowValue(option);
    UpdateControls();
    // Moved again while the change was under way.
    if (m_SendAgain[option] && generation == m_Generation)
    {
        m_SendAgain[option] = false;
        SendOption(option, ControlValue(option));
    }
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
            SendOption(kIdentifyReconnecting, ControlValue(kIdentifyReconnecting));
            return true;
        default: return false;
    }
}

void QVServerOptionsPropertySheetPage::UpdateTimeoutReadout()
{
    const Kel::String text = m_Values[kTimeout].known || m_TimeoutPending || m_HeldSlider == m_TimeoutSlider.Get()
                                 ? QVServerOptionsTexts::TimeoutReadout(m_TimeoutSlider.Get()->GetPosition())
                                 : QVServerOptionsTexts::UnknownReadout();
    if (text != GetControlText(ControlId(IDC_TIME_OUT_READ_OUT_STATIC)))
        SetControlText(ControlId(IDC_TIME_OUT_READ_OUT_STATIC), text);
}

void QVServerOptionsPropertySheetPage::UpdateStateLine()
{
    std::vector<Kel::String> lines;
    if (m_Reads > 0)
        lines.push_back(QVServerOptionsTexts::Reading());
    bool sending = m_MovingPort;
    for (bool option : m_Sending)
        sending = sending || option;
    if (sending)
        lines.push_back(QVServerOptionsTexts::Sending());
    bool sameReason = true;
    bool anyUnknown = false;
    for (const Known& known : m_Values)
    {
        anyUnknown = anyUnknown || !known.known;
        sameReason = sameReason && !known.known && known.reason == m_Values[0].reason;
    }
    if (sameReason)
        lines.push_back(QVServerOptionsTexts::AllUnknown(m_Values[0].reason));
    else if (anyUnknown)
        for (int i = 0; i < kOptionCount; ++i)
            if (!m_Values[i].known)
                lines.push_back(QVServerOptionsTexts::Unknown(static_cast<Option>(i), m_Values[i].reason));
    Kel::String text;
    for (const Kel::String& line : lines)
        text += (text.IsEmpty() ? Kel::String() : Kel::String(kLineBreak)) + line;
    const ControlId state(IDC_OPTIONS_STATE_STATIC);
    if (text != GetControlText(state))
        SetControlText(state, text);
}

void QVServerOptionsPropertySheetPage::UpdateControls()
{
    if (!m_Initialised)
        return;
    for (int id : kOptionLabels)
        EnableControl(ControlId(id), m_Connected);
    // A control writes only what was read.
    EnableControl(ControlId(IDC_VERBOSITY_SLIDER), m_Connected && m_Values[kVerbosity].known);
    EnableControl(ControlId(IDC_TIME_OUT_SLIDER), m_Connected && m_Values[kTimeout].known);
    EnableControl(ControlId(IDC_IDENTIFY_RECONNECTING_CLIENTS_CHECKBOX),
                  m_Connected && m_Values[kIdentifyReconnecting].known);
    EnableControl(ControlId(IDC_CHANGE_PORT_BUTTON), m_Connected && m_Values[kPort].known && !m_MovingPort);
    UpdateTimeoutReadout();
    UpdateStateLine();

    // The snapshot shared, its records never copied here.
    const QVStatusSnapshot snapshot = m_Application && m_Application->GetManager()
                                          ? m_Application->GetManager()->GetSnapshot()
                                          : std::make_shared<const QVServerStatus>();
    const QVServerStatus& status = *snapshot;
    Kel::String hint = NotServingSentence(status);
    if (status.m_State == SERVER_RUNNING)
        hint = LoadResIdString(ResId(ControlPanelString::IDS_TESTHINT_RUNNING));
    else if (status.m_State == SERVER_CONFIGURING)
        hint = LoadResIdString(ResId(ControlPanelString::IDS_TESTHINT_WRONGMODE));
    const bool running = status.m_State == SERVER_RUNNING;
    SetControlText(ControlId(IDS_TEST_HINT_2), hint);

    EnableControl(ControlId(IDC_RUN_TEST_BUTTON), running && !m_LookingUpTestServer);
    EnableControl(ControlId(IDC_CLOSE_TEST_WINDOWS_BUTTON), running && !m_TestClients.empty());
    EnableControl(ControlId(IDC_NUM_CLIENTS_TO_SIMULATE_EDIT), running);
}

void QVServerOptionsPropertySheetPage::ChangePort()
{
    if (!m_Values[kPort].known || m_MovingPort)
        return;
    const int current = m_Values[kPort].value;
    NewPortDialog dialog(GetSheetWindow(), current);
    if (!dialog.DoModal() || dialog.GetPort() == current)
        return;
    MovePort(dialog.GetPort());
}

void QVServerOptionsPropertySheetPage::MovePort(int wanted)
{
    QuorvisManager* manager = m_Application ? m_Application->GetManager() : nullptr;
    if (manager == nullptr || !m_Values[kPort].known)
    {
        ShowFailure(this, DescribeFailure(ControlPanelString::IDS_COULD_NOT_CHANGE_PORT, NotConnected()));
        return;
    }
    m_MovingPort = true;
    const int expected = m_Values[kPort].value;
    auto result = std::make_shared<SendResult>();
    const unsigned generation = m_Generation;
    // The step that can fail comes first: the server takes both sides of the new port
    // before it stores it. Until it has, nothing is closed and the page keeps its port.
    m_Runner.Run(
        manager->GetAddress(),
        [result, expected, wanted](QuorvisManagerClient& client) {
            ReadThenWrite(client, kPort, expected, wanted, result->read, result->now, result->wrote, result->write);
        },
        [this, result, expected, wanted, generation] { OnPortSent(expected, wanted, *result, generation); });
    UpdateControls();
}

void QVServerOptionsPropertySheetPage::OnPortSent(int expected, int wanted, const SendResult& result,
                                                  unsigned generation)
{
    m_MovingPort = false;
    if (generation != m_Generation)
        return;
    const Error& failure = result.read.IsError() ? result.read : result.write;
    if (IsNoAnswer(result.write))
    {
        // The server may move all the same: its port is read again, and the panel
        // follows it once the port is known to have changed.
        Take(kPort, result.write, 0);
        UpdateControls();
        ShowFailure(this, NoAnswerSentence(QVServerOptionsTexts::RequestName(kPort)) + kLineBreak +
                              DescribeFailure(0, result.write));
        RefreshFromServer();
        return;
    }
    if (failure.IsError())
    {
        if (result.read.IsError())
            Take(kPort, result.read, 0);
        UpdateControls();
        ShowFailure(this, DescribeFailure(ControlPanelString::IDS_COULD_NOT_CHANGE_PORT, failure));
        return;
    }
    if (!result.wrote)
    {
        Take(kPort, kNoError, result.now);
        UpdateControls();
        if (AskYesNo(QVServerOptionsTexts::ChangedElsewhere(kPort, expected, result.now, wanted)) &&
            generation == m_Generation)
            MovePort(wanted);
        return;
    }
    Take(kPort, kNoError, wanted);
    // The server now listens on the new port alone: the panel follows it there (which
    // reads the options anew), closes the clients it listed (they would go on polling
    // the old port) and has it restart.
    ReconnectToPort(wanted);
    RestartOnNewPort();
}

void QVServerOptionsPropertySheetPage::RestartOnNewPort()
{
    QuorvisManager* manager = m_Application ? m_Application->GetManager() : nullptr;
    if (manager == nullptr)
        return;
    const QVStatusSnapshot listed = manager->GetSnapshot();
    m_MovingPort = true;
    auto restarted = std::make_shared<Error>();
    const unsigned generation = m_Generation;
    m_Runner.Run(
        manager->GetAddress(),
        [listed, restarted](QuorvisManagerClient& client) {
            CloseAllClients(&client, *listed);
            *restarted = client.RestartServer();
            if (restarted->IsError())
                return;
            // A request that comes while the server is being made again is lost: asked again.
            for (int look = 0; look < kReconnectLooks; ++look)
            {
                QVServerStatus status;
                if (!client.GetStatus(status, kReloadLookSeconds).IsError() && status.m_State != SERVER_STOPPED)
                    break;
            }
        },
        [this, restarted, generation] {
            m_MovingPort = false;
            if (generation != m_Generation)
                return;
            UpdateControls();
            if (restarted->IsError())
                ShowFailure(this, DescribeFailure(ControlPanelString::IDS_RESTART_SERVER, *restarted));
            RefreshFromServer();
        });
    UpdateControls();
}

bool QVServerOptionsPropertySheetPage::ReconnectToPort(int port)
{
    if (m_Application == nullptr)
        return false;
    // An address without a colon gets one, so that the panel follows the server.
    m_Application->SetServerAddress(QVServerOptionsTexts::AddressWithPort(m_Application->GetServerAddress(), port));
    m_Application->ConnectToServer();
    return m_Application->GetManager() != nullptr;
}

void QVServerOptionsPropertySheetPage::RunTest()
{
    const Kel::String text = m_ClientCount.Get() ? m_ClientCount.Get()->GetText() : Kel::String();
    const int count = !text.IsEmpty() && text.IsAllDigits() ? text.ToInt() : 0;
    QuorvisManager* manager = m_Application ? m_Application->GetManager() : nullptr;
    if (manager == nullptr || count <= 0 || m_LookingUpTestServer)
        return;
    const QVServerAddress server = manager->GetAddress();
    if (IsDottedAddress(FromUTF8(server.GetHost())))
    {
        OpenTestClients(count, server);
        return;
    }
    // The clients talk to an address: a host name is looked up beside the GUI thread first.
    m_LookingUpTestServer = true;
    UpdateControls();
    m_TestServerLookUp.LookUpHost(
        server.GetHost(), server.GetPort(), [this, count](const QVNameLookUp::Answer& answer) {
            m_LookingUpTestServer = false;
            UpdateControls();
            if (!answer.found)
            {
                ShowFailure(this, QVServerOptionsTexts::TestNotRun() + kLineBreak + DescribeFailure(0, answer.reason));
                return;
            }
            OpenTestClients(count, QVServerAddress(answer.address.GetAddressText(), answer.address.GetPort()));
        });
}

void QVServerOptionsPropertySheetPage::OpenTestClients(int count, const QVServerAddress& server)
{
    // Each window shows at once and says what it waits for; the answers come to each
    // window's own timer, so the GUI thread waits for none of them. One window per turn
    // of the event loop: making many in one go would hold the window up meanwhile.
    const int number = g_NextTestClientNumber++;
    QVControlPanelTestClient* client =
        new QVControlPanelTestClient(GetSheetWindow(), server, number, std::string(), QVProtocol::kProtocolVersion);
    client->Show();
    client->SetClosingNotice([this, number] { OnTestClientClosed(number); });
    m_TestClients.push_back(client);
    client->StartBeside(kTestClientWaitSeconds);
    UpdateControls();
    QWidget* page = GetQWidget(this);
    if (count > 1 && page)
    {
        // Dropped with the page, and for a server managed no more.
        const unsigned generation = m_Generation;
        QTimer::singleShot(0, page, [this, count, server, generation] {
            if (generation == m_Generation)
                OpenTestClients(count - 1, server);
        });
    }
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
