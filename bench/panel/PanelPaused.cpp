// The real control panel against a server that stops answering (SIGSTOP), watched from
// its own GUI thread: a 10 ms timer there notes the longest gap of the event loop, the
// longest time the window could not paint or take input. Each of the user's actions is
// done as the user does it (the button clicked, the dialog filled in and OK clicked,
// the question answered yes) right after the server was paused, and watched until its
// answer would have come; the server goes on between the actions, and the panel reads
// it again, so every action starts from a panel that knows its server.
#include "PanelBench.h"
#include "Report.h"
#include "ThreadClock.h"

#include "Gui/Windows/Composite/TabsPropertySheetWindow.h"
#include "Gui/Windows/PropertySheetPageList.h"
#include "Gui/Windows/QtWidgetUtilities.h"
#include "Projects/ControlPanel/ChangePasswordDialog.h"
#include "Projects/ControlPanel/NewPortDialog.h"
#include "Projects/ControlPanel/QVAccessControlPropertySheetPage.h"
#include "Projects/ControlPanel/QVClientsPropertySheetPage.h"
#include "Projects/ControlPanel/QVControlPanelWindow.h"
#include "Projects/ControlPanel/QVLogPropertySheetPage.h"
#include "Projects/ControlPanel/QVServerOptionsPropertySheetPage.h"
#include "Projects/ControlPanel/QVStatusPropertySheetPage.h"
#include "Projects/ControlPanel/SendMessageDialog.h"
#include "Projects/ControlPanel/Tests/PanelTestSupport.h"
#include "Protocol/QVServerStatus.h"
#include "Protocol/QuorvisManager.h"
#include "TestSupport/RawUdpPeer.h"
#include "Utils/Network/KNIPAddr.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QTextEdit>
#include <QTimer>
#include <QVariant>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <functional>
#include <map>
#include <mutex>
#include <netdb.h>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace PanelBench {

namespace {

using Clock = std::chrono::steady_clock;

// The watch's tick: a gap longer than this is the window frozen.
const int kTickMs = 10;
// A paused server makes a request wait out its reply time (5 s); an action is watched
// this long after it was done, so a stall or a late alert of its falls in its watch.
const double kActionWatchSeconds = 7;
// The panel reads the server again before each action, and its pages with it: at least
// this long, and until the Clients table holds every client the server listed and the
// log is read (at most the second).
const double kSettleSeconds = 1.5;
const double kMostSettleSeconds = 60;
// The start with the server paused is watched this long after the window shows: the
// first read's wait and its alert fall in it.
const double kStartWatchSeconds = 7;
// A dialog that stays open after this many OKs is closed.
const int kMostAnswers = 3;
const char kStallTarget[] = "under 100";
const char kShownTarget[] = "within 2";
const char kBenchText[] = "From the benchmark";
const char kBenchOldPassword[] = "Bench-6-pass";
const char kBenchPassword[] = "Bench-7-pass";
// The class of the framework's alerts.
const char kAlertClass[] = "MacAlertQWidget";
const char kAlertLabelClass[] = "QNSAlertLabel";

double MillisecondsBetween(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}
// SIGSTOP and SIGCONT of the server; it goes on when this goes.
class PausedServer
{
public:
    explicit PausedServer(pid_t pid) : m_Pid(pid) {}
    ~PausedServer() { Resume(); }
    PausedServer(const PausedServer&) = delete;
    PausedServer& operator=(const PausedServer&) = delete;

