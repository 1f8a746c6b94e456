// The clients page's columns sort by the values behind their texts, and a sorted page
// keeps its selection while clients come and go: the page in a main window without an
// application, fed status snapshots made here.
#include "Gui/Controls/GuiControlsModule.h"
#include "Gui/Controls/TableViewControl.h"
#include "Gui/Windows/Composite/TabsPropertySheetWindow.h"
#include "Gui/Windows/PropertySheetPageList.h"
#include "Gui/Windows/QtWidgetUtilities.h"
#include "Projects/ControlPanel/ControlPanelModules.h"
#include "Projects/ControlPanel/QVClientsPropertySheetPage.h"
#include "Projects/ControlPanel/QVControlPanelWindow.h"
#include "Protocol/QVServerStatus.h"
#include "TestSupport/Gui/PumpEvents.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QHeaderView>
#include <QTabWidget>
#include <QTableView>
#include <algorithm>
#include <gtest/gtest.h>
#include <iterator>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

const int kClientsTab = 3;
// Display positions of the page's columns.
enum Position
{
    ADDRESS,
    CLIENT_ID,
    USER_NAME,
    MACHINE_NAME,
    TIME_CONNECTED,
    LAST_POLLED
};
const int kUptime = 1000;

struct Client
{
    int id;
    const char* address;
    const wchar_t* user;
    const wchar_t* machine;
    int connected;
    int lastResponse;
};

// Listed out of every order; each column's values are distinct and their texts sort
// otherwise than the values: 9.x before 10.x, port 99 before 100, "10 days" after
// "23:59:59", and names that share their first 16 characters.
const Client kClients[] = {
    {10, "127.0.0.100(1)", L"carl", L"lab-03", 0, 1000},
    {2, "9.0.0.1(7000)", L"Alice", L"LAB-11", 65, 990},
    {11, "255.255.255.255(2)", L"Dora", L"LAB-02", 9, 700},
    {1, "10.0.0.2(7000)", L"bob", L"lab-12", 5, 500},
    {13, "no address", L"9", L"lab-00", 200000, 995},
    {12, "0.0.0.0(0)", L"10", L"LAB-01", 100000, 200},
    {3, "127.0.0.9(100)", L"alice2", L"lab-10", 600, -1},
    {9, "2.0.0.0(1)", L"STUDENT-00000000015", L"lab-04", 907200, 939},
    {4, "127.0.0.9(99)", L"\u00C9mile", L"LAB-09", 3599, 999},
    {8, "127.0.0.9(65535)", L"student-0000000001", L"LAB-05", 90006, 998},
    {5, "127.0.0.10(5)", L"zo\u00EB", L"lab-08", 3600, 100},
    {7, "192.168.0.1(7312)", L"student-0000000002", L"lab-06", 86399, 0},
    {6, "127.0.1.1(1)", L"Zed", L"LAB-07", 36000, 940},
};

QVServerStatus Snapshot(const std::set<int>& left, int shift = 0)
{
    QVServerStatus status;
    status.m_Valid = 1;
    status.m_Uptime = kUptime + shift;
    for (const Client& c : kClients)
    {
        if (left.count(c.id) != 0)
            continue;
        QVStatusClientInfo client;
        client.m_Id = c.id;
        client.m_Address = c.address;
        client.m_UserName = c.user;
        client.m_ComputerName = c.machine;
        client.m_ConnectedSeconds = c.connected + shift;
        client.m_LastResponse = c.lastResponse + shift;
        status.m_Clients.push_back(client);
    }
    return status;
}

class ClientsSortTest : public testing::Test
{
protected:
    void SetUp() override
    {
        RegisterGuiControls();
        // The titles and texts of the string table.
        InstallControlPanelModules();
        m_Window = std::make_unique<QVControlPanelWindow>(nullptr);
        m_Window->Show();
        GetQWidget(m_Window.get())->findChild<QTabWidget*>()->setCurrentIndex(kClientsTab);
        m_Page = dynamic_cast<QVClientsPropertySheetPage*>(m_Window->GetSheet()->GetPages()->GetAt(kClientsTab));
        ASSERT_TRUE(m_Page && m_Page->GetTable());
        m_View = m_Page->GetTable()->GetQTableView();
        m_Page->OnServerStateChanged(true);
    }

    // The snapshot, then the deferred refresh.
    void Feed(const QVServerStatus& status)
    {
        m_Page->RefreshFrom(status);
        QApplication::sendPostedEvents();
    }

    void SortBy(int position, Qt::SortOrder order)
    {
        m_View->sortByColumn(position, order);
        QApplication::sendPostedEvents();
    }

