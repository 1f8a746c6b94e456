#include "Projects/ControlPanel/QVControlPanelApp.h"

#include "Gui/GuiServices/GuiApplicationInfo.h"
#include "Gui/Windows/QtWidgetUtilities.h"
#include "Projects/ControlPanel/ControlPanelModules.h"
#include "Projects/ControlPanel/QVControlPanelWindow.h"
#include "Projects/ControlPanel/QVFailureReport.h"
#include "Projects/ControlPanel/QVRequestRunner.h"
#include "Projects/ControlPanel/QVServerAddressSetting.h"
#include "Projects/ControlPanel/QVServerConnection.h"
#include "Projects/ControlPanel/QuorvisMonitorThread.h"
#include "Protocol/QuorvisManager.h"
#include "Utils/StringUtils.h"

#include <QApplication>
#include <QIcon>
#include <QWidget>

namespace {

// The formatted names are at most this many characters.
const int kMaxNameLength = 50;
const wchar_t kCompany[] = L"Vorn";
const wchar_t kPreferencesKey[] = L"Preferences";
// The reverse-domain prefix of the maker, as the server's.
const wchar_t kMakerPrefix[] = L"com.vorn.";
// The command line Qt gets: the program's name alone.
const int kArgumentCount = 1;
// How long a connection's first status read waits. It runs beside the GUI thread, so
// a slow server only delays what the pages show; a server that answers at all does
// well within this, one paused for a moment too.
const int kFirstReadSeconds = 5;
// The "ControlPanel" module's icon: the desktop shows it for the panel's windows.
const char kIconResource[] = ":/bitmaps/AppIcon";

QVControlPanelApp* s_Current = nullptr;

Kel::String FormatName(const wchar_t* format)
{
    Kel::String name;
    StringUtils::FormatMessage(name, kMaxNameLength, format, QVControlPanelApp::kMajorVersion);
    return name;
}

// Installs the panel's modules first: the base constructor then finds "GuiWindowing"
// installed, and the order stays "Auth", "GuiWindowing", "ControlPanel".
GuiApplicationInfo MakeInfo()
{
    InstallControlPanelModules();
    const Kel::String product = QVControlPanelApp::GetPanelTitle();
    return GuiApplicationInfo(kCompany, FormatName(L"Kel %d QV Control Panel"), product, product, kPreferencesKey,
                              Kel::String(kMakerPrefix) + FormatName(L"Quorvis%dControlPanel"), Kel::String());
}

} // namespace

QVControlPanelApp::QVControlPanelApp() :
    GuiWindowedApplication(MakeInfo(), kArgumentCount, nullptr),
    m_ServerAddress(QVServerAddressSetting::kDefaultServer),
    m_Monitor(nullptr)
{
    s_Current = this;
    ErrorTranslator::SetTranslator(&m_Translator);
}

QVControlPanelApp::~QVControlPanelApp()
{
    Disconnect();
    s_Current = nullptr;
    QuorvisMonitorThread::SetStatusReceiver(nullptr, nullptr);
    SetMainWindow(nullptr);
    m_MainWindow.Reset(nullptr);
    // The translator is a member: it must not stay installed once it is gone.
    if (ErrorTranslator::GetInstalledTranslator() == &m_Translator)
        ErrorTranslator::SetTranslator(nullptr);
}

QVControlPanelApp* QVControlPanelApp::GetCurrent()
{
    return s_Current;
}

Kel::String QVControlPanelApp::GetPanelTitle()
{
    return FormatName(L"Marovant %d Quorvis Control Panel");
}

bool QVControlPanelApp::OnInit()
{
    QApplication::setWindowIcon(QIcon(QString::fromLatin1(kIconResource)));
    CreateSettings();
    m_ServerAddress = QVServerAddressSetting::Read(GetSettings());
    // The first read's failure is told once the window stands: its answer is posted.
    Connect(true);
    m_MainWindow.Reset(new QVControlPanelWindow(this));
    SetMainWindow(m_MainWindow.Get());
    // Only a finished window hears from the monitor.
    QuorvisMonitorThread::SetStatusReceiver(GetMessagePoster(), m_MainWindow.Get());
    m_MainWindow.Get()->UpdateFromStatus(false);
    m_MainWindow.Get()->Show();
    return true;
}

void QVControlPanelApp::OnExit(int)
{
    QVServerAddressSetting::Write(GetSettings(), m_ServerAddress);
}

void QVControlPanelApp::HandleCommandLine(const Kel::StringList&)
{
    QWidget* window = GetQWidget(m_MainWindow.Get());
    if (!window)
        return;
    window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    // The main window, not a test client's over it, is the one the user asked for.
    window->activateWindow();
}

void QVControlPanelApp::ConnectToServer()
{
    Connect(false);
}

void QVControlPanelApp::Connect(bool reportFirstRead)
{
    StopReading();
    m_Manager.Reset(new QuorvisManager());
    // Nothing is looked up here: the monitor and the first read connect beside the GUI
    // thread, where a name server that never answers holds up nobody.
    m_Manager.Get()->Manage(QVServerAddressSetting::Parse(m_ServerAddress));
    m_Monitor = new QuorvisMonitorThread(m_Manager.Get());
    m_Monitor->Start(QuorvisMonitorThread::kThreadName);
    StartFirstRead(reportFirstRead);
    if (m_MainWindow.Get())
        m_MainWindow.Get()->NotifyManagedServerChanged();
}

bool QVControlPanelApp::IsReadingFirstStatus() const
{
    return m_FirstRead && m_FirstRead->IsBusy();
}

void QVControlPanelApp::ReadStatusAgain()
{
    if (m_Manager.Get() && !IsReadingFirstStatus())
        StartFirstRead(false);
}

void QVControlPanelApp::StopReading()
{
    // Ends the waits of a running read and tick at once, so neither stop below waits.
    if (m_Manager.Get())
        m_Manager.Get()->Abort();
    if (m_FirstRead)
        m_FirstRead->Cancel();
    QuorvisMonitorThread::StopAndDelete(m_Monitor);
    m_Monitor = nullptr;
}

void QVControlPanelApp::StartFirstRead(bool report)
{
    if (!m_FirstRead)
        m_FirstRead.reset(new QVRequestRunner());
    QuorvisManager* manager = m_Manager.Get();
    const QVServerAddress address = manager->GetAddress();
    auto probe = std::make_shared<QVServerProbe>();
    m_FirstRead->Run(
        address,
        [manager, address, probe](QuorvisManagerClient& client) {
            // The runner's client looks the host up: a switch or the end aborts it.
            *probe = ProbeServer(
                address, kFirstReadSeconds,
                [manager](QVServerStatus& status, int seconds) {
                    const Error read = manager->Refresh(seconds);
                    // The probe goes by the header; the records stay in the manager's
                    // snapshot alone.
                    manager->GetStatusHeader(status);
                    return read;
                },
                &client);
        },
        [this, probe, report] {
            if (m_MainWindow.Get())
                m_MainWindow.Get()->OnStatusRead();
            const Kel::String failure = report ? DescribeProbeFailure(*probe) : Kel::String();
            if (!failure.IsEmpty())
                ShowFailure(m_MainWindow.Get(), failure);
        });
}

void QVControlPanelApp::Disconnect()
{
    StopReading();
    if (m_Manager.Get())
    {
        m_Manager.Get()->Disconnect();
        m_Manager.Reset(nullptr);
    }
}