    void Pause()
    {
        if (::kill(m_Pid, SIGSTOP) != 0)
            throw std::runtime_error("the server could not be paused");
        m_Paused = true;
    }
    void Resume()
    {
        if (m_Paused)
            ::kill(m_Pid, SIGCONT);
        m_Paused = false;
    }

private:
    pid_t m_Pid;
    bool m_Paused = false;
};

QWidget* ById(QWidget* parent, int id)
{
    if (!parent)
        return nullptr;
    for (QWidget* child : parent->findChildren<QWidget*>())
        if (child->property("KelId").toInt() == id)
            return child;
    return nullptr;
}

// Types the text into the field as keys, over what it held: the page hears it as the
// user's typing.
void TypeInto(QLineEdit* edit, const QString& text)
{
    if (!edit)
        return;
    edit->selectAll();
    for (const QChar c : text)
    {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(edit, &press);
        QCoreApplication::sendEvent(edit, &release);
    }
}

// What a dialog of an action gets typed into it before OK.
using Fill = std::function<void(QWidget* dialog)>;

// Every empty text field gets the text.
Fill FillEmpty(const std::string& text)
{
    return [text](QWidget* dialog) {
        const QString value = QString::fromStdString(text);
        for (QLineEdit* edit : dialog->findChildren<QLineEdit*>())
            if (edit->isEnabled() && edit->isVisible() && edit->text().isEmpty())
                TypeInto(edit, value);
        for (QPlainTextEdit* edit : dialog->findChildren<QPlainTextEdit*>())
            if (edit->isEnabled() && edit->toPlainText().isEmpty())
                edit->setPlainText(value);
        for (QTextEdit* edit : dialog->findChildren<QTextEdit*>())
            if (edit->isEnabled() && edit->toPlainText().isEmpty())
                edit->setPlainText(value);
    };
}

// The fields of the dialog, by control id, typed over.
Fill TypeFields(const std::vector<std::pair<int, std::string>>& fields)
{
    return [fields](QWidget* dialog) {
        for (const auto& field : fields)
            TypeInto(qobject_cast<QLineEdit*>(ById(dialog, field.first)), QString::fromStdString(field.second));
    };
}

// The event loop watched: the longest gap between ticks, and each modal window answered
// as the user would (a question yes, an alert OK, a dialog filled in and OK). Every
// click is an event of its own, never inside the tick (Qt does not run a timer again
// while its own handler runs): a modal the click opens is answered by the next ticks.
class Watch
{
public:
    Watch()
    {
        m_Tick.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_Tick, &QTimer::timeout, [this] { OnTick(); });
    }

    // Runs the event loop for the seconds (at least until the until-check holds, when
    // given); the longest gap within, in ms.
    double Run(double seconds, const std::function<bool()>& until = {})
    {
        m_Longest = 0;
        m_LongestBusy = 0;
        m_Start = Clock::now();
        m_Last = m_Start;
        m_LastBusy = Bench::ThreadSeconds();
        m_Seconds = seconds;
        m_Until = until;
        m_Tick.start(kTickMs);
        m_Loop.exec();
        m_Tick.stop();
        return m_Longest;
    }
    // The longest gap of the last Run with the GUI thread's processor time within it.
    std::string LongestText() const
    {
        return Bench::Fixed(m_Longest, 0) + " (GUI thread busy " + Bench::Fixed(m_LongestBusy, 0) + ")";
    }

    void SetFill(Fill fill)
    {
        m_Fill = std::move(fill);
        m_Answers.clear();
    }
    // The texts of the alerts since the last call.
    std::string TakeAlerts()
    {
        std::string alerts;
        std::swap(alerts, m_Alerts);
        return alerts;
    }

private:
    void OnTick()
    {
        const Clock::time_point now = Clock::now();
        const double busy = Bench::ThreadSeconds();
        if (MillisecondsBetween(m_Last, now) > m_Longest)
        {
            m_Longest = MillisecondsBetween(m_Last, now);
            m_LongestBusy = (busy - m_LastBusy) * 1000;
        }
        m_Last = now;
        m_LastBusy = busy;
        if (QWidget* modal = QApplication::activeModalWidget())
            Answer(modal);
        const bool done = MillisecondsBetween(m_Start, now) >= m_Seconds * 1000 && (!m_Until || m_Until());
        if (done && !QApplication::activeModalWidget())
            m_Loop.quit();
    }