    // The column's cells from top to bottom.
    std::string Column(int position) const
    {
        std::string texts;
        const QAbstractItemModel* model = m_View->model();
        for (int row = 0; row < model->rowCount(); ++row)
            texts += (row ? " " : "") + model->data(model->index(row, position)).toString().toStdString();
        return texts;
    }

    // The client ids of the selected rows, in ascending order.
    std::string SelectedClients() const
    {
        std::vector<int> ids;
        for (int rowId : m_Page->GetTable()->GetSelectedRowIds())
            ids.push_back(m_Page->GetModel().GetRow(rowId)->clientId);
        std::sort(ids.begin(), ids.end());
        std::string text;
        for (int id : ids)
            text += (text.empty() ? "" : " ") + std::to_string(id);
        return text;
    }

    std::unique_ptr<QVControlPanelWindow> m_Window;
    QVClientsPropertySheetPage* m_Page = nullptr;
    QTableView* m_View = nullptr;
};

} // namespace

TEST_F(ClientsSortTest, EachColumnSortsByTheValuesBehindItsTexts)
{
    Feed(Snapshot({}));
    const struct
    {
        Position column;
        const char* ids; // ascending; descending is the reverse
        const char* texts;
    } cases[] = {
        {CLIENT_ID, "1 2 3 4 5 6 7 8 9 10 11 12 13", "1 2 3 4 5 6 7 8 9 10 11 12 13"},
        // By number, then port; a text that is no address last.
        {ADDRESS, "12 9 2 1 4 3 8 5 10 6 7 11 13",
         "0.0.0.0 2.0.0.0 9.0.0.1 10.0.0.2 127.0.0.9 127.0.0.9 127.0.0.9 127.0.0.10 127.0.0.100 127.0.1.1 "
         "192.168.0.1 255.255.255.255 no address"},
        // By duration, not by text.
        {TIME_CONNECTED, "10 1 11 2 3 4 5 6 7 8 12 13 9",
         "0:00:00 0:00:05 0:00:09 0:01:05 0:10:00 0:59:59 1:00:00 10:00:00 23:59:59 1 days 1 h 1 days 3 h "
         "2 days 7 h 10 days 12 h"},
        // By the time since the last answer: the latest answer first, none at all last.
        {LAST_POLLED, "10 4 8 13 2 6 9 11 1 12 5 7 3", nullptr},
        // Lower-cased code points, also past the first 16 characters.
        {USER_NAME, "12 13 2 3 1 10 11 8 9 7 6 5 4",
         "10 9 Alice alice2 bob carl Dora student-0000000001 STUDENT-00000000015 student-0000000002 Zed zo\u00EB "
         "\u00C9mile"},
        {MACHINE_NAME, "13 12 11 10 9 8 7 6 5 4 3 2 1", nullptr},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.column);
        // From a table sorted by another column, each way.
        SortBy((c.column + 1) % 6, Qt::AscendingOrder);
        SortBy(c.column, Qt::AscendingOrder);
        EXPECT_EQ(c.ids, Column(CLIENT_ID));
        if (c.texts)
        {
            EXPECT_EQ(c.texts, Column(c.column));
        }
        SortBy(c.column, Qt::DescendingOrder);
        std::istringstream words(c.ids);
        std::vector<std::string> ids{std::istream_iterator<std::string>(words), std::istream_iterator<std::string>()};
        std::string descending;
        for (auto id = ids.rbegin(); id != ids.rend(); ++id)
            descending += (descending.empty() ? "" : " ") + *id;
        EXPECT_EQ(descending, Column(CLIENT_ID));
    }
}

TEST_F(ClientsSortTest, ASortedTableKeepsItsSelectionAsClientsComeAndGo)
{
    Feed(Snapshot({4, 9}));
    SortBy(CLIENT_ID, Qt::AscendingOrder);
    std::vector<int> rowIds;
    for (int client : {3, 7, 12})
        rowIds.push_back(m_Page->GetModel().FindRowId(client));
    m_Page->GetTable()->SelectRows(rowIds);
    ASSERT_EQ("3 7 12", SelectedClients());

    // 2 and 12 leave, 4 and 9 come, every time moves on.
    Feed(Snapshot({2, 12}, 10));
    EXPECT_EQ("1 3 4 5 6 7 8 9 10 11 13", Column(CLIENT_ID));
    EXPECT_EQ("3 7", SelectedClients());

    // Sorted by a time that every refresh changes: the order and the selection hold.
    SortBy(LAST_POLLED, Qt::AscendingOrder);
    const std::string order = Column(CLIENT_ID);
    Feed(Snapshot({2, 12}, 20));
    EXPECT_EQ(order, Column(CLIENT_ID));
    EXPECT_EQ("3 7", SelectedClients());
}

