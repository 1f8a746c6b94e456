/*
 * Builds the tabbed sheet, hands status snapshots to the window and fans server news out to the
 * pages. The constructor creates the timer and then the pages, and each page that can listen joins
 * the listener list as it is added. Fresh status arrives by timer tick, by posted message or
 * through OnStatusRead, and all three go through UpdateFromStatus, which refills one shared
 * snapshot. State edges and a change of managed server take another path, straight to the
 * listeners in the order they were added.
 */
#include "Projects/ControlPanel/QVControlPanelWindow.h"

#include "Gui/Windows/Composite/TabsPropertySheetWindow.h"
#include "Gui/Windows/GuiTimer.h"
#include "Gui/Windows/PropertySheetPageList.h"
#include "Gui/Windows/QtWidgetUtilities.h"
#include "Gui/Windows/WindowStyle.h"
#include "Projects/ControlPanel/ControlPanelModules.h"
#include "Projects/ControlPanel/ControlPanelResources.h"
#include "Projects/ControlPanel/QVAccessControlPropertySheetPage.h"
#include "Projects/ControlPanel/QVClientsPropertySheetPage.h"
#include "Projects/ControlPanel/QVControlPanelApp.h"
#include "Projects/ControlPanel/QVLogPropertySheetPage.h"
#include "Projects/ControlPanel/QVServerOptionsPropertySheetPage.h"
#include "Projects/ControlPanel/QVStatusPropertySheetPage.h"
#include "Projects/ControlPanel/QuorvisMonitorThread.h"

#include <QCoreApplication>
#include <QVBoxLayout>
#include <QWidget>
#include <algorithm>

namespace {

// A captioned top-level widget, not a main window: the panel has no menu bar.
const unsigned kWindowStyle = WINDOW_CAPTION;

} // namespace

// The window opens at 700 by 450, and BuildPages then replaces that size with one taken from the
// largest page.
QVControlPanelWindow::QVControlPanelWindow(QVControlPanelApp* application) :
    GuiOverlappedWindow(QVControlPanelApp::GetPanelTitle(), static_cast<GuiWindow*>(nullptr), kLeft, kTop, kWidth,
                        kHeight, kWindowStyle),
    m_Application(application),
    m_StatusPage(nullptr),
    m_Timer(GuiTimer::Create(kRedrawPeriodMs))
{
    m_Timer->AddCallback(this);
    BuildPages();
}

QVControlPanelWindow::~QVControlPanelWindow()
{
    // A virtual call in a destructor runs this class's own version, so the application hears of
    // the closing while the sheet and pages still exist.
    OnClosing();
    if (m_Timer)
    {
        // The members, pages included, are destroyed only after this body, so no tick can find
        // them gone.
        m_Timer->RemoveCallback(this);
        GuiTimer::Destroy(m_Timer);
        m_Timer = nullptr;
    }
}

