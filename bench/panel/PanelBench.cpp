// The control panel's page benchmark (bench/run-panel.sh). First what the clients and
// log pages compute per refresh, without their table views, against a share of the
// pages' budgets, leaving the rest to the table view:
// - 10,000 clients merged from a snapshot where every time changed under 50 ms;
// - 100,000 log lines read into rows under 1 s, 100 more under 10 ms.
// Then the pages themselves, in the panel's main window shown offscreen:
// - the clients page with 10,000 rows: a refresh where every time changed, with the
//   repaint, under 250 ms;
// - the log page's refresh after its download: 100,000 lines counted and read from the
//   bytes received into rows of a table with the page's columns, refreshed and
//   painted, under 5 s; then 100 more under 100 ms.
// Each figure is the median of a few rounds of processor time on this thread (the GUI
// thread, which also paints offscreen).
#include "Gui/Controls/GuiControlsModule.h"
#include "Gui/Controls/TableViewControl.h"
#include "Gui/Controls/TableViewControlCallback.h"
#include "Gui/Controls/TableViewControlItemData.h"
#include "Gui/Windows/Composite/TabsPropertySheetWindow.h"
#include "Gui/Windows/GuiWindow.h"
#include "Gui/Windows/PropertySheetPageList.h"
#include "Gui/Windows/QtWidgetUtilities.h"
#include "Projects/ControlPanel/ControlPanelModules.h"
#include "Projects/ControlPanel/QVClientsPropertySheetPage.h"
#include "Projects/ControlPanel/QVClientsTableModel.h"
#include "Projects/ControlPanel/QVControlPanelApp.h"
#include "Projects/ControlPanel/QVControlPanelWindow.h"
#include "Projects/ControlPanel/QVLogLines.h"
#include "Projects/ControlPanel/QVLogTableItems.h"
#include "Protocol/QVServerStatus.h"

#include <QApplication>
#include <QCoreApplication>
#include <QTabWidget>
#include <QTableView>
#include <QWidget>
#include <algorithm>
#include <arpa/inet.h>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>
#include <vector>

namespace {

const int kClients = 10000;
const int kLogLines = 100000;
const int kMoreLines = 100;
const int kRounds = 5;
const TimeValue kServerStart = 1700000000;

const double kMergeTarget = 0.050;
const double kPageRefreshTarget = 0.250;
// The clients page's position among the main window's tabs.
const int kClientsTab = 3;

const double kLogTarget = 1.0;
const double kMoreLinesTarget = 0.010;
const double kShownTarget = 5.0;
const double kMoreShownTarget = 0.100;
const int kShownRounds = 3;
// The log page's table: its size and the page's column widths.
const int kPageWidth = 834;
const int kPageHeight = 407;
const int kColumnWidths[] = {54, 135, 108, 426};

double ThreadSeconds()
{
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// lastResponseShift: added to each client's last response, so the Last Polled cells,
// which count from the manager's uptime (0 here), have a text to show.
QVServerStatus Snapshot(int uptime, int lastResponseShift = 0)
{
    QVServerStatus status;
    status.m_Valid = 1;
    status.m_Uptime = uptime;
    for (int id = 1; id <= kClients; ++id)
    {
        QVStatusClientInfo client;
        client.m_Id = id;
        client.m_Address = "10.0." + std::to_string(id / 256) + "." + std::to_string(id % 256) + "(7000)";
        client.m_UserName = L"user";
        client.m_ComputerName = L"machine";
        client.m_ConnectedSeconds = uptime;
        client.m_LastResponse = uptime + lastResponseShift - id % 100;
        status.m_Clients.push_back(client);
    }
    return status;
}

bool Report(const char* what, double seconds, double target)
{
    const bool met = seconds < target;
    std::printf("%-52s %8.1f ms (target %6.1f ms) %s\n", what, seconds * 1000, target * 1000, met ? "ok" : "MISSED");
    return met;
}

// The server's log lines as a download writes them: UTF-8, one line feed each.
std::string LogBytes(int first, int count)
{
    std::string bytes;
    for (int line = first; line < first + count; ++line)
        bytes += "(" + std::to_string(line) + ") : 10.0.0." + std::to_string(line % 256) + "(7000) : Client polled\n";
    return bytes;
}

// The log table as the page has it: rows from the items, cells as the page answers them.
class ShownLog : public TableViewControlCallback
{
public:
    ShownLog()
    {
        m_PageWidget.resize(kPageWidth, kPageHeight);
        m_Page = std::make_unique<GuiWindow>(GuiWidgetHandle(&m_PageWidget));
        m_Table = std::make_unique<TableViewControl>(m_Page.get(), this, 1063, 0, 0, kPageWidth, kPageHeight);
        for (int column = LOG_COLUMN_LINE; column <= LOG_COLUMN_MESSAGE; ++column)
            m_Table->AppendColumn(0, L"column", column, kColumnWidths[column], 0);
        m_PageWidget.show();
        Paint();
    }
    ~ShownLog() override
    {
        m_Table.reset();
        m_Page.reset();
    }
    bool GetItemData(TableViewControl*, int columnId, int rowId, TableViewControlItemData& data) override
    {
        return m_Items.GetCellText(rowId, columnId, data.m_Text);
    }
    // What a refresh does with the bytes it downloaded.
    void Add(const std::string& bytes)
    {
        std::vector<LogRow> rows;
        bool markerAllowed = m_Items.IsMarkerAllowed();
        m_NextLine += CountLogLines(bytes.data(), bytes.size());
        ParseLogChunk(bytes.data(), bytes.size(), m_Items.GetChunkCount(), kServerStart, markerAllowed, rows);
        const size_t first = m_Items.GetCount();
        m_Items.Append(std::vector<unsigned char>(bytes.begin(), bytes.end()), std::move(rows));
        for (size_t rowId = first; rowId < m_Items.GetCount(); ++rowId)
            m_Table->InsertRow(m_Table->GetRowCount(), static_cast<int>(rowId), false);
        Paint();
    }
    int GetRowCount() { return m_Table->GetRowCount(); }

private:
    // The deferred refresh, then a repaint of what is shown.
    void Paint()
    {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        m_Table->GetQTableView()->viewport()->repaint();
    }

    QWidget m_PageWidget;
    std::unique_ptr<GuiWindow> m_Page;
    std::unique_ptr<TableViewControl> m_Table;
    LogTableItemList m_Items;
    int m_NextLine = 1;
};

// A loopback port nothing listens on (a socket's port, freed again), so the manager's
// snapshot stays empty and its uptime 0.
std::wstring SilentServer()
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    return L"127.0.0.1:" + std::to_wstring(ntohs(address.sin_port));
}

// The clients page in the shown main window, fed 10,000 clients twice with every time
// changed in between: the second refresh with its repaint, per round.
std::vector<double> ClientsPageRefreshes(QVControlPanelApp& application)
{
    std::vector<double> rounds;
    application.SetServerAddress(Kel::String(SilentServer()));
    application.ConnectToServer();
    QVControlPanelWindow window(&application);
    QWidget* shown = GetQWidget(&window);
    if (!shown)
        return rounds;
    shown->show();
    auto* tabs = shown->findChild<QTabWidget*>();
    auto* page = dynamic_cast<QVClientsPropertySheetPage*>(window.GetSheet()->GetPages()->GetAt(kClientsTab));
    if (!tabs || !page || !page->GetTable())
        return rounds;
    tabs->setCurrentIndex(kClientsTab);
    page->OnServerStateChanged(true);
    QTableView* view = page->GetTable()->GetQTableView();
    const auto paint = [&] {
        QCoreApplication::processEvents();
        view->viewport()->repaint();
    };
    // Each round keeps the rows and moves every time on by ten seconds.
    const int kShift = -1000;
    page->RefreshFrom(Snapshot(100, kShift));
    paint();
    for (int round = 0; round < kRounds; ++round)
    {
        const QVServerStatus next = Snapshot(110 + 10 * round, kShift);
        const double start = ThreadSeconds();
        page->RefreshFrom(next);
        paint();
        rounds.push_back(ThreadSeconds() - start);
        if (page->GetTable()->GetRowCount() != kClients)
            return {};
    }
    return rounds;
}

} // namespace

