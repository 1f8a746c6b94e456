// The table-view benchmark (bench/run-tables.sh): a table control on a shown page,
// sorted by a text column whose cells the owner answers from memory, with the base
// comparison (two cells asked per comparison). Targets:
// - 10,000 rows: appended in one pass with the deferred refresh under 0.5 s, re-sorted
//   under 0.3 s, UpdateRow of 10 rows with the repaint under 10 ms, of every row under
//   100 ms;
// - 100,000 rows appended and painted under 3 s, 100 more under 50 ms;
// - 100 selected rows still selected after a re-sort and after 1,000 arriving rows.
// Each figure is the median of a few rounds; painting is forced, not left to the loop.
#include "BenchOptions.h"
#include "Gui/Controls/GuiControlsModule.h"
#include "Gui/Controls/TableViewControl.h"
#include "Gui/Controls/TableViewControlCallback.h"
#include "Gui/Windows/GuiWindow.h"
#include "ThreadClock.h"

#include <QApplication>
#include <QTableView>
#include <QWidget>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <random>
#include <vector>

namespace {

const int kTextColumn = 1;
const int kValueColumn = 2;
const int kPageWidth = 800;
const int kPageHeight = 600;
const int kRounds = 5;
const int kSmallTable = 10000;
const int kLargeTable = 100000;
const int kLargeRounds = 3;
const int kMoreRows = 100;
const int kUpdatedRows = 10;
const int kSelectedRows = 100;
const int kArrivingRows = 1000;

const double kAppendTarget = 0.5;
const double kResortTarget = 0.3;
const double kUpdateFewTarget = 0.010;
const double kUpdateAllTarget = 0.100;
const double kLargeAppendTarget = 3.0;
const double kMoreRowsTarget = 0.050;

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Cells from memory: a pseudo-random text per row id, so a sort moves rows about.
class Owner : public TableViewControlCallback
{
public:
    const Kel::String& TextOf(int rowId)
    {
        while (static_cast<int>(m_Texts.size()) <= rowId)
            m_Texts.push_back(L"Computer " + Kel::String::FromInt(static_cast<int>(m_Random() % 1000000)));
        return m_Texts[static_cast<size_t>(rowId)];
    }
    bool GetItemData(TableViewControl*, int columnId, int rowId, TableViewControlItemData& data) override
    {
        if (rowId < 0)
            return false;
        if (columnId == kTextColumn)
            data.m_Text = TextOf(rowId);
        else
            data.m_Value = rowId;
        return true;
    }

private:
    std::vector<Kel::String> m_Texts;
    std::mt19937 m_Random{20261216};
};

// A page with a table of two columns, sorted by the text column.
class Table
{
public:
    explicit Table(Owner* owner)
    {
        m_PageWidget.resize(kPageWidth, kPageHeight);
        m_Page = std::make_unique<GuiWindow>(GuiWidgetHandle(&m_PageWidget));
        m_Table = std::make_unique<TableViewControl>(m_Page.get(), owner, 100, 0, 0, kPageWidth, kPageHeight);
        m_Table->AppendColumn(TABLE_COLUMN_TEXT, L"Computer", kTextColumn, 300, TABLE_ALIGN_LEFT);
        m_Table->AppendColumn(TABLE_COLUMN_VALUE, L"Id", kValueColumn, 100, TABLE_ALIGN_LEFT);
        m_Table->SetMultipleSelection(true);
        m_Table->EnableSorting();
        m_Table->SortByColumn(kTextColumn, true);
        m_PageWidget.show();
        Paint();
    }
    ~Table()
    {
        m_Table.reset();
        m_Page.reset();
    }
    TableViewControl* operator->() { return m_Table.get(); }
    // The deferred refresh, then a repaint of what is shown.
    void Paint()
    {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        m_Table->GetQTableView()->viewport()->repaint();
    }
    void Append(int first, int count)
    {
        for (int id = first; id < first + count; ++id)
            m_Table->AppendRow(id, false);
    }

private:
    QWidget m_PageWidget;
    std::unique_ptr<GuiWindow> m_Page;
    std::unique_ptr<TableViewControl> m_Table;
};

bool Report(const char* what, double seconds, double target)
{
    const bool met = seconds < target;
    std::printf("  %-52s %9.2f ms (target under %.0f ms)%s\n", what, seconds * 1000, target * 1000,
                met ? "" : "  MISSED");
    return met;
}

bool SmallTable(Owner& owner)
{
    std::vector<double> append, resort, updateFew, updateAll;
    for (int round = 0; round < kRounds; ++round)
    {
        Table table(&owner);
        append.push_back(Bench::ThreadSecondsOf([&] {
            table.Append(0, kSmallTable);
            table.Paint();
        }));
        resort.push_back(Bench::ThreadSecondsOf([&] {
            table->SortByColumn(kTextColumn, false);
            table.Paint();
        }));
        updateFew.push_back(Bench::ThreadSecondsOf([&] {
            for (int id = 0; id < kUpdatedRows; ++id)
                table->UpdateRow(table->GetRowIdAt(id));
            table.Paint();
        }));
        updateAll.push_back(Bench::ThreadSecondsOf([&] {
            for (int id = 0; id < kSmallTable; ++id)
                table->UpdateRow(id);
            table.Paint();
        }));
    }
    std::printf("%d rows sorted by a text column (median of %d rounds)\n", kSmallTable, kRounds);
    bool met = Report("appended in one pass, refreshed and painted", Median(append), kAppendTarget);
    met = Report("re-sorted and painted", Median(resort), kResortTarget) && met;
    met = Report("UpdateRow of 10 shown rows and the repaint", Median(updateFew), kUpdateFewTarget) && met;
    met = Report("UpdateRow of every row and the repaint", Median(updateAll), kUpdateAllTarget) && met;
    return met;
}

bool LargeTable(Owner& owner)
{
    std::vector<double> append, more;
    for (int round = 0; round < kLargeRounds; ++round)
    {
        Table table(&owner);
        append.push_back(Bench::ThreadSecondsOf([&] {
            table.Append(0, kLargeTable);
            table.Paint();
        }));
        more.push_back(Bench::ThreadSecondsOf([&] {
            table.Append(kLargeTable, kMoreRows);
            table.Paint();
        }));
    }
    std::printf("%d rows sorted by a text column (median of %d rounds)\n", kLargeTable, kLargeRounds);
    bool met = Report("appended in one pass, refreshed and painted", Median(append), kLargeAppendTarget);
    met = Report("100 more appended, refreshed and painted", Median(more), kMoreRowsTarget) && met;
    return met;
}

bool SelectionKept(Owner& owner)
{
    Table table(&owner);
    table.Append(0, kSmallTable);
    table.Paint();
    std::vector<int> selected;
    for (int i = 0; i < kSelectedRows; ++i)
        selected.push_back(i * (kSmallTable / kSelectedRows));
    table->SelectRows(selected);
    std::sort(selected.begin(), selected.end());
    auto stillSelected = [&] {
        std::vector<int> now = table->GetSelectedRowIds();
        std::sort(now.begin(), now.end());
        return now == selected;
    };
    table->SortByColumn(kTextColumn, false);
    table.Paint();
    const bool afterSort = stillSelected();
    table.Append(kSmallTable, kArrivingRows);
    table.Paint();
    const bool afterRows = stillSelected();
    std::printf("%d selected rows of %d\n", kSelectedRows, kSmallTable);
    std::printf("  still selected after a re-sort: %s, after %d arriving rows: %s\n", afterSort ? "yes" : "NO",
                kArrivingRows, afterRows ? "yes" : "NO");
    return afterSort && afterRows;
}

} // namespace

int main(int argc, char** argv)
{
    // No options: anything given is refused before Qt reads it.
    Bench::ReadCommandLine("table_bench", argc, argv, {});
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    RegisterGuiControls();
    QApplication application(argc, argv);
    QApplication::setStyle("Fusion");
    Owner owner;
    const bool small = SmallTable(owner);
    const bool large = LargeTable(owner);
    const bool selection = SelectionKept(owner);
    const bool met = small && large && selection;
    std::printf("%s\n", met ? "targets met" : "TARGET MISSED");
    return met ? 0 : 1;
}
