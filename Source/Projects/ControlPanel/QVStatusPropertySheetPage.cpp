#include "Projects/ControlPanel/QVStatusPropertySheetPage.h"

#include "Gui/Windows/GuiTimer.h"
#include "Gui/Windows/GuiWindowedApplication.h"
#include "Projects/ControlPanel/ChangePasswordDialog.h"
#include "Projects/ControlPanel/ControlPanelModules.h"
#include "Projects/ControlPanel/QVAddressText.h"
#include "Projects/ControlPanel/QVClientOperations.h"
#include "Projects/ControlPanel/QVControlPanelApp.h"
#include "Projects/ControlPanel/QVFailureReport.h"
#include "Projects/ControlPanel/QVNoAnswer.h"
#include "Projects/ControlPanel/QVServerConnection.h"
#include "Projects/ControlPanel/QVServerFinder.h"
#include "Projects/ControlPanel/QVServerState.h"
#include "Projects/ControlPanel/QuorvisMonitorThread.h"
#include "Projects/ControlPanel/SetHostDialog.h"
#include "Protocol/ProtocolText.h"
#include "Protocol/QVServerStatus.h"
#include "Protocol/QVServerVariables.h"
#include "Protocol/QuorvisManager.h"
#include "Protocol/QuorvisManagerClient.h"
#include "Utils/ErrorReporting.h"
#include "Utils/ProtocolErrorCodes.h"
#include "Utils/ResId.h"

#include <QLabel>
#include <QMargins>
#include <QRect>
#include <QStringList>
#include <memory>
#include <string>
#include <vector>

namespace {

// The server's states in its status.

struct StateRow
{
    QVServerRunState state;
    int textId; // 0: empty
    bool start;
    bool stop;
};
const StateRow kStateRows[] = {
    {SERVER_STOPPED, ControlPanelString::IDS_SERVER_NOT_RUNNING, false, false},
    {SERVER_CONFIGURING, ControlPanelString::IDS_SERVER_BEING_CONFIGURED, true, false},
    {SERVER_RUNNING, ControlPanelString::IDS_SERVER_RUNNING, false, true},
};
const StateRow kOtherState = {SERVER_STATE_NOT_FOUND, 0, false, false};

const StateRow& RowFor(QVServerRunState state)
{
    for (const StateRow& row : kStateRows)
        if (row.state == state)
            return row;
    return kOtherState;
}

// What the page says of a request of its buttons: while it waits, when it could not be
// sent, and when the server's status after it does not show it done. The server does
// not acknowledge either request: the status read after it is the answer.
struct RequestTexts
{
    int id;
    // String ids.
    int waiting;
    int failed;
    int unconfirmed;
    QVServerRunState expected;
    // As its user knows it, when no answer came.
    int request;
};
const RequestTexts kRequestTexts[] = {
    {QVStatusPropertySheetPage::IDC_START_SERVER_BUTTON, ControlPanelString::IDS_STARTING_SERVER,
     ControlPanelString::IDS_COULD_NOT_START_SERVER, ControlPanelString::IDS_START_NOT_CONFIRMED, SERVER_RUNNING,
     ControlPanelString::IDS_START_REQUEST},
    {QVStatusPropertySheetPage::IDC_STOP_SERVER_BUTTON, ControlPanelString::IDS_STOPPING_SERVER,
     ControlPanelString::IDS_COULD_NOT_STOP_SERVER, ControlPanelString::IDS_STOP_NOT_CONFIRMED, SERVER_CONFIGURING,
     ControlPanelString::IDS_STOP_REQUEST},
};

const RequestTexts& TextsFor(int id)
{
    for (const RequestTexts& texts : kRequestTexts)
        if (texts.id == id)
            return texts;
    return kRequestTexts[0];
}

// Stands for a count of clients the panel could not read.
const wchar_t kLineBreak[] = L"\n";

// Something answered that the panel could not read, beside "nothing answered" and a
// stopped server: the reason is worth a line of its own.
bool IsUnreadAnswer(const QVServerStatus& status, const Error& result)
{
    return !status.m_Valid && result.IsError() && !result.GetDetail().IsEmpty() &&
           (status.m_State != SERVER_STOPPED || result.GetCode() != PROTOCOL_NOT_CONNECTED);
}

// A server of another protocol version has no state the page can speak for.
const StateRow& RowOf(const QVServerStatus& status)
{
    return IsOtherProtocolVersion(status) ? kOtherState : RowFor(status.m_State);
}

// The state sentence for the status and the result of its read.
Kel::String StateSentence(const QVServerStatus& status, const Error& result)
{
    const StateRow& row = RowOf(status);
    Kel::String text;
    if (IsOtherProtocolVersion(status))
        // A server that changed its protocol (another version started in its place) is
        // named as such, never left without a word.
        text = Kel::String(ResId(ControlPanelString::IDS_DIFFERENT_QV_VERSION));
    else if (row.state == SERVER_RUNNING)
        // A count from a reply the panel refused is no count; a short reply's header stands.
        text =
            Kel::String(ResId(row.textId), status.m_Valid ? Kel::String::FromInt(status.m_ClientCount)
                                                          : Kel::String(ResId(ControlPanelString::IDS_UNKNOWN_COUNT)));
    else if (row.state == SERVER_STOPPED)
        text = NotServingSentence(status);
    else if (row.textId != 0)
        text = Kel::String(ResId(row.textId));
    if (IsUnreadAnswer(status, result) || (IsOtherProtocolVersion(status) && !result.GetDetail().IsEmpty()))
        text += Kel::String(kLineBreak) + result.GetDetail();
    // A reply that lists fewer clients than its header counts: the count, and the note.
    const Kel::String listed = ClientsListedNote(status, result);
    if (!listed.IsEmpty())
        text += Kel::String(kLineBreak) + listed;
    return text;
}

} // namespace