    void Answer(QWidget* modal)
    {
        // Its click is under way.
        if (m_Pending.count(modal))
            return;
        int& answers = m_Answers[modal];
        // The framework's alerts: a question is answered yes, a notice OK.
        if (modal->inherits(kAlertClass))
        {
            // Its message is its last label (the heading comes first).
            QString message;
            for (QWidget* label : modal->findChildren<QWidget*>())
                if (label->inherits(kAlertLabelClass))
                    message = label->property("text").toString();
            if (answers == 0 && !message.isEmpty())
                m_Alerts +=
                    (m_Alerts.empty() ? "" : " / ") + message.replace('\n', QStringLiteral(" - ")).toStdString();
        }
        else if (m_Fill)
        {
            m_Fill(modal);
        }
        QAbstractButton* button = FindButton(modal, "Yes");
        if (!button)
            button = FindButton(modal, "OK");
        // A dialog that keeps refusing its OK is closed.
        if (++answers > kMostAnswers)
            button = nullptr;
        m_Pending.insert(modal);
        QPointer<QWidget> window(modal);
        QPointer<QAbstractButton> target(button);
        QTimer::singleShot(0, &m_Tick, [this, modal, window, target] {
            m_Pending.erase(modal);
            if (target)
                target->click();
            else if (window)
                window->close();
        });
    }

    static QAbstractButton* FindButton(QWidget* modal, const char* text)
    {
        for (QAbstractButton* button : modal->findChildren<QAbstractButton*>())
            if (button->isEnabled() && button->isVisible() && button->text().remove('&') == QString::fromLatin1(text))
                return button;
        return nullptr;
    }

    QTimer m_Tick;
    QEventLoop m_Loop;
    Clock::time_point m_Start;
    Clock::time_point m_Last;
    double m_Seconds = 0;
    double m_Longest = 0;
    // The GUI thread's processor time within the longest gap; the rest of it the
    // thread waited for a core.
    double m_LongestBusy = 0;
    double m_LastBusy = 0;
    std::function<bool()> m_Until;
    Fill m_Fill;
    std::map<QWidget*, int> m_Answers;
    std::set<QWidget*> m_Pending;
    std::string m_Alerts;
};

struct Action
{
    const char* name;
    int tab;
    // Before the server is paused: what makes the action possible (a row selected, a
    // pattern added). Empty when there is nothing.
    std::function<void(QWidget* page)> prepare;
    // The action, on the tab's page (or the window's tabs); false when its control is
    // greyed, so that it could not be done.
    std::function<bool(QWidget* page, QTabWidget* tabs)> run;
    Fill fill;
};

bool ClickControl(QWidget* page, int id)
{
    auto* button = qobject_cast<QAbstractButton*>(ById(page, id));
    if (!button || !button->isEnabled() || !button->isVisible())
        return false;
    button->click();
    return true;
}

void SelectFirstRow(QWidget* page)
{
    if (auto* view = page->findChild<QTableView*>())
        view->selectRow(0);
}

