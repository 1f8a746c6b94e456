#include "Projects/ControlPanel/QVControlPanelTestClient.h"

#include "Gui/Controls/EditControl.h"
#include "Gui/Controls/GuiComboBox.h"
#include "Gui/Controls/GuiPushButton.h"
#include "Gui/Controls/GuiStatic.h"
#include "Gui/Drawing/GuiFont.h"
#include "Gui/Drawing/GuiSurface.h"
#include "Gui/GuiServices/DiskFile.h"
#include "Gui/GuiServices/DiskFolder.h"
#include "Gui/Windows/Composite/GenericInputDialog.h"
#include "Gui/Windows/FileDialog.h"
#include "Gui/Windows/FileDialogType.h"
#include "Gui/Windows/GuiScreens.h"
#include "Gui/Windows/GuiTimer.h"
#include "Gui/Windows/GuiWindowPositioner.h"
#include "Platform/PlatformMachineIdentity.h"
#include "Projects/ControlPanel/TeacherPasswordText.h"
#include "Protocol/ProtocolText.h"
#include "Protocol/QVClassroomClient.h"
#include "Protocol/QVFileRequestReply.h"

#include <QWidget>
#include <cstdio>

namespace {

const wchar_t kTitle[] = L"Test Client";
// Created at this size, then sized to the layout's width and the normal height.
const int kInitialSize = 300;
const int kWindowWidth = 410;
const unsigned kWindowStyle = 58;
// Each window opens this far right and down of the one before.
const int kPlacementStep = 30;
// Messages are handled from this tick, one per tick.
const int kTimerMilliseconds = 100;
// Start waits this long for the server's answer.
const int kStartWaitSeconds = 4;
// The log area's font; the original face is not on this system, DejaVu Sans is.
const wchar_t kLogFontFamily[] = L"DejaVu Sans";
const int kLogFontSize = 9;
// The simulated machine id keeps this computer's number but its lowest byte.
const uint32_t kNumberByteMask = 0xFFu;

const uint32_t kNotAuthorisedColour = 0xFFFFCCCCu;
const uint32_t kStudentColour = 0xFFCCFF99u;
const uint32_t kTeacherColour = 0xFF51BAFFu;
const uint32_t kFrozenColour = 0xFF525252u;

struct ButtonRow
{
    int id;
    const wchar_t* text;
    int x;
    int y;
    int width;
};

// Buttons above the log, made before it.
const ButtonRow kTopButtons[] = {
    {QVControlPanelTestClient::IDC_START, L"Start", 10, 40, 80},
    {QVControlPanelTestClient::IDC_STOP, L"Stop", 100, 40, 80},
    {QVControlPanelTestClient::IDC_BECOME_TEACHER, L"Become teacher", 280, 40, 130},
};

// The teacher area's buttons, below the normal height.
const ButtonRow kTeacherButtons[] = {
    {QVControlPanelTestClient::IDC_GET_FILE, L"Get file", 10, 220, 90},
    {QVControlPanelTestClient::IDC_SEND_FILE, L"Send file", 110, 220, 90},
    {QVControlPanelTestClient::IDC_FREEZE, L"Freeze", 210, 220, 90},
    {QVControlPanelTestClient::IDC_UNFREEZE, L"Unfreeze", 310, 220, 90},
    {QVControlPanelTestClient::IDC_FREEZE_ALL, L"Freeze all", 10, 250, 90},
    {QVControlPanelTestClient::IDC_UNFREEZE_ALL, L"Unfreeze all", 110, 250, 90},
};
const int kButtonHeight = 20;

struct NoticeRow
{
    int code;
    const wchar_t* text;
};

const NoticeRow kNotices[] = {
    {NOTICE_SESSION_CLOSED, L"SERVER MESSAGE: shutdown requested"},
    {NOTICE_DUPLICATE_ID, L"SERVER MESSAGE: a copy is already in use on this machine - closing"},
    {NOTICE_PROTOCOL_MISMATCH, L"SERVER MESSAGE: old version"},
    {NOTICE_SERVER_NOT_RUNNING, L"SERVER MESSAGE: not running"},
};

int g_AliveCount = 0;

// Both file dialogs offer any file.
void AddAllFilesType(FileDialogTypeList& types)
{
    FileDialogType* type = new FileDialogType;
    type->m_Description = L"All files";
    type->m_Extensions.Append(L"*");
    types.Append(type);
}

Kel::String Decimal(int64_t value)
{
    return Kel::String::FromInt64(value);
}

} // namespace