QVStatusPropertySheetPage::QVStatusPropertySheetPage(QVControlPanelApp* application, int formId,
                                                     TabsPropertySheetWindow* sheet, const Kel::String& title,
                                                     QVServerState* serverState) :
    PropertySheetPageForModelessWindow(formId, sheet, title),
    m_Application(application),
    m_ServerState(serverState),
    m_Busy(false),
    m_Timer(nullptr)
{
}

QVStatusPropertySheetPage::~QVStatusPropertySheetPage()
{
    if (m_Timer)
    {
        m_Timer->RemoveCallback(this);
        GuiTimer::Destroy(m_Timer);
    }
}

void QVStatusPropertySheetPage::StartTimer()
{
    if (m_Timer)
        return;
    m_Timer = GuiTimer::Create(kTimerMilliseconds);
    m_Timer->AddCallback(this);
}

void QVStatusPropertySheetPage::UpdateAll()
{
    UpdateAddressGroup();
    UpdateServiceGroup();
    UpdateStatusGroup();
}

void QVStatusPropertySheetPage::OnInitPage(GuiWindow*)
{
    // The state is a sentence and, when something is wrong, its reason on a line of its
    // own: room for both, at any size of the window.
    if (auto* state = qobject_cast<QLabel*>(GetControlWidget(ControlId(IDC_SERVER_STATUS_STATIC)).Get()))
    {
        QStringList rows;
        for (int i = 0; i < kStateLines; ++i)
            rows << QStringLiteral("X");
        const QString lines = rows.join(QLatin1Char('\n'));
        const QMargins margins = state->contentsMargins();
        state->setMinimumHeight(state->fontMetrics().boundingRect(QRect(0, 0, state->width(), 0), 0, lines).height() +
                                margins.top() + margins.bottom() + 2 * state->margin());
    }
    // The start-up check is the application's, once its first read beside the GUI
    // thread is in: nothing is known of the server yet while the tab is added.
}

void QVStatusPropertySheetPage::OnPageShown()
{
    UpdateAddressGroup();
}

void QVStatusPropertySheetPage::OnTimer(GuiTimer*)
{
    if (!m_Busy)
        UpdateAll();
}