int main()
{
    // Offscreen unless told otherwise: the benchmark opens no window on a desktop.
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    RegisterGuiControls();
    std::vector<double> merges;
    for (int round = 0; round < kRounds; ++round)
    {
        QVClientsTableModel model;
        int nextRowId = 0;
        model.Merge(Snapshot(100), nextRowId);
        const QVServerStatus next = Snapshot(110);
        const double start = ThreadSeconds();
        const QVClientsTableChanges changes = model.Merge(next, nextRowId);
        merges.push_back(ThreadSeconds() - start);
        if (changes.updated.size() != static_cast<size_t>(kClients))
            return 2;
    }

    std::vector<double> logs, more;
    const std::string chunk = LogBytes(1, kLogLines);
    const std::string moreChunk = LogBytes(kLogLines + 1, kMoreLines);
    for (int round = 0; round < kRounds; ++round)
    {
        std::vector<LogRow> rows;
        bool markerAllowed = false;
        double start = ThreadSeconds();
        ParseLogChunk(chunk.data(), chunk.size(), 0, kServerStart, markerAllowed, rows);
        logs.push_back(ThreadSeconds() - start);
        start = ThreadSeconds();
        ParseLogChunk(moreChunk.data(), moreChunk.size(), 1, kServerStart, markerAllowed, rows);
        more.push_back(ThreadSeconds() - start);
        if (rows.size() != static_cast<size_t>(kLogLines + kMoreLines))
            return 2;
    }

    // The panel's application object: the pages' string tables and the clients page's window.
    QVControlPanelApp application;
    QApplication::setStyle("Fusion");
    const std::vector<double> pageRefreshes = ClientsPageRefreshes(application);
    if (pageRefreshes.empty())
        return 2;

    std::vector<double> shown, moreShown;
    const std::string bytes = LogBytes(1, kLogLines);
    const std::string moreBytes = LogBytes(kLogLines + 1, kMoreLines);
    for (int round = 0; round < kShownRounds; ++round)
    {
        ShownLog log;
        double start = ThreadSeconds();
        log.Add(bytes);
        shown.push_back(ThreadSeconds() - start);
        start = ThreadSeconds();
        log.Add(moreBytes);
        moreShown.push_back(ThreadSeconds() - start);
        if (log.GetRowCount() != kLogLines + kMoreLines)
            return 2;
    }

    bool met = Report("10,000 clients merged, every time changed", Median(merges), kMergeTarget);
    met = Report("clients page: 10,000 rows refreshed and repainted", Median(pageRefreshes), kPageRefreshTarget) && met;
    met = Report("100,000 log lines read into rows", Median(logs), kLogTarget) && met;
    met = Report("100 more log lines", Median(more), kMoreLinesTarget) && met;
    met = Report("100,000 log lines shown from their bytes", Median(shown), kShownTarget) && met;
    met = Report("100 more log lines shown", Median(moreShown), kMoreShownTarget) && met;
    return met ? 0 : 1;
}