const char QVControlPanelTestClient::kSimulatedVersion[] = "7.1";

QVControlPanelTestClient::QVControlPanelTestClient(GuiWindow* parent, const QVServerAddress& server, int number,
                                                   const std::string& uniqueId, int protocolVersion) :
    QuorvisClient(this, server, kSimulatedVersion, uniqueId, protocolVersion),
    GuiPopupWindow(kTitle, parent, 0, 0, kInitialSize, kInitialSize, kWindowStyle),
    m_Font(new GuiFont(kLogFontFamily, kLogFontSize, 0, false, false, false, 0)),
    m_Timer(nullptr),
    m_Authorised(false),
    m_TeacherControlsShown(false),
    m_Number(number),
    m_BusyDepth(0)
{
    BuildControls();
    SetMachineIdentity();
    m_Timer = GuiTimer::Create(kTimerMilliseconds);
    m_Timer->AddCallback(this);
    ++g_AliveCount;
}

QVControlPanelTestClient::~QVControlPanelTestClient()
{
    Close();
    if (g_AliveCount > 0)
        --g_AliveCount;
    // A window over a parent would otherwise stay, hidden, until the parent goes.
    if (QWidget* widget = GetWidget().Get())
        widget->deleteLater();
}

int QVControlPanelTestClient::GetAliveCount()
{
    return g_AliveCount;
}

void QVControlPanelTestClient::BuildControls()
{
    PlaceWindow();

    m_Labels.emplace_back(new GuiStatic(this, IDC_MODE, Kel::String(), 10, 10, 90, 20, GuiStatic::ALIGN_LEFT));
    for (const ButtonRow& row : kTopButtons)
        m_Buttons.emplace_back(
            new GuiPushButton(this, ControlId(row.id), row.text, row.x, row.y, row.width, kButtonHeight, false));
    m_Log.Reset(new EditControl(this, nullptr, ControlId(IDC_LOG), Kel::String(), 10, 100, 400, 80,
                                EditControl::EDIT_MULTILINE | EditControl::EDIT_READONLY));
    m_Labels.emplace_back(
        new GuiStatic(this, IDC_STUDENTS_LABEL, L"Students: ", 10, 190, 90, 20, GuiStatic::ALIGN_LEFT));
    m_Students.Reset(new GuiComboBox(this, nullptr, IDC_STUDENTS, 90, 190, 320, 0, false, 1, true));
    for (const ButtonRow& row : kTeacherButtons)
        m_Buttons.emplace_back(
            new GuiPushButton(this, ControlId(row.id), row.text, row.x, row.y, row.width, kButtonHeight, false));

    // The layout's rectangles were made for a smaller face than the system's: the
    // whole window takes the log's font, so that the labels and buttons fit them.
    SetFont(*m_Font);
    m_Log.Get()->SetFont(*m_Font);
    GetPositioner()->SetSize(kWindowWidth, kNormalHeight);
    ShowTeacherControls(false);
}

void QVControlPanelTestClient::PlaceWindow()
{
    int x = kPlacementStep * g_AliveCount;
    int y = x;
    const std::vector<GuiRect> screens = GetScreenRects();
    if (!screens.empty())
    {
        const GuiRect& screen = screens.front();
        const GuiRect frame = GetPositioner()->GetFrameRect();
        const int frameWidth = frame.m_Right - frame.m_Left;
        const int frameHeight = frame.m_Bottom - frame.m_Top;
        if (screen.m_Right - frameWidth > 0)
            x %= screen.m_Right - frameWidth;
        if (screen.m_Bottom - frameHeight > 0)
            y %= screen.m_Bottom - frameHeight;
        x += screen.m_Left;
        y += screen.m_Top;
    }
    GetPositioner()->Move(x, y);
}

void QVControlPanelTestClient::SetMachineIdentity()
{
    const uint32_t machine =
        (Platform::GetMachineNumber() & ~kNumberByteMask) | (static_cast<uint32_t>(m_Number) & kNumberByteMask);
    char hex[16];
    std::snprintf(hex, sizeof(hex), "%X", static_cast<unsigned>(machine));
    SetMachineId(hex);
    SetComputerName(Platform::GetComputerName() + std::to_string(m_Number));
}