std::vector<Action> Actions(uint16_t newPort)
{
    using Options = QVServerOptionsPropertySheetPage;
    using Access = QVAccessControlPropertySheetPage;
    using Clients = QVClientsPropertySheetPage;
    using Log = QVLogPropertySheetPage;
    using Status = QVStatusPropertySheetPage;
    auto click = [](int id) { return [id](QWidget* page, QTabWidget*) { return ClickControl(page, id); }; };
    // Those whose request the server takes when it goes on and that change what the
    // actions after it meet (stop, a new port) come last.
    return {
        {"switching to Server Options",
         kClientsTab,
         {},
         [](QWidget*, QTabWidget* tabs) {
             tabs->setCurrentIndex(kOptionsTab);
             return true;
         },
         {}},
        {"Refresh (Clients)", kClientsTab, {}, click(Clients::IDC_REFRESH_CLIENTS_BUTTON), {}},
        {"Refresh (Access Control)", kAccessTab, {}, click(Access::IDC_REFRESH_ACCESS_BUTTON), {}},
        {"Refresh (Log)", kLogTab, {}, click(Log::IDC_REFRESH_LOG_BUTTON), {}},
        {"slider move (verbosity)",
         kOptionsTab,
         {},
         [](QWidget* page, QTabWidget*) {
             auto* slider = qobject_cast<QSlider*>(ById(page, Options::IDC_VERBOSITY_SLIDER));
             if (!slider || !slider->isEnabled())
                 return false;
             slider->triggerAction(slider->value() < slider->maximum() ? QAbstractSlider::SliderSingleStepAdd
                                                                       : QAbstractSlider::SliderSingleStepSub);
             return true;
         },
         {}},
        {"Mark", kLogTab, {}, click(Log::IDC_MARK_BUTTON), {}},
        {"switching to Access Control",
         kStatusTab,
         {},
         [](QWidget*, QTabWidget* tabs) {
             tabs->setCurrentIndex(kAccessTab);
             return true;
         },
         {}},
        {"Apply (Access Control)",
         kAccessTab,
         [](QWidget* page) {
             const char* octets[] = {"10", "1", "2", "3"};
             const int fields[] = {Access::IDC_IP1_EDIT, Access::IDC_IP2_EDIT, Access::IDC_IP3_EDIT,
                                   Access::IDC_IP4_EDIT};
             for (int i = 0; i < 4; ++i)
                 TypeInto(qobject_cast<QLineEdit*>(ById(page, fields[i])), QString::fromLatin1(octets[i]));
             ClickControl(page, Access::IDC_ALLOW_CLIENT_BUTTON);
         },
         click(Access::IDC_APPLY_ACCESS_CONTROL_BUTTON),
         {}},
        {"Send Message", kClientsTab, SelectFirstRow, click(Clients::IDC_SEND_MESSAGE_BUTTON), FillEmpty(kBenchText)},
        {"Close Selected", kClientsTab, SelectFirstRow, click(Clients::IDC_CLOSE_CLIENTS_BUTTON), {}},
        {"Clear (Log)", kLogTab, {}, click(Log::IDC_CLEAR_LOG_BUTTON), {}},
        {"the password change",
         kStatusTab,
         {},
         click(Status::IDC_SET_DEFAULT_PASSWORD_BUTTON),
         TypeFields({{ChangePasswordDialog::IDC_CURRENT_PASSWORD_EDIT, kBenchOldPassword},
                     {ChangePasswordDialog::IDC_NEW_PASSWORD_EDIT, kBenchPassword},
                     {ChangePasswordDialog::IDC_CONFIRM_PASSWORD_EDIT, kBenchPassword}})},
        {"Start/Stop",
         kStatusTab,
         {},
         [](QWidget* page, QTabWidget*) {
             return ClickControl(page, Status::IDC_STOP_SERVER_BUTTON) ||
                    ClickControl(page, Status::IDC_START_SERVER_BUTTON);
         },
         {}},
        {"Change Port",
         kOptionsTab,
         {},
         click(Options::IDC_CHANGE_PORT_BUTTON),
         TypeFields({{NewPortDialog::IDC_NEW_PORT_EDIT, std::to_string(newPort)}})},
    };
}

QWidget* PageWidget(QTabWidget* tabs, int tab)
{
    return tabs->widget(tab);
}

// Whether the panel shows what the server listed at its last read: the read is in,
// the Clients table holds every record of a complete snapshot (none for a server that
// answered it is stopped) and the log is read. A read that got no answer or came short
// is done again, as its user would press Refresh: a server that was paused first sends
// the polls it owes, and their answers may crowd a request out of its socket.
bool ShowsServer(QVControlPanelApp& panel, QVClientsPropertySheetPage& clients, QVLogPropertySheetPage& log)
{
    QuorvisManager* manager = panel.GetManager();
    if (!manager || panel.IsReadingFirstStatus() || clients.IsFilling() || log.IsLoading())
        return false;
    const QVStatusSnapshot snapshot = manager->GetSnapshot();
    if (snapshot->m_Valid && snapshot->m_Clients.size() == static_cast<size_t>(snapshot->m_ClientCount))
    {
        if (clients.GetModel().GetCount() == snapshot->m_Clients.size())
            return true;
        // The page merged an earlier read: it takes the last one, as its Refresh does.
        clients.Refresh();
        return false;
    }
    if (!snapshot->m_Valid && snapshot->m_Protocol != 0 && snapshot->m_State != SERVER_RUNNING)
        return true;
    panel.ReadStatusAgain();
    return false;
}

} // namespace

