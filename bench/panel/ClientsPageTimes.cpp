// The clients page's own work at a given number of clients, without the network: the
// panel's main window shown offscreen, its Clients tab open, fed snapshots made here.
#include "PanelBench.h"
#include "Report.h"
#include "ThreadClock.h"

#include "Gui/Controls/TableViewControl.h"
#include "Gui/Windows/Composite/TabsPropertySheetWindow.h"
#include "Gui/Windows/PropertySheetPageList.h"
#include "Gui/Windows/QtWidgetUtilities.h"
#include "Projects/ControlPanel/QVClientsPropertySheetPage.h"
#include "Projects/ControlPanel/QVControlPanelApp.h"
#include "Projects/ControlPanel/QVControlPanelWindow.h"
#include "Protocol/QVServerStatus.h"
#include "TestSupport/RawUdpPeer.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QEventLoop>
#include <QTabWidget>
#include <QTableView>
#include <algorithm>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace PanelBench {

namespace {

const int kRefreshRounds = 3;
// Between refreshes every client's times move on by this much, as between two of the
// page's refreshes.
const int kRefreshSeconds = 10;
// The snapshot's clients: at most this many per address, as the server admits them.
const int kClientsPerAddress = 1000;
const int kFirstPort = 61000;
// Names repeat, as in a school: so many users and machines.
const int kUsers = 2500;
const int kMachinesPerLab = 30;
// Clients joined over this many seconds, and answered their last poll within this many.
const int kJoinSpread = 600;
const int kPollSpread = 10;
// Every so many rows one is selected.
const int kSelectedEvery = 10;
// The manager's uptime stays 0 (no server answers it); last responses this far below
// it give every Last Polled cell a text.
const int kLastResponseShift = -1000;

const char kRefreshTarget[] = "under 100 at 100,000";
const char kStepTarget[] = "under 100";
const char kSortTarget[] = "under 300 at 100,000";

double Milliseconds(const std::function<void()>& work)
{
    return Bench::ThreadSecondsOf(work) * 1000;
}

// A snapshot's fill as the event loop runs it: the GUI time of every step (the first
// slice, each later one, the table's refresh after them) with the painting, and of the
// longest step, which is the longest the window waits.
struct FillTimes
{
    double total = 0;
    double longest = 0;
};

FillTimes Fill(QVClientsPropertySheetPage& page, const std::shared_ptr<const QVServerStatus>& snapshot,
               const std::function<void()>& settle)
{
    FillTimes times;
    const auto step = [&](const std::function<void()>& work) {
        const double ms = Milliseconds(work);
        times.total += ms;
        times.longest = std::max(times.longest, ms);
    };
    step([&] { page.RefreshFrom(snapshot); });
    while (page.IsFilling())
        step([] { QApplication::processEvents(QEventLoop::WaitForMoreEvents); });
    step(settle);
    return times;
}

// Times are those of an uptime; every later snapshot is the same clients later.
std::shared_ptr<QVServerStatus> Snapshot(int clients, int uptime)
{
    auto snapshot = std::make_shared<QVServerStatus>();
    QVServerStatus& status = *snapshot;
    status.m_Valid = 1;
    status.m_State = SERVER_RUNNING;
    status.m_Uptime = uptime;
    status.m_Clients.reserve(static_cast<size_t>(clients));
    for (int i = 0; i < clients; ++i)
    {
        QVStatusClientInfo client;
        client.m_Id = i + 1;
        client.m_Address = "127.0.0." + std::to_string(2 + i / kClientsPerAddress) + "(" +
                           std::to_string(kFirstPort + i % kClientsPerAddress) + ")";
        client.m_UserName = Kel::String(L"student") + Kel::String::FromInt(i * 7919 % kUsers);
        client.m_ComputerName = Kel::String(L"lab") + Kel::String::FromInt(i / kMachinesPerLab) + L"-pc" +
                                Kel::String::FromInt(i % kMachinesPerLab);
        client.m_ConnectedSeconds = uptime - i * 31 % kJoinSpread;
        client.m_LastResponse = kLastResponseShift + uptime - i % kPollSpread;
        status.m_Clients.push_back(client);
    }
    return snapshot;
}

} // namespace