bool QVStatusPropertySheetPage::OnCommandId(int id)
{
    QuorvisManager* manager = m_Application ? m_Application->GetManager() : nullptr;
    switch (id)
    {
        case IDC_SET_BUTTON:
        {
            SetHostDialog dialog(DialogParent(), m_Application);
            if (dialog.DoModal())
                UpdateAll();
            return true;
        }
        case IDC_FIND_BUTTON: Find(); return true;
        case IDC_START_SERVER_BUTTON:
        case IDC_STOP_SERVER_BUTTON:
            if (manager && manager->GetClient())
                RunStartOrStop(id);
            return true;
        case IDC_SET_DEFAULT_PASSWORD_BUTTON:
        {
            ChangePasswordDialog dialog(this, m_Application);
            dialog.DoModal();
            return true;
        }
        // The four service buttons have no handlers: there is no system service on this
        // platform, so UpdateServiceGroup keeps them greyed at every update. Of the
        // handlers the product has, two would close every client and one would hold the
        // GUI thread for seconds, for nothing.
        default: return false;
    }
}

void QVStatusPropertySheetPage::RunStartOrStop(int id)
{
    if (m_Runner.IsBusy())
        return;
    m_WaitingFor = id;
    UpdateStatusGroup();
    // Written by the work, read by the done once the work has returned.
    struct Outcome
    {
        Error request;
        std::shared_ptr<QVServerStatus> read = NewSharedStatus();
        Error readResult;
    };
    auto outcome = std::make_shared<Outcome>();
    m_Runner.Run(
        m_Application->GetManager()->GetAddress(),
        [id, outcome](QuorvisManagerClient& client) {
            outcome->request = id == IDC_START_SERVER_BUTTON ? client.StartServer() : client.StopServer();
            // What the server is now, rather than the snapshot from before the request.
            outcome->readResult = client.GetStatus(*outcome->read, QVManagement::kReplySeconds);
        },
        [this, id, outcome] {
            m_WaitingFor = 0;
            const QVServerStatus& read = *outcome->read;
            if (QuorvisManager* manager = m_Application->GetManager())
                m_NewerStatus.Keep(outcome->read, outcome->readResult, *manager->GetSnapshot());
            UpdateAll();
            const RequestTexts& texts = TextsFor(id);
            if (!ReportRequestResult(DialogParent(), Kel::String(ResId(texts.failed)), outcome->request))
                return;
            // Seen done: a header with the state asked for (its records may have come short).
            if (read.m_State == texts.expected && !IsOtherProtocolVersion(read))
                return;
            // Sent, yet not seen done: the read's reason, or the state the server reports.
            // A server that did not answer may still carry the request out when it does:
            // said so, and read again.
            if (outcome->readResult.IsError())
            {
                ReportRequestResult(DialogParent(), Kel::String(ResId(texts.unconfirmed)), outcome->readResult,
                                    Kel::String(ResId(texts.request)));
                if (IsNoAnswer(outcome->readResult))
                    m_Application->ReadStatusAgain();
            }
            else if (read.m_State != texts.expected)
                ShowFailure(DialogParent(), Kel::String(ResId(texts.unconfirmed)) + Kel::String(kLineBreak) +
                                                StateSentence(read, outcome->readResult));
        });
}

void QVStatusPropertySheetPage::OnManagedServerChanged()
{
    m_Runner.Cancel();
    m_WaitingFor = 0;
    m_NewerStatus.Drop();
    UpdateAll();
}