void WatchPausedStart(const PausedPlan& plan)
{
    PausedServer server(plan.serverPid);
    PanelTest::StoreServer(PanelTest::LoopbackAddress(plan.port));
    server.Pause();
    const Clock::time_point start = Clock::now();
    double shownMs = -1;
    std::string longest;
    std::string alerts;
    PanelTest::RunPanel(
        [&](QVControlPanelApp&) {
            shownMs = MillisecondsBetween(start, Clock::now());
            Watch watch;
            watch.Run(kStartWatchSeconds);
            longest = watch.LongestText();
            alerts = watch.TakeAlerts();
        },
        false);
    server.Resume();
    Bench::PrintFigure("start with the server paused: window shown after start (s)", Bench::Fixed(shownMs / 1000, 2),
                       kShownTarget);
    Bench::PrintFigure("start with the server paused: longest stall once shown (ms)", longest, kStallTarget);
    if (!alerts.empty())
        Bench::PrintNote("start with the server paused: the panel said: " + alerts);
}

void WatchPausedActions(const PausedPlan& plan)
{
    PausedServer server(plan.serverPid);
    PanelTest::StoreServer(PanelTest::LoopbackAddress(plan.port));
    const uint16_t newPort = PanelTest::DeadPort();
    std::vector<std::string> notes;
    // The start's own read is not waited for: each action reads the server again, and
    // an alert of the start is answered by the watch.
    PanelTest::RunPanel(
        [&](QVControlPanelApp& panel) {
            auto* tabs = GetQWidget(panel.GetMainWindow())->findChild<QTabWidget*>();
            if (!tabs)
                throw std::runtime_error("the panel has no tabs");
            Watch watch;
            auto* clients = dynamic_cast<QVClientsPropertySheetPage*>(
                panel.GetMainWindow()->GetSheet()->GetPages()->GetAt(kClientsTab));
            auto* log =
                dynamic_cast<QVLogPropertySheetPage*>(panel.GetMainWindow()->GetSheet()->GetPages()->GetAt(kLogTab));
            if (!clients || !log)
                throw std::runtime_error("the panel has no Clients or Log page");
            for (const Action& action : Actions(newPort))
            {
                // The server goes on and is read again; the pages with it: every tab is
                // shown and does its refresh, the Clients table fills, the log is read.
                server.Resume();
                panel.ConnectToServer();
                watch.SetFill({});
                for (int tab = 0; tab < tabs->count(); ++tab)
                {
                    tabs->setCurrentIndex(tab);
                    watch.Run(0);
                }
                tabs->setCurrentIndex(action.tab);
                const Clock::time_point settling = Clock::now();
                bool shown = false;
                watch.Run(kSettleSeconds, [&] {
                    shown = ShowsServer(panel, *clients, *log);
                    return shown || MillisecondsBetween(settling, Clock::now()) >= kMostSettleSeconds * 1000;
                });
                if (!shown)
                    notes.push_back(std::string(action.name) +
                                    ": the panel did not show all the server listed within " +
                                    Bench::Fixed(kMostSettleSeconds, 0) + " s before it");
                if (action.prepare)
                    action.prepare(PageWidget(tabs, action.tab));
                watch.Run(kSettleSeconds);
                watch.TakeAlerts();
                const size_t rows = clients->GetModel().GetCount();

                server.Pause();
                watch.SetFill(action.fill);
                bool done = false;
                QTimer::singleShot(0, tabs, [&] { done = action.run(PageWidget(tabs, action.tab), tabs); });
                watch.Run(kActionWatchSeconds);
                // Each row as it is measured: a process that is ended keeps those done.
                Bench::PrintFigure(std::string(action.name) + ": longest stall of the GUI thread, server paused (ms)",
                                   done ? watch.LongestText() + " with " +
                                              Bench::Grouped(static_cast<long long>(rows)) + " clients listed"
                                        : "not done: its control was greyed",
                                   kStallTarget);
                const std::string alerts = watch.TakeAlerts();
                if (!alerts.empty())
                    notes.push_back(std::string(action.name) + ": the panel said: " + alerts);
            }
            server.Resume();
            // The panel's own last reads end before it goes.
            watch.SetFill({});
            watch.Run(0, [&] { return !panel.IsReadingFirstStatus(); });
        },
        false);
    for (const std::string& note : notes)
        Bench::PrintNote(note);
}