void QVControlPanelWindow::BuildPages()
{
    QWidget* widget = GetQWidget(this);
    QVBoxLayout* layout = nullptr;
    if (widget)
    {
        // Qt gives the layout to the widget, so nothing here deletes it. Zero margins let the
        // sheet fill the window.
        layout = new QVBoxLayout(widget);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    const int kFirstPage = 0;
    m_Pages.Reset(new PropertySheetPageList());
    m_Sheet.Reset(
        new TabsPropertySheetWindow(this, ControlPanelForm::IDD_QV_MAINWINDOW, kSheetTitle, m_Pages.Get(), kFirstPage));
    TabsPropertySheetWindow* sheet = m_Sheet.Get();
    sheet->ShowModeless();
    // The application learns of the window before any page exists, so m_StatusPage is still null
    // during this call.
    if (m_Application)
        m_Application->OnMainWindowCreated(this);
    sheet->OnInitDialog();
    QWidget* sheetWidget = GetQWidget(sheet);
    // indexOf answers -1 for a widget the layout does not hold, so the sheet is never added twice.
    if (layout && sheetWidget && layout->indexOf(sheetWidget) < 0)
        layout->addWidget(sheetWidget);

    m_StatusPage =
        new QVStatusPropertySheetPage(m_Application, ControlPanelForm::IDD_STATUS_PAGE, sheet, L"Status", this);
    // The order here is both the tab order and the order in which listening pages are notified.
    PropertySheetPageForModelessWindow* const pages[] = {
        m_StatusPage,
        new QVServerOptionsPropertySheetPage(m_Application, ControlPanelForm::IDD_SERVER_OPTIONS_PAGE, sheet,
                                             L"Server Options"),
        new QVAccessControlPropertySheetPage(m_Application, ControlPanelForm::IDD_ACCESS_CONTROL_PAGE, sheet,
                                             L"Access Control"),
        new QVClientsPropertySheetPage(m_Application, ControlPanelForm::IDD_CLIENTS_PAGE, sheet, L"Clients"),
        new QVLogPropertySheetPage(m_Application, ControlPanelForm::IDD_LOGS_PAGE, sheet, L"Log"),
    };
    // The clients table and the log's window share one bound.
    for (PropertySheetPageForModelessWindow* page : pages)
    {
        // The cast finds the page by its type, so reordering the array does not break this.
        if (auto* clients = dynamic_cast<QVClientsPropertySheetPage*>(page))
            clients->SetMemoryBudget(&m_MemoryBudget);
        if (auto* log = dynamic_cast<QVLogPropertySheetPage*>(page))
            log->SetMemoryBudget(&m_MemoryBudget);
    }
    // A separate loop, so both pages have their memory bound before the first page is added.
    for (PropertySheetPageForModelessWindow* page : pages)
    {
        sheet->AddPage(page);
        // A page that does not implement the callback casts to null, which AddServerStateListener
        // ignores.
        AddServerStateListener(dynamic_cast<QVServerStateChangedCallback*>(page));
    }
    sheet->Show();
    // The status page is current before the window shows, and keeps itself current; a
    // window without an application shows no status.
    if (m_Application)
    {
        m_StatusPage->UpdateAll();
        m_StatusPage->StartTimer();
    }

    // The form's minimum size stands for the system it was drawn on: here the pages may
    // need more, and the window never gets smaller than they do, so nothing on them (a
    // two-line state, a button) is cut.
    if (sheetWidget && sheetWidget->layout())
        sheetWidget->setMinimumSize(sheetWidget->minimumSize().expandedTo(sheetWidget->layout()->minimumSize()));

    int width = 0;
    int height = 0;
    sheet->GetMaxPageSize(width, height);
    GetPositioner()->SetSize(width, height);
}

void QVControlPanelWindow::UpdateFromStatus(bool immediate)
{
    // Without an application or a manager the previous snapshot stays, but the window is still
    // redrawn.
    if (QuorvisManager* manager = m_Application ? m_Application->GetManager() : nullptr)
        manager->GetStatusAndFlags(m_StatusAndFlags);
    Invalidate(immediate);
}

void QVControlPanelWindow::OnStatusRead()
{
    UpdateFromStatus(false);
    // The null check covers a status read that comes in before BuildPages has created the page.
    if (m_StatusPage && !m_StatusPage->IsBusy())
        m_StatusPage->UpdateAll();
}

void QVControlPanelWindow::AddServerStateListener(QVServerStateChangedCallback* listener)
{
    if (!listener)
        return;
    m_StateListeners.push_back(listener);
    // While the state is unknown the listener is only stored, and first hears of it at the next
    // OnServerStateChanged.
    if (IsKnown())
        listener->OnServerStateChanged(IsRunning());
}

void QVControlPanelWindow::RemoveServerStateListener(QVServerStateChangedCallback* listener)
{
    // Drops every entry for this listener; one that was never added leaves the list unchanged.
    m_StateListeners.erase(std::remove(m_StateListeners.begin(), m_StateListeners.end(), listener),
                           m_StateListeners.end());
}

void QVControlPanelWindow::NotifyManagedServerChanged()
{
    // A copy: a listener may remove itself.
    const std::vector<QVServerStateChangedCallback*> listeners = m_StateListeners;
    // A listener added during this loop is not in the copy, so it is first told at the next
    // change.
    for (QVServerStateChangedCallback* listener : listeners)
        listener->OnManagedServerChanged();
}

int QVControlPanelWindow::OnPostedMessage(int messageId, uint64_t, uint64_t)
{
    if (messageId == QuorvisMonitorThread::kStatusRefreshedMessage)
        UpdateFromStatus(false);
    return 0;
}

bool QVControlPanelWindow::OnMenuCommand(GuiMenu*, int commandId)
{
    if (commandId != ControlPanelMenu::ID_FILE_EXIT)
        return false;
    // Closing comes first because quit only asks the event loop to end.
    OnClose();
    QCoreApplication::quit();
    return true;
}

void QVControlPanelWindow::OnTimer(GuiTimer*)
{
    UpdateFromStatus(true);
}

void QVControlPanelWindow::OnClosing()
{
    if (m_Application)
        m_Application->OnMainWindowClosing(this);
}

void QVControlPanelWindow::OnServerStateChanged(bool running)
{
    // A copy: a listener may remove itself.
    const std::vector<QVServerStateChangedCallback*> listeners = m_StateListeners;
    for (QVServerStateChangedCallback* listener : listeners)
        listener->OnServerStateChanged(running);
}