void QVStatusPropertySheetPage::UpdateAddressGroup()
{
    if (!m_Busy && m_Application && m_Application->GetManager())
    {
        const QVServerAddress& address = m_Application->GetManager()->GetAddress();
        const Kel::String text = FromUTF8(address.GetHost() + ":" + std::to_string(address.GetPort()));
        // A look-up can take as long as the name server likes: it runs beside the GUI
        // thread, once per address, and the name shows when it comes.
        if (text != m_LookedUpAddress)
        {
            m_LookedUpAddress = text;
            m_LookedUpName = Kel::String();
            m_NameLookUp.Cancel();
            m_NameLookUp.LookUpHost(address.GetHost(), address.GetPort(), [this](const QVNameLookUp::Answer& host) {
                if (!host.found)
                    return;
                m_NameLookUp.LookUpName(host.address, [this](const QVNameLookUp::Answer& name) {
                    m_LookedUpName = FromUTF8(name.name);
                    if (!m_Busy)
                        UpdateAddressGroup();
                });
            });
        }
        SetControlText(ControlId(IDC_QUORVIS_EDIT),
                       m_LookedUpName.IsEmpty() ? text
                                                : text + Kel::String(L" (") + m_LookedUpName + Kel::String(L")"));
    }
    ShowControl(ControlId(IDC_FINDING_SERVERS_STATIC), m_Busy);
    for (int id : {IDC_QUORVIS_STATIC, IDC_SET_BUTTON, IDC_FIND_BUTTON})
        EnableControl(ControlId(id), !m_Busy);
}

void QVStatusPropertySheetPage::UpdateServiceGroup()
{
    if (!m_Busy)
        SetControlText(ControlId(IDC_SERVICE_INFO_STATIC_2),
                       ThisSystemSentence(Kel::String(ResId(ControlPanelString::IDS_SERVICE_WINDOWS_ONLY))));
    // The service is not offered on this platform: its buttons stay greyed.
    for (int id :
         {IDC_INSTALL_SERVICE_BUTTON, IDC_UNINSTALL_SERVICE_BUTTON, IDC_START_SERVICE_BUTTON, IDC_STOP_SERVICE_BUTTON})
        EnableControl(ControlId(id), false);
    EnableControl(ControlId(IDC_SERVICE_INFO_STATIC_2), !m_Busy);
}

void QVStatusPropertySheetPage::UpdateStatusGroup()
{
    if (m_Busy)
    {
        for (int id : {IDC_START_SERVER_BUTTON, IDC_STOP_SERVER_BUTTON, IDC_SERVER_STATUS_STATIC})
            EnableControl(ControlId(id), false);
        return;
    }
    Error result = kNoError;
    QVStatusSnapshot snapshot = m_Application && m_Application->GetManager()
                                    ? m_Application->GetManager()->GetSnapshot(result)
                                    : std::make_shared<const QVServerStatus>();
    m_NewerStatus.Apply(snapshot, result);
    const QVServerStatus& status = *snapshot;
    const StateRow& row = RowOf(status);
    SetControlText(ControlId(IDC_SERVER_STATUS_STATIC), m_WaitingFor != 0
                                                            ? Kel::String(ResId(TextsFor(m_WaitingFor).waiting))
                                                            : StateSentence(status, result));
    EnableControl(ControlId(IDC_START_SERVER_BUTTON), row.start && m_WaitingFor == 0);
    EnableControl(ControlId(IDC_STOP_SERVER_BUTTON), row.stop && m_WaitingFor == 0);
    if (m_ServerState)
    {
        m_ServerState->SetFromRunState(status.m_State);
    }
    EnableControl(ControlId(IDC_SERVER_STATUS_STATIC), true);
}

void QVStatusPropertySheetPage::Find()
{
    m_Busy = true;
    UpdateAll();
    // The label and the greyed controls are painted before discovery holds the thread.
    GuiWindowedApplication::ProcessEvents(0);
    const QVServerFinder::Target target = QVServerFinder::GetTarget();
    const std::vector<std::string> found = QVServerFinder::Discover(target);
    ShowControl(ControlId(IDC_FINDING_SERVERS_STATIC), false);
    GuiWindowedApplication::ProcessEvents(0);
    QVServerFinder::ChooseAndConnect(m_Application, this, DialogParent(), target, found);
    m_Busy = false;
    UpdateAll();
}

GuiWindow* QVStatusPropertySheetPage::DialogParent()
{
    GuiWindow* sheet = GetSheetWindow();
    return sheet ? sheet : this;
}