namespace {

// How long the silent name server's case and Run Test's are watched: past the first
// read's wait, and past the simulated clients' 4 s wait for the server.
const double kStallWatchSeconds = 7;
const int kRunTestClients = 5;
const char kSilentName[] = "quorvis.invalid";

// The system's look-ups replaced by one that waits until released, as a name server
// that never answers makes them wait, then says it did not answer.
struct SilentNames
{
    static std::mutex s_Mutex;
    static std::condition_variable s_Released;
    static bool s_Open;

    SilentNames()
    {
        KNIPAddr::SetNameLookUp(&Name);
        KNIPAddr::SetAddressLookUp(&Address);
    }
    ~SilentNames()
    {
        {
            std::lock_guard<std::mutex> lock(s_Mutex);
            s_Open = true;
        }
        s_Released.notify_all();
        KNIPAddr::SetNameLookUp(nullptr);
        KNIPAddr::SetAddressLookUp(nullptr);
    }
    static int Wait()
    {
        std::unique_lock<std::mutex> lock(s_Mutex);
        s_Released.wait(lock, [] { return s_Open; });
        return EAI_AGAIN;
    }
    static int Name(const char*, in_addr&) { return Wait(); }
    static int Address(const sockaddr_in&, char*, size_t) { return Wait(); }
};
std::mutex SilentNames::s_Mutex;
std::condition_variable SilentNames::s_Released;
bool SilentNames::s_Open = false;

} // namespace

void WatchSilentNameServer(const PausedPlan& plan)
{
    SilentNames names;
    const std::string named = std::string(kSilentName) + ":" + std::to_string(plan.port);
    PanelTest::StoreServer(named);
    const Clock::time_point start = Clock::now();
    double shownMs = -1;
    double longest = 0;
    PanelTest::RunPanel(
        [&](QVControlPanelApp& panel) {
            shownMs = MillisecondsBetween(start, Clock::now());
            Watch watch;
            // Another server and back while the look-ups wait, as Set Quorvis Address does.
            QTimer::singleShot(kTickMs * 100, [&panel, named, &plan] {
                panel.SetServerAddress(PreferenceText::FromUtf8(PanelTest::LoopbackAddress(plan.port)));
                panel.ConnectToServer();
                panel.SetServerAddress(PreferenceText::FromUtf8(named));
                panel.ConnectToServer();
            });
            longest = watch.Run(kStallWatchSeconds);
        },
        false);
    Bench::PrintFigure("name server that never answers: window shown after start (s)", Bench::Fixed(shownMs / 1000, 2),
                       kShownTarget);
    Bench::PrintFigure("name server that never answers: longest stall of the GUI thread (ms)", Bench::Fixed(longest, 0),
                       kStallTarget);
}

void WatchRunTestPaused(const PausedPlan& plan)
{
    PausedServer server(plan.serverPid);
    PanelTest::StoreServer(PanelTest::LoopbackAddress(plan.port));
    double longest = 0;
    bool done = false;
    PanelTest::RunPanel([&](QVControlPanelApp& panel) {
        auto* tabs = GetQWidget(panel.GetMainWindow())->findChild<QTabWidget*>();
        if (!tabs)
            throw std::runtime_error("the panel has no tabs");
        tabs->setCurrentIndex(kOptionsTab);
        Watch watch;
        watch.Run(kSettleSeconds);
        QWidget* page = PageWidget(tabs, kOptionsTab);
        if (auto* count =
                qobject_cast<QSpinBox*>(ById(page, QVServerOptionsPropertySheetPage::IDC_NUM_CLIENTS_TO_SIMULATE_EDIT)))
            count->setValue(kRunTestClients);
        server.Pause();
        QTimer::singleShot(0, tabs,
                           [&] { done = ClickControl(page, QVServerOptionsPropertySheetPage::IDC_RUN_TEST_BUTTON); });
        longest = watch.Run(kStallWatchSeconds);
        server.Resume();
        ClickControl(page, QVServerOptionsPropertySheetPage::IDC_CLOSE_TEST_WINDOWS_BUTTON);
    });
    Bench::PrintFigure("Run Test Now (5 simulated clients): longest stall of the GUI thread, server paused (ms)",
                       done ? Bench::Fixed(longest, 0) : "not done: its control was greyed", kStallTarget);
}

} // namespace PanelBench