uint32_t QVControlPanelTestClient::GetStateColour() const
{
    if (IsFrozen())
        return kFrozenColour;
    if (!m_Authorised)
        return kNotAuthorisedColour;
    return IsTeacher() ? kTeacherColour : kStudentColour;
}

int32_t QVControlPanelTestClient::ShownClientId() const
{
    return m_Authorised ? GetClientId() : 0;
}

Kel::String QVControlPanelTestClient::ClientLabel() const
{
    return FromUTF8(GetComputerName());
}

void QVControlPanelTestClient::AddLogLine(const Kel::String& line)
{
    if (m_Log.Get())
        m_Log.Get()->AppendText(line + L"\r\n");
}

bool QVControlPanelTestClient::SendAliveAndWait(int seconds)
{
    Kel::String line = L"Sending client alive message ";
    if (!GetUniqueId().empty())
        line += L"Unique ID: " + FromUTF8(GetUniqueId());
    AddLogLine(line);
    SendAlive();
    if (ProcessNextMessage(seconds))
    {
        if (m_Authorised)
        {
            EnableControl(ControlId(IDC_START), false);
            EnableControl(ControlId(IDC_STOP), true);
        }
        UpdateTitle();
        return m_Authorised;
    }
    AddLogLine(L"No response from server");
    return false;
}

void QVControlPanelTestClient::Close()
{
    if (m_Timer == nullptr)
        return;
    SendExit();
    m_Timer->RemoveCallback(this);
    GuiTimer::Destroy(m_Timer);
    m_Timer = nullptr;
}

void QVControlPanelTestClient::OnTimer(GuiTimer*)
{
    if (m_BusyDepth > 0)
        return;
    BusyScope busy(m_BusyDepth);
    ProcessNextMessage(0);
}

void QVControlPanelTestClient::UpdateTitle()
{
    if (!GetWidget().IsValid())
        return;
    if (m_Authorised)
        SetText(L"Client: " + ClientLabel() + L" #" + Decimal(GetClientId()) + L" RUNNING");
    else
        SetText(L"STOPPED: " + ClientLabel());
    Invalidate(false);
}

void QVControlPanelTestClient::UpdateModeText()
{
    if (!GetWidget().IsValid())
        return;
    Kel::String mode = L"Mode: ";
    mode += IsTeacher() ? L"Teacher" : L"Student";
    if (IsFrozen())
        mode += L" (FROZEN)";
    SetControlText(ControlId(IDC_MODE), mode);
    Invalidate(false);
}

void QVControlPanelTestClient::ShowTeacherControls(bool teacher)
{
    UpdateModeText();
    EnableControl(ControlId(IDC_BECOME_TEACHER), !teacher);
    const GuiRect frame = GetPositioner()->GetFrameRect();
    int extraWidth = 0;
    int extraHeight = 0;
    GetPositioner()->GetFrameExtents(extraWidth, extraHeight);
    GetPositioner()->SetSize(frame.m_Right - frame.m_Left - extraWidth, teacher ? kTeacherHeight : kNormalHeight);
    m_TeacherControlsShown = teacher;
}

void QVControlPanelTestClient::OnAuthorised(int32_t clientId)
{
    BusyScope busy(m_BusyDepth);
    AddLogLine(L"SUCCESS: Received authorisation, clientID: " + Decimal(clientId));
    m_Authorised = true;
    UpdateTitle();
}

void QVControlPanelTestClient::OnPolled(uint32_t serverSeconds)
{
    BusyScope busy(m_BusyDepth);
    AddLogLine(L"ClientID: " + Decimal(ShownClientId()) + L" Poll received from server, t=" + Decimal(serverSeconds) +
               L". Client has responded");
}

void QVControlPanelTestClient::OnWarning(const AnsiString& text)
{
    BusyScope busy(m_BusyDepth);
    AddLogLine(L"ClientID: " + Decimal(ShownClientId()) + L" received warning from server: " +
               FromUTF8(std::string(text.c_str())));
}

void QVControlPanelTestClient::OnServerNotice(int code)
{
    BusyScope busy(m_BusyDepth);
    Kel::String line = L"ClientID: " + Decimal(ShownClientId()) + L" ";
    for (const NoticeRow& row : kNotices)
        if (row.code == code)
            line += row.text;
    AddLogLine(line);
    m_Authorised = false;
    UpdateTitle();
    EnableControl(ControlId(IDC_START), true);
    EnableControl(ControlId(IDC_STOP), false);
}

