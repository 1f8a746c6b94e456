// The real control panel against a running server, as a user starts it and opens a
// tab, watched from its own GUI thread: a 5 ms timer there notes every gap of the event
// loop, which is a moment the window does not answer.
#include "PanelBench.h"
#include "ProcStats.h"
#include "Report.h"
#include "ThreadClock.h"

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
#include <iterator>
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

// The log files the server keeps beside the one it writes, newest first: a download of
// its whole log reads them, oldest first, before it (the server keeps three).
const char* const kMovedLogSuffixes[] = {".1", ".2", ".3"};

// The server's log as a download of all of it reads it, from its line on (lines
// numbered from 1; the oldest kept file is taken to begin with line 1).
std::string ServerLogFrom(uint64_t line)
{
    const std::string path = TestSupport::QuorvisServerRunner::LogPath();
    std::string text;
    for (auto suffix = std::rbegin(kMovedLogSuffixes); suffix != std::rend(kMovedLogSuffixes); ++suffix)
        text += TestSupport::ReadFileIfAny(path + *suffix);
    text += TestSupport::QuorvisServerRunner::LogText();
    size_t at = 0;
    for (uint64_t skipped = 1; skipped < line && at != std::string::npos; ++skipped)
    {
        at = text.find('\n', at);
        at = at == std::string::npos ? at : at + 1;
    }
    return at == std::string::npos ? std::string() : text.substr(at);
}

// Save As of the log page, as its button writes it, against the server's log from the
// first line the page keeps.
bool SavedAsTheServersLog(const QVLogPropertySheetPage& page, const std::string& path)
{
    std::string why;
    if (!page.GetItems().SaveText(path, why))
        throw std::runtime_error("Save As failed: " + why);
    return TestSupport::ReadFile(path) == ServerLogFrom(page.GetItems().GetFirstKeptLine());
}

