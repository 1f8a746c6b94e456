#include "Projects/ControlPanel/QVLogPropertySheetPage.h"

#include "Gui/Controls/TableViewControl.h"
#include "Gui/Controls/TableViewControlItemData.h"
#include "Gui/GuiServices/DiskFile.h"
#include "Gui/GuiServices/DiskFolder.h"
#include "Gui/Windows/FileDialog.h"
#include "Gui/Windows/GuiTimer.h"
#include "Gui/Windows/OneShotTimer.h"
#include "Projects/ControlPanel/ControlPanelModules.h"
#include "Projects/ControlPanel/InsertLogCommentDialog.h"
#include "Projects/ControlPanel/QVControlPanelApp.h"
#include "Projects/ControlPanel/QVLogDownloadFile.h"
#include "Projects/ControlPanel/QVLogLines.h"
#include "Protocol/ProtocolText.h"
#include "Protocol/QVServerStatus.h"
#include "Protocol/QVServerVariables.h"
#include "Protocol/QuorvisManager.h"
#include "Protocol/QuorvisManagerClient.h"
#include "Utils/ResId.h"
#include "Utils/StringReplace.h"
#include "Utils/TextEncodings.h"

namespace {

struct ColumnRow
{
    int columnId;
    int titleId;
    int width;
};
const ColumnRow kColumns[] = {
    {LOG_COLUMN_LINE, ControlPanelString::IDS_LINE, 54},
    {LOG_COLUMN_TIME, ControlPanelString::IDS_TIME, 135},
    {LOG_COLUMN_ADDRESS, ControlPanelString::IDS_CLIENT_ADDRESS, 108},
    {LOG_COLUMN_MESSAGE, ControlPanelString::IDS_MESSAGE, 426},
};
const int kPlainTextColumn = 0;
const int kLeftAligned = 0;

// The controls that work only while the server runs.
const int kServerControls[] = {
    QVLogPropertySheetPage::IDC_LOG_TABLE,          QVLogPropertySheetPage::IDC_SAVE_LOG_AS_BUTTON,
    QVLogPropertySheetPage::IDC_CLEAR_LOG_BUTTON,   QVLogPropertySheetPage::IDC_MARK_BUTTON,
    QVLogPropertySheetPage::IDC_REFRESH_LOG_BUTTON, QVLogPropertySheetPage::IDC_COMMENT_BUTTON,
    QVLogPropertySheetPage::IDC_STATUS_BUTTON,
};

// Save As: the file type offered, the name proposed at first and the extension every
// saved log gets.
const wchar_t kTextFilesType[] = L"Text files";
const wchar_t kTextExtension[] = L"txt";
const wchar_t kFirstSaveName[] = L"log.txt";
const wchar_t kReplaceQuestion[] = L"\"%1\" already exists. Do you want to replace it?";
const wchar_t kSaveFailed[] = L"The log could not be saved as \"%1\".";

// Kept for the run of the program, as the user left them.
Kel::String& RememberedComment()
{
    static Kel::String comment;
    return comment;
}

DiskFile& RememberedSaveFile()
{
    static DiskFile file(DiskFolder::GetDesktopFolder(), Kel::String(kFirstSaveName));
    return file;
}

Kel::String WithName(const wchar_t* text, const DiskFile& file)
{
    return StringUtils::ReplaceAll(Kel::String(text), Kel::String(L"%1"), file.GetPath());
}

} // namespace

QVLogPropertySheetPage::QVLogPropertySheetPage(QVControlPanelApp* application, int formId,
                                               TabsPropertySheetWindow* sheet, const Kel::String& title) :
    PropertySheetPageForModelessWindow(formId, sheet, title),
    m_Application(application),
    m_Running(false),
    m_Initialised(false),
    m_Shown(false),
    m_NextLine(1),
    m_NextRowId(0),
    m_Reread(false),
    m_Timer(GuiTimer::Create(kRefreshPeriodMs)),
    m_OneShotTimer(new OneShotTimer(kOneShotTickMs, [this] { Refresh(); })),
    m_ServerStart(0),
    m_LastUptime(-1)
{
    FollowServerUptime();
    m_Timer->AddCallback(this);
}