void MeasureClientsPage(int clients)
{
    QVControlPanelApp application;
    // A port nothing answers on: the manager's snapshot stays empty, the page gets ours.
    application.SetServerAddress(Kel::String(L"127.0.0.1:") + Kel::String::FromInt(TestSupport::FreeUdpPort()));
    application.ConnectToServer();
    QVControlPanelWindow window(&application);
    QWidget* shown = GetQWidget(&window);
    auto* tabs = shown ? shown->findChild<QTabWidget*>() : nullptr;
    auto* page = dynamic_cast<QVClientsPropertySheetPage*>(window.GetSheet()->GetPages()->GetAt(kClientsTab));
    if (!tabs || !page || !page->GetTable())
        throw std::runtime_error("the clients page is missing");
    shown->show();
    tabs->setCurrentIndex(kClientsTab);
    page->OnServerStateChanged(true);
    QTableView* view = page->GetTable()->GetQTableView();
    // The deferred refresh and the layout, then the painting of what shows.
    const auto settle = [&] {
        QApplication::sendPostedEvents();
        QApplication::processEvents();
        view->viewport()->repaint();
    };
    settle();

    const std::string rows = Bench::Grouped(clients) + " rows";
    int uptime = kJoinSpread;
    const FillTimes fill = Fill(*page, Snapshot(clients, uptime), settle);
    if (view->model()->rowCount() != clients)
        throw std::runtime_error("the first fill shows " + std::to_string(view->model()->rowCount()) + " rows");
    Bench::PrintFigure("clients page, " + rows + ": first fill, shown, all slices (GUI ms)",
                       Bench::Fixed(fill.total, 1));
    Bench::PrintFigure("clients page, " + rows + ": first fill, longest step (GUI ms)", Bench::Fixed(fill.longest, 1),
                       kStepTarget);

    // Refreshes of a table sorted by Last Polled, as a user watching for silent clients.
    view->sortByColumn(5, Qt::AscendingOrder);
    settle();
    std::vector<double> changed, unchanged;
    for (int round = 0; round < kRefreshRounds; ++round)
    {
        uptime += kRefreshSeconds;
        const std::shared_ptr<const QVServerStatus> next = Snapshot(clients, uptime);
        changed.push_back(Fill(*page, next, settle).total);
        // The same times again, as another snapshot.
        unchanged.push_back(Fill(*page, std::make_shared<const QVServerStatus>(*next), settle).total);
    }
    Bench::PrintFigure("clients page, " + rows + ": refresh, every time changed (GUI ms)",
                       Bench::Fixed(Bench::Percentile(changed, 0.5), 1), kRefreshTarget);
    Bench::PrintFigure("clients page, " + rows + ": refresh, nothing changed (GUI ms)",
                       Bench::Fixed(Bench::Percentile(unchanged, 0.5), 1));

    // Each column, from a table sorted by another: the slower of its two orders.
    for (int column = 0; column < view->model()->columnCount(); ++column)
    {
        double slower = 0;
        for (Qt::SortOrder order : {Qt::AscendingOrder, Qt::DescendingOrder})
        {
            view->sortByColumn((column + 1) % view->model()->columnCount(), Qt::AscendingOrder);
            settle();
            slower = std::max(slower, Milliseconds([&] {
                                  view->sortByColumn(column, order);
                                  settle();
                              }));
        }
        const std::string title = view->model()->headerData(column, Qt::Horizontal).toString().toStdString();
        Bench::PrintFigure("clients page, " + rows + ": re-sort by " + title + " (GUI ms)", Bench::Fixed(slower, 1),
                           kSortTarget);
    }

    // Half the clients leave at once (a lab's day ends), from a table sorted by Last
    // Polled with a tenth of its rows selected.
    view->sortByColumn(5, Qt::AscendingOrder);
    settle();
    std::vector<int> selected;
    for (int i = 0; i < clients; i += kSelectedEvery)
        selected.push_back(page->GetModel().GetAt(static_cast<size_t>(i)).rowId);
    page->GetTable()->SelectRows(selected);
    uptime += kRefreshSeconds;
    const std::shared_ptr<QVServerStatus> half = Snapshot(clients, uptime);
    for (size_t i = 0; i < half->m_Clients.size(); i += 2)
        half->m_Clients[i].m_Id = 0;
    half->m_Clients.erase(std::remove_if(half->m_Clients.begin(), half->m_Clients.end(),
                                         [](const QVStatusClientInfo& client) { return client.m_Id == 0; }),
                          half->m_Clients.end());
    const double leaving = Fill(*page, half, settle).total;
    Bench::PrintFigure("clients page, " + rows + ": refresh, half the clients gone (GUI ms)", Bench::Fixed(leaving, 1));
}

} // namespace PanelBench
