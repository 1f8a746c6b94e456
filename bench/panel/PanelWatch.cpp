// The real control panel against a running server, as a user starts it and opens a
// tab, watched from its own GUI thread: a 5 ms timer there notes every gap of the event
// loop, which is a moment the window does not answer.
#include "PanelBench.h"
#include "ProcStats.h"
#include "Report.h"

#include "Gui/Windows/Composite/TabsPropertySheetWindow.h"
#include "Gui/Windows/PropertySheetPageList.h"
#include "Gui/Windows/QtWidgetUtilities.h"
#include "Projects/ControlPanel/QVControlPanelWindow.h"
#include "Projects/ControlPanel/QVLogPropertySheetPage.h"
#include "Projects/ControlPanel/Tests/PanelTestSupport.h"
#include "Protocol/QuorvisManager.h"
#include "TestSupport/QuorvisServerRunner.h"
#include "TestSupport/TempEnv.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QEventLoop>
#include <QLabel>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <string>
#include <unistd.h>

namespace PanelBench {

namespace {

using Clock = std::chrono::steady_clock;

// The watch's tick: a gap longer than this is the window frozen.
const int kTickMs = 5;
const double kKilobytesPerMegabyte = 1024;

double SecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The rows the tab's table shows now; 0 without one.
int ShownRows(QVControlPanelWindow& window, int tab)
{
    PropertySheetPage* page = window.GetSheet()->GetPages()->GetAt(tab);
    QWidget* widget = page ? GetQWidget(page) : nullptr;
    auto* view = widget ? widget->findChild<QTableView*>() : nullptr;
    return view && view->model() ? view->model()->rowCount() : 0;
}

// The log page when the tab is the Log tab; null otherwise.
QVLogPropertySheetPage* LogPage(QVControlPanelWindow& window, int tab)
{
    return dynamic_cast<QVLogPropertySheetPage*>(window.GetSheet()->GetPages()->GetAt(tab));
}

// Save As of the log page, as its button writes it, against the server's log file.
bool SavedAsTheServersLog(const QVLogPropertySheetPage& page, const std::string& path)
{
    std::string why;
    if (!page.GetItems().SaveText(path, why))
        throw std::runtime_error("Save As failed: " + why);
    return TestSupport::ReadFile(path) == TestSupport::QuorvisServerRunner::LogText();
}

// An alert would hold the watch: it is noted and closed.
void CloseModal(std::string& seen)
{
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal)
        return;
    for (QLabel* label : modal->findChildren<QLabel*>())
        if (!label->text().isEmpty())
            seen += (seen.empty() ? "" : " / ") + label->text().toStdString();
    modal->close();
}

} // namespace

void WatchPanel(const WatchPlan& plan)
{
    const Clock::time_point start = Clock::now();
    PanelTest::StoreServer(PanelTest::LoopbackAddress(plan.port));
    double shownAfter = -1;
    double completeAfter = -1;
    double longestGapMs = 0;
    int rows = 0;
    size_t records = 0;
    std::string alerts;
    std::string savedExact;
    long peak = 0;
    // The window as it shows, before the first status read is in.
    PanelTest::RunPanel(
        [&](QVControlPanelApp& panel) {
        shownAfter = SecondsSince(start);
        QVControlPanelWindow* window = static_cast<QVControlPanelWindow*>(panel.GetMainWindow());
        QVLogPropertySheetPage* logPage = plan.saveAsPath.empty() ? nullptr : LogPage(*window, plan.tab);
        GetQWidget(window)->findChild<QTabWidget*>()->setCurrentIndex(plan.tab);
        const Clock::time_point shown = Clock::now();
        Clock::time_point last = shown;
        Clock::time_point complete;
        QEventLoop loop;
        QTimer tick;
        tick.setTimerType(Qt::PreciseTimer);
        QObject::connect(&tick, &QTimer::timeout, [&] {
            const Clock::time_point now = Clock::now();
            longestGapMs = std::max(longestGapMs, std::chrono::duration<double, std::milli>(now - last).count());
            last = now;
            CloseModal(alerts);
            rows = ShownRows(*window, plan.tab);
            if (completeAfter < 0 && rows >= plan.expectedRows)
            {
                completeAfter = SecondsSince(start);
                complete = now;
            }
            // Save As compares the whole log: a refresh still running is let end.
            const bool held =
                completeAfter >= 0 && SecondsSince(complete) >= plan.holdSeconds && !(logPage && logPage->IsLoading());
            if (held || (completeAfter < 0 && SecondsSince(shown) >= plan.limitSeconds))
                loop.quit();
        });
        tick.start(kTickMs);
        loop.exec();
        QVServerStatus status;
        panel.GetManager()->GetStatus(status);
        records = status.m_Clients.size();
        // The panel's peak, before the check below reads both files whole.
        peak = Bench::MemoryKilobytes(::getpid(), "VmHWM");
        if (logPage && completeAfter >= 0)
            savedExact = SavedAsTheServersLog(*logPage, plan.saveAsPath) ? "yes" : "no";
        },
        false);

    const std::string& what = plan.what;
    Bench::PrintFigure(what + ": window shown after start (s)", Bench::Fixed(shownAfter, 2), plan.shownTarget);
    const std::string missing = "not within " + Bench::Fixed(plan.limitSeconds, 0) +
                                " s of the window: " + std::to_string(rows) + " of " +
                                std::to_string(plan.expectedRows) + " rows";
    Bench::PrintFigure(what + ": table complete after start (s)",
                       completeAfter >= 0 ? Bench::Fixed(completeAfter, 2) : missing);
    Bench::PrintFigure(what + ": table complete after the window showed (s)",
                       completeAfter >= 0 ? Bench::Fixed(std::max(0.0, completeAfter - shownAfter), 2) : missing,
                       plan.completeTarget);
    if (plan.countRecords)
        Bench::PrintFigure(what + ": status records in the panel's snapshot at the end", std::to_string(records));
    Bench::PrintFigure(what + ": longest freeze of the window (ms)", Bench::Fixed(longestGapMs, 0), plan.freezeTarget);
    Bench::PrintFigure(what + ": peak memory of the panel (MB)", Bench::Fixed(double(peak) / kKilobytesPerMegabyte, 0),
                       plan.memoryTarget);
    if (!plan.saveAsPath.empty())
        Bench::PrintFigure(what + ": Save As equals the server's log byte for byte",
                           savedExact.empty() ? "not saved: the log never showed whole" : savedExact, "yes");
    if (!alerts.empty())
        Bench::PrintNote(what + ": the panel showed (closed by the watch): " + alerts);
}

} // namespace PanelBench