// The log page shows every row it keeps of the log's lines: nothing loads, its table
// holds its rows, and those it keeps and dropped cover the lines.
bool LogShownWhole(const QVLogPropertySheetPage& page, int rows, int lines)
{
    const LogTableItemList& items = page.GetItems();
    return !page.IsLoading() && static_cast<size_t>(rows) == items.GetCount() &&
           items.GetDroppedRows() + items.GetCount() >= static_cast<uint64_t>(lines);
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
    double readAfter = -1;
    double completeAfter = -1;
    double longestGapMs = 0;
    double longestGapUntilCompleteMs = 0;
    // The GUI thread's processor time within the longest gap: the rest of the gap it
    // waited for a core, which on a busy machine is most of it.
    double longestGapBusyMs = 0;
    double longestGapUntilCompleteBusyMs = 0;
    int rows = 0;
    int clientRows = 0;
    size_t records = 0;
    size_t keptRows = 0;
    uint64_t droppedRows = 0;
    std::string alerts;
    std::string savedExact;
    long peak = 0;
    // The window as it shows, before the first status read is in.
    PanelTest::RunPanel(
        [&](QVControlPanelApp& panel) {
            shownAfter = SecondsSince(start);
            QVControlPanelWindow* window = static_cast<QVControlPanelWindow*>(panel.GetMainWindow());
            QVLogPropertySheetPage* logPage = LogPage(*window, plan.tab);
            GetQWidget(window)->findChild<QTabWidget*>()->setCurrentIndex(plan.tab);
            const Clock::time_point shown = Clock::now();
            Clock::time_point last = shown;
            double lastBusy = Bench::ThreadSeconds();
            Clock::time_point complete;
            QEventLoop loop;
            QTimer tick;
            tick.setTimerType(Qt::PreciseTimer);
            QObject::connect(&tick, &QTimer::timeout, [&] {
                const Clock::time_point now = Clock::now();
                const double busy = Bench::ThreadSeconds();
                const double gapMs = std::chrono::duration<double, std::milli>(now - last).count();
                if (gapMs > longestGapMs)
                {
                    longestGapMs = gapMs;
                    longestGapBusyMs = (busy - lastBusy) * 1000;
                }
                if (completeAfter < 0)
                {
                    longestGapUntilCompleteMs = longestGapMs;
                    longestGapUntilCompleteBusyMs = longestGapBusyMs;
                }
                last = now;
                lastBusy = busy;
                CloseModal(alerts);
                if (readAfter < 0 && !panel.IsReadingFirstStatus())
                    readAfter = SecondsSince(start);
                rows = ShownRows(*window, plan.tab);
                clientRows = plan.expectedClientRows > 0 ? ShownRows(*window, kClientsTab) : 0;
                const bool tableComplete =
                    logPage ? LogShownWhole(*logPage, rows, plan.expectedRows) : rows >= plan.expectedRows;
                if (completeAfter < 0 && tableComplete && clientRows >= plan.expectedClientRows)
                {
                    completeAfter = SecondsSince(start);
                    complete = now;
                }
                // Save As compares the whole log: a refresh still running is let end.
                const bool held = completeAfter >= 0 && SecondsSince(complete) >= plan.holdSeconds &&
                                  !(logPage && logPage->IsLoading());
                if (held || (completeAfter < 0 && SecondsSince(shown) >= plan.limitSeconds))
                    loop.quit();
            });
            tick.start(kTickMs);
            loop.exec();
            records = panel.GetManager()->GetSnapshot()->m_Clients.size();
            if (logPage)
            {
                keptRows = logPage->GetItems().GetCount();
                droppedRows = logPage->GetItems().GetDroppedRows();
            }
            // The panel's peak, before the check below reads the files whole.
            peak = Bench::MemoryKilobytes(::getpid(), "VmHWM");
            if (logPage && !plan.saveAsPath.empty() && completeAfter >= 0)
                savedExact = SavedAsTheServersLog(*logPage, plan.saveAsPath) ? "yes" : "no";
        },
        false);

    const std::string& what = plan.what;
    Bench::PrintFigure(what + ": window shown after start (s)", Bench::Fixed(shownAfter, 2), plan.shownTarget);
    std::string missing = "not within " + Bench::Fixed(plan.limitSeconds, 0) +
                          " s of the window: " + std::to_string(rows) + " rows for " +
                          std::to_string(plan.expectedRows);
    if (plan.expectedClientRows > 0)
        missing += ", " + std::to_string(clientRows) + " of " + std::to_string(plan.expectedClientRows) + " clients";
    Bench::PrintFigure(what + ": table complete after start (s)",
                       completeAfter >= 0 ? Bench::Fixed(completeAfter, 2) : missing);
    Bench::PrintFigure(what + ": table complete after the window showed (s)",
                       completeAfter >= 0 ? Bench::Fixed(std::max(0.0, completeAfter - shownAfter), 2) : missing,
                       plan.completeTarget);
    if (readAfter >= 0 && completeAfter >= 0)
        Bench::PrintFigure(what + ": table complete after the first status read was in (s)",
                           Bench::Fixed(std::max(0.0, completeAfter - readAfter), 2), plan.afterReadTarget);
    if (plan.countRecords)
        Bench::PrintFigure(what + ": status records in the panel's snapshot at the end", std::to_string(records));
    if (plan.tab == kLogTab)
        Bench::PrintFigure(what + ": rows the log page keeps (dropped before them)",
                           Bench::Grouped(static_cast<long long>(keptRows)) + " (" +
                               Bench::Grouped(static_cast<long long>(droppedRows)) + ")");
    const auto freeze = [](double gapMs, double busyMs) {
        return Bench::Fixed(gapMs, 0) + " (GUI thread busy " + Bench::Fixed(busyMs, 0) + ")";
    };
    Bench::PrintFigure(what + ": longest freeze of the window until the table was complete (ms)",
                       freeze(longestGapUntilCompleteMs, longestGapUntilCompleteBusyMs), plan.freezeTarget);
    Bench::PrintFigure(what + ": longest freeze of the window (ms)", freeze(longestGapMs, longestGapBusyMs),
                       plan.freezeTarget);
    Bench::PrintFigure(what + ": peak memory of the panel (MB)", Bench::Fixed(double(peak) / kKilobytesPerMegabyte, 0),
                       plan.memoryTarget);
    if (!plan.saveAsPath.empty())
        Bench::PrintFigure(what + ": Save As equals the server's log from the first kept line, byte for byte",
                           savedExact.empty() ? "not saved: the log never showed whole" : savedExact, "yes");
    if (!alerts.empty())
        Bench::PrintNote(what + ": the panel showed (closed by the watch): " + alerts);
}

} // namespace PanelBench