// A server's many clients join a sorted table a slice at a time, each slice's rows in
// one insertion the view hears of, while the window has its turn between slices; the
// order and the selection hold, and a later snapshot takes over one still being merged.
TEST_F(ClientsSortTest, ManyClientsJoinInSlicesKeepingTheSortAndTheSelection)
{
    Feed(Snapshot({}));
    SortBy(CLIENT_ID, Qt::DescendingOrder);
    std::vector<int> rowIds;
    for (int client : {3, 7, 12})
        rowIds.push_back(m_Page->GetModel().FindRowId(client));
    m_Page->GetTable()->SelectRows(rowIds);
    int insertions = 0;
    QObject::connect(m_View->model(), &QAbstractItemModel::rowsInserted, [&] { ++insertions; });
    // Each slice merges the fewest records it may.
    m_Page->SetSliceMs(0);
    const size_t slice = QVClientsPropertySheetPage::kRecordsPerClockLook;
    const int kFirstNewId = 100;
    const auto many = [&](int shift, int newClients) {
        QVServerStatus status = Snapshot({}, shift);
        for (int i = 0; i < newClients; ++i)
        {
            QVStatusClientInfo client;
            client.m_Id = kFirstNewId + i;
            client.m_Address = "127.0.1." + std::to_string(i % 200) + "(" + std::to_string(61000 + i) + ")";
            client.m_UserName = L"student";
            client.m_LastResponse = kUptime + shift;
            status.m_Clients.push_back(client);
        }
        return std::make_shared<const QVServerStatus>(status);
    };
    const auto fillEnds = [&] {
        ASSERT_TRUE(TestSupport::PumpEventsUntil([&] { return !m_Page->IsFilling(); }));
        QApplication::sendPostedEvents();
    };
    const auto idsShown = [&] {
        std::istringstream words(Column(CLIENT_ID));
        return std::vector<int>{std::istream_iterator<int>(words), std::istream_iterator<int>()};
    };

    const int kNew = 5000;
    m_Page->RefreshFrom(many(10, kNew));
    // The first slice at once (the 13 clients known and the first new ones), the rest
    // as the event loop runs.
    EXPECT_TRUE(m_Page->IsFilling());
    EXPECT_EQ(slice, m_Page->GetModel().GetCount());
    fillEnds();
    const size_t records = std::size(kClients) + kNew;
    EXPECT_EQ(static_cast<int>((records + slice - 1) / slice), insertions);
    std::vector<int> shown = idsShown();
    EXPECT_EQ(records, shown.size());
    EXPECT_TRUE(std::is_sorted(shown.rbegin(), shown.rend()));
    EXPECT_EQ("3 7 12", SelectedClients());

    // A snapshot where 2,000 of them left takes over one still being merged.
    m_Page->RefreshFrom(many(20, kNew));
    ASSERT_TRUE(m_Page->IsFilling());
    m_Page->RefreshFrom(many(30, kNew - 2000));
    fillEnds();
    shown = idsShown();
    EXPECT_EQ(records - 2000, shown.size());
    EXPECT_TRUE(std::is_sorted(shown.rbegin(), shown.rend()));
    EXPECT_EQ(kFirstNewId + kNew - 2000 - 1, shown.front());
    EXPECT_EQ(records - 2000, m_Page->GetModel().GetCount());
    EXPECT_EQ("3 7 12", SelectedClients());
}

// The widths were set for a smaller font than this system's: every title shows whole,
// and so do the longest addresses, ids and times (names may be cut).
TEST_F(ClientsSortTest, TitlesAddressesIdsAndTimesShowWhole)
{
    Feed(Snapshot({}));
    const QHeaderView* header = m_View->horizontalHeader();
    for (int column = 0; column < m_View->model()->columnCount(); ++column)
    {
        const QString title = m_View->model()->headerData(column, Qt::Horizontal).toString();
        SCOPED_TRACE(title.toStdString());
        EXPECT_LT(header->fontMetrics().horizontalAdvance(title), header->sectionSize(column));
        if (column != USER_NAME && column != MACHINE_NAME)
        {
            // Qt's own measure of the shown cells.
            EXPECT_GE(m_View->columnWidth(column), static_cast<QAbstractItemView*>(m_View)->sizeHintForColumn(column));
        }
    }
}