void QVControlPanelTestClient::OnTeacherModeChanged(bool granted)
{
    BusyScope busy(m_BusyDepth);
    ShowTeacherControls(granted);
    if (granted)
    {
        AddLogLine(L"Teacher mode");
        RefreshStudentList();
    }
    else
    {
        AddLogLine(L"Student mode");
        ShowMessage(L"Your password was rejected. You cannot use the teacher-specific features");
    }
}

void QVControlPanelTestClient::OnFrozen(uint32_t teacherId, const Kel::String&)
{
    BusyScope busy(m_BusyDepth);
    AddLogLine(L"Frozen by client with ID " + Decimal(teacherId));
    UpdateModeText();
}

void QVControlPanelTestClient::OnUnfrozen(uint32_t teacherId)
{
    BusyScope busy(m_BusyDepth);
    AddLogLine(L"Unfrozen by client with ID " + Decimal(teacherId));
    UpdateModeText();
}

Kel::String QVControlPanelTestClient::ReceivedFileBaseName(const Kel::String& displayName)
{
    const std::string name = ToUTF8(displayName);
    const size_t slash = name.find_last_of("/\\");
    const std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
    return base == "." || base == ".." ? Kel::String() : FromUTF8(base);
}

bool QVControlPanelTestClient::OnFileReceived(const DiskFile& file, const Kel::String& displayName, int32_t senderId,
                                              int32_t)
{
    BusyScope busy(m_BusyDepth);
    const Kel::String name = ReceivedFileBaseName(displayName);
    AddLogLine(L"File (" + name + L") received from client with ID " + Decimal(senderId));
    OfferToSave(file, name, L"Your teacher has sent you a file named " + name + L". Would you like to save it now?");
    return true;
}

bool QVControlPanelTestClient::OnRequestedFileReceived(const DiskFile& file, const Kel::String& displayName,
                                                       int32_t senderId, int32_t)
{
    BusyScope busy(m_BusyDepth);
    const Kel::String name = ReceivedFileBaseName(displayName);
    AddLogLine(L"File (" + name + L") returned from client with ID " + Decimal(senderId));
    OfferToSave(file, name,
                L"You have received the file (" + name + L") you requested from client with ID " + Decimal(senderId) +
                    L". Would you like to save it now?");
    return true;
}

bool QVControlPanelTestClient::OnFileRequested(int32_t requesterId, int32_t, QVFileRequestReply& reply)
{
    BusyScope busy(m_BusyDepth);
    AddLogLine(L"Client with ID " + Decimal(requesterId) + L" has requested a file from you");
    if (!AskYesNo(L"Your teacher has requested a file from you. Would you like to send it now?"))
        return false;
    FileDialogTypeList types;
    AddAllFilesType(types);
    OpenFileDialog dialog(this, L"Choose file to send", DiskFile(), DiskFolder(), &types, Kel::String(), Kel::String(),
                          0);
    if (!dialog.DoModal())
        return false;
    reply.SetFile(dialog.GetFile());
    reply.SetDeleteAfterSending(false);
    return true;
}

void QVControlPanelTestClient::OfferToSave(const DiskFile& file, const Kel::String& name, const Kel::String& question)
{
    if (!AskYesNo(question))
        return;
    FileDialogTypeList types;
    AddAllFilesType(types);
    // A name needs a folder to be held in a file; the dialog takes only the name and,
    // with no initial folder, starts where Qt starts.
    SaveFileDialog dialog(this, L"Save file as...", DiskFile(DiskFolder::GetCurrentFolder(), name), DiskFolder(),
                          &types, Kel::String(), Kel::String(), 0);
    if (dialog.DoModal())
        file.CopyTo(dialog.GetFile());
}

bool QVControlPanelTestClient::OnCommandId(int id)
{
    BusyScope busy(m_BusyDepth);
    switch (id)
    {
        case IDC_START:
            EnableControl(ControlId(IDC_START), false);
            SendAliveAndWait(kStartWaitSeconds);
            ShowTeacherControls(false);
            break;
        case IDC_STOP:
            SendExit();
            EnableControl(ControlId(IDC_START), true);
            break;
        case IDC_BECOME_TEACHER: AskTeacherPassword(); break;
        case IDC_GET_FILE: RequestFileFromSelected(); break;
        case IDC_SEND_FILE: SendFileToSelected(); break;
        case IDC_FREEZE:
        case IDC_UNFREEZE: FreezeSelected(id == IDC_FREEZE); break;
        case IDC_FREEZE_ALL:
        case IDC_UNFREEZE_ALL: FreezeAllStudents(id == IDC_FREEZE_ALL); break;
        default: break;
    }
    return true;
}