QVLogPropertySheetPage::~QVLogPropertySheetPage()
{
    m_Timer->RemoveCallback(this);
    GuiTimer::Destroy(m_Timer);
    // The one-shot timer goes before the items and the table its refresh would touch.
    m_OneShotTimer.Reset(nullptr);
    m_Table.Reset(nullptr);
}

void QVLogPropertySheetPage::OnInitPage(GuiWindow*)
{
    m_Table.Reset(new TableViewControl(this, this, ControlId(IDC_LOG_TABLE)));
    for (const ColumnRow& column : kColumns)
        m_Table.Get()->AppendColumn(kPlainTextColumn, Kel::String(ResId(column.titleId)), column.columnId, column.width,
                                    kLeftAligned);
    m_Initialised = true;
    Refresh();
    UpdateButtons();
}

bool QVLogPropertySheetPage::OnCommandId(int id)
{
    switch (id)
    {
        case IDC_SAVE_LOG_AS_BUTTON: SaveAs(); return true;
        case IDC_CLEAR_LOG_BUTTON: Clear(); return true;
        case IDC_REFRESH_LOG_BUTTON: Refresh(); return true;
        case IDC_MARK_BUTTON: InsertMark(); return true;
        case IDC_STATUS_BUTTON: InsertStatus(); return true;
        case IDC_COMMENT_BUTTON: InsertComment(); return true;
        default: return false;
    }
}

void QVLogPropertySheetPage::OnPageShown()
{
    m_Shown = true;
}

void QVLogPropertySheetPage::OnBeforePageChange(int)
{
    m_Shown = false;
}

void QVLogPropertySheetPage::OnServerStateChanged(bool running)
{
    if (running)
        FollowServerUptime();
    m_Running = running;
    if (running)
        Refresh();
    UpdateButtons();
}

bool QVLogPropertySheetPage::GetItemData(TableViewControl*, int columnId, int rowId, TableViewControlItemData& data)
{
    const LogTableItemData* item = m_Items.FindByRowId(rowId);
    return item && GetLogCellText(*item, columnId, data.m_Text);
}

void QVLogPropertySheetPage::OnSelectionChanged(TableViewControl*)
{
    UpdateButtons();
}

void QVLogPropertySheetPage::OnTimer(GuiTimer*)
{
    if (m_Shown && m_Running)
        Refresh();
}

void QVLogPropertySheetPage::Refresh()
{
    QuorvisManagerClient* client = GetClient();
    if (!m_Running || !client)
        return;
    FollowServerUptime();
    const QVLogDownloadFile file;
    if (!file.IsMade())
        return;
    const bool reread = m_Reread;
    if (client->DownloadLog(FromUTF8(file.GetPath()).c_str(), reread ? 1 : m_NextLine).IsError())
    {
        m_Reread = true;
        return;
    }
    const std::string bytes = file.ReadBytes();
    // A line with broken bytes keeps its place, marked; the others read as sent.
    Kel::String chunk;
    DecodeUTF8ToStringReplacing(bytes.data(), bytes.size(), chunk);
    if (reread)
        StartOver();
    m_Reread = false;
    m_LogText += chunk;
    m_NextLine += CountLogLinesReceived(chunk);
    SplitLogChunk(chunk, m_Lines);
    if (m_Table.Get())
        for (int rowId : ParseLogLines(m_Lines, m_ServerStart, m_Items, m_NextRowId))
            m_Table.Get()->InsertRow(m_Table.Get()->GetRowCount(), rowId, false);
    UpdateButtons();
}

void QVLogPropertySheetPage::InsertMark()
{
    if (QuorvisManagerClient* client = GetClient())
    {
        client->LogMark();
        m_OneShotTimer.Get()->Start(kInsertRefreshDelayMs);
    }
}