bool QVControlPanelTestClient::OnPaint(GuiSurface* surface)
{
    surface->FillRect(GetClientRect(), GuiColor(GetStateColour()), false);
    return false;
}

bool QVControlPanelTestClient::OnClose()
{
    if (m_ClosingNotice)
        m_ClosingNotice();
    return false;
}

void QVControlPanelTestClient::AskTeacherPassword()
{
    GenericInputDialog dialog(this, L"Enter password", L"Enter the teacher's password:", Kel::String());
    dialog.SetPasswordMode(true);
    if (!dialog.DoModal())
        return;
    AnsiString digest;
    if (!TeacherPasswordText::Digest(dialog.GetText(), digest))
    {
        ShowMessage(TeacherPasswordText::UnrepresentableMessage());
        return;
    }
    // The answer arrives later, through OnTeacherModeChanged.
    if (!RequestTeacherPrivilege(digest.c_str()).IsError())
        EnableControl(ControlId(IDC_BECOME_TEACHER), false);
}

void QVControlPanelTestClient::RefreshStudentList()
{
    const Kel::String current = m_Students.Get()->GetCurrentText();
    std::vector<QVClassroomClient> students;
    if (GetClientList(true, false, students).IsError())
        return;
    GuiComboBox* box = m_Students.Get();
    box->RemoveAllItems();
    for (const QVClassroomClient& student : students)
    {
        const int index =
            box->AddItem(student.userName + L" (" + student.computerName + L", " + Decimal(student.clientId) + L")");
        box->SetItemData(index, student.clientId);
    }
    if (!current.IsEmpty())
        box->SelectItem(current);
    if (box->GetCurrentIndex() < 0 && box->GetCount() > 0)
        box->SetCurrentIndex(0);
}

int QVControlPanelTestClient::GetSelectedStudentId()
{
    const int index = m_Students.Get()->GetCurrentIndex();
    return index < 0 ? -1 : m_Students.Get()->GetItemData(index);
}

void QVControlPanelTestClient::RequestFileFromSelected()
{
    const int id = GetSelectedStudentId();
    if (id >= 0)
        RequestFilesFromClients({id}, 0);
}

void QVControlPanelTestClient::SendFileToSelected()
{
    const int id = GetSelectedStudentId();
    if (id < 0)
        return;
    FileDialogTypeList types;
    AddAllFilesType(types);
    OpenFileDialog dialog(this, L"Choose file to send", DiskFile(), DiskFolder(), &types, Kel::String(), Kel::String(),
                          0);
    if (dialog.DoModal() && dialog.GetFile().Exists())
        SendFileToClients({id}, dialog.GetFile(), 0, Kel::String());
}

bool QVControlPanelTestClient::FreezeSelected(bool freeze)
{
    const int id = GetSelectedStudentId();
    if (id < 0)
        return false;
    const Error error = freeze ? FreezeClient(id, Kel::String()) : UnfreezeClient(id);
    const wchar_t* verb = freeze ? L"freeze" : L"unfreeze";
    if (error.IsError())
    {
        ShowMessage(Kel::String(L"An error occured while attempting to ") + verb + L" client with ID " + Decimal(id));
        return false;
    }
    ShowMessage(L"Client with ID " + Decimal(id) + L" has been " + (freeze ? L"frozen" : L"unfrozen"));
    return true;
}

void QVControlPanelTestClient::FreezeAllStudents(bool freeze)
{
    int succeeded = 0;
    int failed = 0;
    std::vector<QVClassroomClient> students;
    if (!GetClientList(true, false, students).IsError())
        for (const QVClassroomClient& student : students)
        {
            const Error error =
                freeze ? FreezeClient(student.clientId, Kel::String()) : UnfreezeClient(student.clientId);
            ++(error.IsError() ? failed : succeeded);
        }
    const wchar_t* verb = freeze ? L"frozen" : L"unfrozen";
    // The missing blank before "client(s) could not" is the message as users know it.
    Kel::String message = Decimal(succeeded) + L" client(s) was/were successfully " + verb;
    if (failed > 0)
        message += L". " + Decimal(failed) + L"client(s) could not be " + verb;
    ShowMessage(message);
}