void QVLogPropertySheetPage::InsertStatus()
{
    if (QuorvisManagerClient* client = GetClient())
    {
        client->LogStatus();
        m_OneShotTimer.Get()->Start(kInsertRefreshDelayMs);
    }
}

void QVLogPropertySheetPage::InsertComment()
{
    if (!GetClient())
        return;
    InsertLogCommentDialog dialog(DialogParent(), RememberedComment());
    if (!dialog.DoModal())
        return;
    RememberedComment() = dialog.GetComment();
    // The dialog may have taken long: the client is asked for again.
    if (QuorvisManagerClient* client = GetClient())
    {
        client->LogComment(ToUTF8(dialog.GetComment()));
        m_OneShotTimer.Get()->Start(kInsertRefreshDelayMs);
    }
}

void QVLogPropertySheetPage::Clear()
{
    if (QuorvisManagerClient* client = GetClient())
        client->ClearLog();
    // The rows go too when nothing was sent: the next refresh reads from line 1 again,
    // and rows kept would show those lines twice.
    StartOver();
    UpdateButtons();
}

void QVLogPropertySheetPage::StartOver()
{
    m_Items.Clear();
    if (m_Table.Get())
        m_Table.Get()->RemoveAllRows();
    m_NextRowId = 0;
    m_LogText = Kel::String();
    m_NextLine = 1;
}

void QVLogPropertySheetPage::SaveAs()
{
    DiskFile& remembered = RememberedSaveFile();
    SaveFileDialog dialog(DialogParent(), Kel::String(ResId(ControlPanelString::IDS_SAVE_LOG_AS)), remembered,
                          remembered.GetParentFolder(), Kel::String(kTextFilesType), Kel::String(kTextExtension), 0);
    if (!dialog.DoModal())
        return;
    const DiskFile confirmed = dialog.GetFile();
    DiskFile target = confirmed;
    target.SetExtension(Kel::String(kTextExtension), false, false);
    remembered = target;
    // The dialog asked about the name it was given; the saved log must not replace
    // another file unasked.
    if (target.IsDifferent(confirmed) && target.Exists() &&
        !DialogParent()->AskYesNo(WithName(kReplaceQuestion, target)))
        return;
    if (!target.WriteUTF8(m_LogText))
        DialogParent()->ShowMessage(WithName(kSaveFailed, target));
}

void QVLogPropertySheetPage::FollowServerUptime()
{
    if (!m_Application || !m_Application->GetManager())
        return;
    QuorvisManager* manager = m_Application->GetManager();
    QVServerStatus status;
    manager->GetStatus(status);
    if (!status.m_Valid || status.m_State == SERVER_STOPPED)
        return;
    const QVServerAddress& address = manager->GetAddress();
    const std::string server = address.GetHost() + ":" + std::to_string(address.GetPort());
    // Another server, or a lower uptime (restarted or reloaded): a new log with new
    // line numbers.
    if ((!m_LastServer.empty() && server != m_LastServer) || (m_LastUptime >= 0 && status.m_Uptime < m_LastUptime))
    {
        StartOver();
        m_Reread = false;
        UpdateButtons();
    }
    m_LastServer = server;
    m_LastUptime = status.m_Uptime;
    const TimeValue now = TimeFormatter::GetCurrentTime();
    if (status.m_Uptime < now)
        m_ServerStart = now - status.m_Uptime;
}

void QVLogPropertySheetPage::UpdateButtons()
{
    if (!m_Initialised)
        return;
    for (int id : kServerControls)
        EnableControl(ControlId(id), m_Running);
    EnableControl(ControlId(IDC_SAVE_LOG_AS_BUTTON), m_Running && !m_LogText.IsEmpty());
}

QuorvisManagerClient* QVLogPropertySheetPage::GetClient() const
{
    return m_Application && m_Application->GetManager() ? m_Application->GetManager()->GetClient() : nullptr;
}

GuiWindow* QVLogPropertySheetPage::DialogParent()
{
    GuiWindow* sheet = GetSheetWindow();
    return sheet ? sheet : this;
}
