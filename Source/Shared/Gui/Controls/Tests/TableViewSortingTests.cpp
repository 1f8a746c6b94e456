/*
 * Tests how the table sorts its rows and refreshes after changes, starting with the id index and
 * the sorting map and going on to a real table. Model rows stay where they were added while the
 * map redirects what they show, so ViewOrder and ModelOrder are often checked together. Added rows
 * post a deferred refresh that sorts them in and settles the selection, so the tests call Settle
 * before they check the final order. Random data comes from fixed seeds, which makes a failure
 * repeatable.
 */
#include "TableViewFixture.h"

#include "Gui/Controls/RowIdIndex.h"
#include "Gui/Controls/TableViewSortingMap.h"
#include "Gui/Controls/UpdateTableViewDataDeferrer.h"

#include <QHeaderView>
#include <algorithm>
#include <climits>
#include <random>
#include <unordered_map>

using TableTests::kCountColumn;
using TableTests::kFlagColumn;
using TableTests::kNameColumn;
using TableTests::TableTest;

namespace {

// Counts the deferred-update events the application delivers.
class DeferredEventCounter : public QObject
{
public:
    // A filter on the application object sees events for other objects too, so the counter needs
    // no access to the table. It has to come off again before the counter dies.
    DeferredEventCounter() { qApp->installEventFilter(this); }
    ~DeferredEventCounter() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == UpdateTableViewDataDeferrer::GetEventType())
            ++m_Count;
        // False lets the event go on to its receiver; true would swallow it and the refresh under
        // test would never run.
        return false;
    }
    int m_Count = 0;
};

std::string HistoryText(const std::vector<TableViewSortKey>& history)
{
    std::string text;
    for (const TableViewSortKey& key : history)
        text += (text.empty() ? "" : " ") + std::to_string(key.m_ColumnId) + (key.m_Order == 0 ? "+" : "-");
    return text;
}

} // namespace

// Against a standard hash map, with ids of every sign and size and ids that share their
// low bits, through growth, clearing and release.
TEST(RowIdIndexTest, FindsWhatAStandardMapFinds)
{
    std::vector<int> ids = {0, -1, 1, INT_MIN, INT_MAX, 2000000000, -7};
    // These ids are equal in their low 16 bits, so an index that placed them by those bits alone
    // would pile them up.
    for (int i = 0; i < 5000; ++i)
        ids.push_back(i * 65536);
    std::mt19937 random(5);
    for (int i = 0; i < 5000; ++i)
        ids.push_back(static_cast<int>(random()));
    ids.insert(ids.end(), {0, INT_MIN, 65536}); // again: the first position stays

    RowIdIndex index;
    EXPECT_EQ(index.Find(0), -1) << "empty";
    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE(round);
        std::unordered_map<int, int> oracle;
        for (size_t i = 0; i < ids.size(); ++i)
        {
            index.Insert(ids[i], static_cast<int>(i));
            // emplace leaves an existing key alone, so the oracle keeps the first position of a
            // repeated id, the rule Insert has to match: id 0 stays at position 0.
            oracle.emplace(ids[i], static_cast<int>(i));
        }
        for (int id : ids)
            ASSERT_EQ(index.Find(id), oracle[id]) << id;
        // The random ids may by chance include one of these, so the oracle decides whether -1 is
        // expected.
        for (int absent : {3, -3, 65537, INT_MAX - 1})
            EXPECT_EQ(index.Find(absent), oracle.count(absent) != 0 ? oracle[absent] : -1);
        index.Clear();
        EXPECT_EQ(index.Find(INT_MIN), -1) << "cleared";
    }
    index.Insert(9, 4);
    index.Release();
    EXPECT_EQ(index.Find(9), -1);
    index.Insert(9, 5);
    EXPECT_EQ(index.Find(9), 5) << "usable after its room was freed";
}

// MapRowId goes from a model row's id to the id of the row shown there, and GetModelIdShowing goes
// back. An id without an entry stands for itself in both directions.
TEST(TableViewSortingMapTest, RowsLeaveInSortedOrder)
{
    TableViewColumnList columns;
    TableViewSortingMap map(columns);
    EXPECT_EQ(map.MapRowId(7), 7) << "never sorted: itself";
    // Model rows 1, 2, 3 show 3, 1, 2.
    map.Add(1, 3);
    map.Add(2, 1);
    map.Add(3, 2);
    EXPECT_EQ(map.MapRowId(1), 3);
    EXPECT_EQ(map.MapRowId(2), 1);
    EXPECT_EQ(map.MapRowId(9), 9) << "added after the sort: itself";
    EXPECT_EQ(map.GetModelIdShowing(1), 2);
    EXPECT_EQ(map.GetModelIdShowing(9), 9);

    // The id leaves both sides: model row 2, which showed 1, and the shown 2 at model row 3. The
    // remaining sequence 3, 1 is laid over model rows 1 and 3, so row 3 now shows 1.
    map.RemoveRowId(2);
    EXPECT_EQ(map.MapRowId(1), 3);
    EXPECT_EQ(map.MapRowId(3), 1) << "the rest keep their sorted order: 3, 1";
    EXPECT_EQ(map.GetModelIdShowing(1), 3);
    map.RemoveRowId(9);
    EXPECT_EQ(map.GetEntryCount(), 2);
    map.Clear();
    EXPECT_FALSE(map.HasEntries());
    EXPECT_EQ(map.MapRowId(1), 1);
}

// The newest key goes to the front and a fourth drops off the end. Repeating the front key changes
// nothing, but the same column in the other direction is a new key: 4+ 3+ 2- becomes 4- 4+ 3+. An
// unknown column leaves the history alone.
TEST_F(TableTest, SortHistoryKeepsThreeKeys)
{
    for (int id : {1, 2, 3, 4})
        m_Table->AppendColumn(TABLE_COLUMN_TEXT, L"Key", id, 0, TABLE_ALIGN_LEFT);
    // The table already has columns, so FillNames adds none, and the owner has no cells for
    // columns 1 to 4. The rows only have to exist here.
    FillNames(3);
    struct Step
    {
        int columnId;
        bool ascending;
        const char* history;
    } steps[] = {
        {1, true, "1+"},       {2, false, "2- 1+"},    {3, true, "3+ 2- 1+"},  {4, true, "4+ 3+ 2-"},
        {4, true, "4+ 3+ 2-"}, {4, false, "4- 4+ 3+"}, {77, true, "4- 4+ 3+"},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(std::to_string(step.columnId) + (step.ascending ? "+" : "-"));
        m_Table->SortByColumn(step.columnId, step.ascending);
        EXPECT_EQ(HistoryText(Model()->GetSortHistory()), step.history);
    }
}

// Rows equal in the newest key are ordered by the earlier sorts, each in its own direction. Group
// 1 holds 0 delta, 2 echo and 4 charlie, so by name it reads 4, 0, 2; group 2 reads 1, 3, 5.
TEST_F(TableTest, TiesGoToThePreviousKeys)
{
    m_Table->AppendColumn(TABLE_COLUMN_TEXT, L"Name", kNameColumn, 0, TABLE_ALIGN_LEFT);
    m_Table->AppendColumn(TABLE_COLUMN_VALUE, L"Group", kCountColumn, 0, TABLE_ALIGN_LEFT);
    const wchar_t* names[] = {L"delta", L"alpha", L"echo", L"bravo", L"charlie", L"foxtrot"};
    const int groups[] = {1, 2, 1, 2, 1, 2};
    for (int id = 0; id < 6; ++id)
    {
        m_Owner.SetText(kNameColumn, id, names[id]);
        m_Owner.SetValue(kCountColumn, id, groups[id]);
        m_Table->AppendRow(id, false);
    }
    Settle();
    m_Table->SortByColumn(kNameColumn, true);
    m_Table->SortByColumn(kCountColumn, true);
    EXPECT_EQ(ViewOrder(), (std::vector<int>{4, 0, 2, 1, 3, 5})) << "each group by name, ascending";
    m_Table->SortByColumn(kNameColumn, false);
    m_Table->SortByColumn(kCountColumn, false);
    EXPECT_EQ(ViewOrder(), (std::vector<int>{5, 3, 1, 2, 0, 4})) << "each group by name, descending";
    EXPECT_EQ(ModelOrder(), (std::vector<int>{0, 1, 2, 3, 4, 5})) << "the model's rows never move";

    // Index (0, 0) belongs to the first model row, id 0 with the text delta, yet its data is that
    // of row 5.
    const QModelIndex top = View()->model()->index(0, 0);
    EXPECT_EQ(View()->model()->data(top).toString(), QString("foxtrot")) << "the top row shows the row sorted first";
    m_Owner.ClearCounts();
    m_Table->SortByColumn(77, true);
    EXPECT_EQ(ViewOrder(), (std::vector<int>{5, 3, 1, 2, 0, 4})) << "an unknown column sorts nothing";
    EXPECT_EQ(m_Owner.m_Calls["compare"], 0);
}

// Appends made before the events are delivered share one deferred event. Its refresh restores the
// earlier selection or, when rows were added with the select flag, selects those instead, and
// brings the first selected row into view.
TEST_F(TableTest, ABurstOfRowsMakesOneRefresh)
{
    FillNames(40);
    m_Table->SetMultipleSelection(true);
    m_Table->SelectRows({25, 30});
    m_Table->ScrollRowToTop(0);
    // Made after FillNames has settled, so the refresh for the first 40 rows isn't counted.
    DeferredEventCounter counter;
    for (int id = 40; id < 50; ++id)
        m_Table->AppendRow(id, false);
    Settle();
    EXPECT_EQ(counter.m_Count, 1);
    EXPECT_EQ(m_Table->GetSelectedRowIds(), (std::vector<int>{25, 30})) << "the selection made before";
    EXPECT_LE(m_Table->GetTopVisibleRowId(), 25);
    EXPECT_GE(m_Table->GetBottomVisibleRowId(), 25) << "the first selected row is visible";

    m_Table->ScrollRowToTop(0);
    m_Table->AppendRow(60, true);
    m_Table->AppendRow(61, true);
    Settle();
    EXPECT_EQ(counter.m_Count, 2);
    EXPECT_EQ(m_Table->GetSelectedRowIds(), (std::vector<int>{60, 61}));
    EXPECT_GE(m_Table->GetBottomVisibleRowId(), 60) << "scrolled to the first new row";

    m_Table->RemoveAllRows();
    m_Table->AppendRow(70, false);
    m_Table->AppendRow(71, false);
    // The appends above have already scheduled a refresh, which must not replace this selection
    // with one remembered from before.
    m_Table->SelectRows({71});
    Settle();
    EXPECT_EQ(m_Table->GetSelectedRowIds(), std::vector<int>{71}) << "the owner's selection while pending wins";
}

// The steps run one after another on the same table. Rows 3 and 17 are never removed, so they must
// stay selected by id although rows move around them.
TEST_F(TableTest, SortedTablesKeepTheirSelection)
{
    FillNames(20);
    m_Table->SetMultipleSelection(true);
    m_Table->EnableSorting();
    Settle();
    m_Table->SelectRows({3, 17});
    QHeaderView* header = View()->horizontalHeader();
    const QPoint section(header->sectionViewportPosition(0) + 10, header->height() / 2);
    struct Step
    {
        const char* what;
        std::function<void()> action;
    } steps[] = {
        {"header click", [&] { QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, section); }},
        {"header click back", [&] { QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, section); }},
        {"rows arrive",
         [&] {
             for (int id = 20; id < 25; ++id)
             {
                 // Ids 20 to 24 are named name 120 to name 124, which sort between name 12 and
                 // name 13, so the new rows land among the old ones.
                 m_Owner.SetText(kNameColumn, id, (L"name 1" + Kel::String::FromInt(id)).c_str());
                 m_Table->AppendRow(id, false);
             }
         }},
        // Rows shown elsewhere than their model rows: the rows between them show others.
        {"rows leave",
         [&] {
             for (int id : {0, 22, 10, 19})
                 m_Table->RemoveRow(id);
         }},
        {"rows leave together",
         [&] {
             // Four rows go: 1, 24, 12 and 5. Id 99 isn't in the table and the second 1 counts for
             // nothing.
             EXPECT_EQ(m_Table->RemoveRows({1, 24, 99, 12, 1, 5}), 4);
         }},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.what);
        const std::vector<int> before = ViewOrder();
        step.action();
        Settle();
        // Guards against a step that does nothing, after which an unchanged selection would prove
        // nothing.
        EXPECT_NE(ViewOrder(), before);
        std::vector<int> selected = m_Table->GetSelectedRowIds();
        std::sort(selected.begin(), selected.end());
        EXPECT_EQ(selected, (std::vector<int>{3, 17}));
    }
}

// In one reset, which empties Qt's selection: the rows selected are selected again,
// sorted or not, and the rest keep their order.
TEST_F(TableTest, RowsLeavingTogetherKeepTheSelectionAndTheOrder)
{
    FillNames(12);
    m_Table->SetMultipleSelection(true);
    // Each round removes one selected row and two others, which leaves 2 and 9 selected. The
    // second round works on the nine rows left by the first, so its ids avoid 7, 3 and 10.
    const struct
    {
        bool sorted;
        std::vector<int> selected, leaving;
    } rounds[] = {{false, {2, 7, 9}, {7, 3, 10}}, {true, {2, 8, 9}, {8, 1, 11}}};
    for (const auto& round : rounds)
    {
        SCOPED_TRACE(round.sorted ? "sorted" : "unsorted");
        if (round.sorted)
            m_Table->SortByColumn(kNameColumn, false);
        m_Table->SelectRows(round.selected);
        std::vector<int> expected = ViewOrder();
        for (int id : round.leaving)
            expected.erase(std::remove(expected.begin(), expected.end(), id), expected.end());
        EXPECT_EQ(m_Table->RemoveRows(round.leaving), 3);
        Settle();
        EXPECT_EQ(ViewOrder(), expected);
        std::vector<int> selected = m_Table->GetSelectedRowIds();
        std::sort(selected.begin(), selected.end());
        EXPECT_EQ(selected, (std::vector<int>{2, 9}));
    }
    EXPECT_EQ(m_Table->RemoveRows({}), 0);
    EXPECT_EQ(m_Table->RemoveRows({42}), 0);
}

// Until the refresh a new row keeps its model position: 9, inserted at 0, comes first and 8,
// appended, comes last. The refresh then puts name 35 between name 4 and name 3, and name 25
// between name 3 and name 2.
TEST_F(TableTest, NewRowsWaitAtTheirPlaceUntilTheRefresh)
{
    FillNames(5);
    m_Table->SortByColumn(kNameColumn, false);
    ASSERT_EQ(ViewOrder(), (std::vector<int>{4, 3, 2, 1, 0}));
    m_Owner.SetText(kNameColumn, 8, L"name 25");
    m_Owner.SetText(kNameColumn, 9, L"name 35");
    m_Table->AppendRow(8, true);
    m_Table->InsertRow(0, 9, false);
    EXPECT_EQ(ViewOrder(), (std::vector<int>{9, 4, 3, 2, 1, 0, 8})) << "where they were added";
    Settle();
    EXPECT_EQ(ViewOrder(), (std::vector<int>{4, 9, 3, 8, 2, 1, 0})) << "then in their sorted place";
    EXPECT_EQ(m_Table->GetSelectedRowIds(), std::vector<int>{8}) << "the new row selected, not the sort's selection";
    EXPECT_EQ(ModelOrder(), (std::vector<int>{9, 0, 1, 2, 3, 4, 8}));

    EXPECT_TRUE(m_Table->RemoveRow(3));
    EXPECT_EQ(ViewOrder(), (std::vector<int>{4, 9, 8, 2, 1, 0})) << "the rest stay sorted";
}

// Bursts of rows into a sorted table, with ties, inserts, removals and changed values:
// the order shown is always that of sorting everything (ties in model order), while
// a burst of appended rows costs far fewer comparisons than a whole sort.
TEST_F(TableTest, BurstsEndInTheOrderOfAWholeSort)
{
    m_Table->AppendColumn(TABLE_COLUMN_TEXT, L"Key", kNameColumn, 0, TABLE_ALIGN_LEFT);
    std::mt19937 random(7);
    int nextId = 0;
    // Draws one of 50 keys, k0 to k49, so 2000 rows hold about 40 for each key and the order of
    // ties matters.
    auto addRow = [&](bool insert) {
        const int id = nextId++;
        m_Owner.SetText(kNameColumn, id, (L"k" + Kel::String::FromInt(int(random() % 50))).c_str());
        if (insert)
            m_Table->InsertRow(int(random() % (m_Table->GetRowCount() + 1)), id, false);
        else
            m_Table->AppendRow(id, false);
    };
    for (int i = 0; i < 2000; ++i)
        addRow(false);
    Settle();
    struct Burst
    {
        const char* what;
        bool descending;
        std::function<void()> action;
        bool cheap;
    } bursts[] = {
        {"appended", false,
         [&] {
             for (int i = 0; i < 20; ++i)
                 addRow(false);
         },
         true},
        {"inserted", false,
         [&] {
             for (int i = 0; i < 20; ++i)
                 addRow(true);
         },
         true},
        {"removed and appended", false,
         [&] {
             // Ids are drawn from all those given out so far, so some may be gone already and
             // remove nothing.
             for (int i = 0; i < 30; ++i)
                 m_Table->RemoveRow(int(random() % nextId));
             addRow(false);
         },
         true},
        {"values changed", false,
         [&] {
             // The owner's texts change without a word to the table. The old rows may no longer be
             // in order, so merging new ones into them isn't enough and this burst has no limit on
             // comparisons.
             for (int i = 0; i < 5; ++i)
                 m_Owner.SetText(kNameColumn, int(random() % nextId), L"k0");
             addRow(false);
         },
         false},
        {"descending", true,
         [&] {
             for (int i = 0; i < 20; ++i)
                 addRow(true);
         },
         true},
        {"inserted together", false,
         [&] {
             std::vector<int> ids;
             for (int i = 0; i < 20; ++i)
             {
                 ids.push_back(nextId++);
                 m_Owner.SetText(kNameColumn, ids.back(), (L"k" + Kel::String::FromInt(int(random() % 50))).c_str());
             }
             m_Table->InsertRows(int(random() % (m_Table->GetRowCount() + 1)), ids, false);
         },
         true},
    };
    for (const Burst& burst : bursts)
    {
        SCOPED_TRACE(burst.what);
        // The sort comes before ClearCounts, so only the comparisons of the burst and its refresh
        // are counted.
        m_Table->SortByColumn(kNameColumn, !burst.descending);
        m_Owner.ClearCounts();
        burst.action();
        Settle();
        std::vector<int> expected = ModelOrder();
        // Descending reverses the comparison, not the result, so ties stay in model order there
        // too. The table has a single column, so older sort keys tie wherever the current one
        // does.
        std::stable_sort(expected.begin(), expected.end(), [&](int a, int b) {
            const int order =
                CompareLowerCaseTexts(m_Owner.Cell(kNameColumn, a).m_Text, m_Owner.Cell(kNameColumn, b).m_Text);
            return burst.descending ? order > 0 : order < 0;
        });
        EXPECT_EQ(ViewOrder(), expected);
        if (burst.cheap)
        {
            // With 2020 rows the limit is 5040 comparisons. A whole sort of that many rows takes
            // on the order of 2020 x 11, about 22000.
            EXPECT_LT(m_Owner.m_Calls["compare"], 2 * m_Table->GetRowCount() + 1000) << "the added rows were merged in";
        }
    }
}

// Many rows at once are one insertion the view hears of, in their order at the
// position; a sorted table then shows them in place and keeps its selection, or
// selects them when asked.
TEST_F(TableTest, RowsInsertedTogetherAreOneInsertion)
{
    FillNames(10);
    m_Table->SetMultipleSelection(true);
    m_Table->SortByColumn(kNameColumn, false);
    m_Table->SelectRows({3});
    std::vector<std::pair<int, int>> insertions;
    QObject::connect(Model(), &QAbstractItemModel::rowsInserted,
                     [&](const QModelIndex&, int first, int last) { insertions.emplace_back(first, last); });
    for (int id : {20, 21, 22, 30, 31})
        m_Owner.SetText(kNameColumn, id, (L"name " + Kel::String::FromInt(id)).c_str());

    m_Table->InsertRows(4, {20, 21, 22}, false);
    EXPECT_EQ(insertions, (std::vector<std::pair<int, int>>{{4, 6}}));
    EXPECT_EQ(ModelOrder(), (std::vector<int>{0, 1, 2, 3, 20, 21, 22, 4, 5, 6, 7, 8, 9}));
    Settle();
    EXPECT_EQ(ViewOrder(), (std::vector<int>{9, 8, 7, 6, 5, 4, 3, 22, 21, 20, 2, 1, 0}));
    EXPECT_EQ(m_Table->GetSelectedRowIds(), std::vector<int>{3});

    // Inserting at the row count appends. The empty list that follows announces nothing, so the
    // number of insertions stays at two.
    m_Table->InsertRows(m_Table->GetRowCount(), {30, 31}, true);
    m_Table->InsertRows(0, {}, true);
    EXPECT_EQ(insertions.size(), 2u);
    Settle();
    std::vector<int> selected = m_Table->GetSelectedRowIds();
    std::sort(selected.begin(), selected.end());
    EXPECT_EQ(selected, (std::vector<int>{30, 31}));
    EXPECT_EQ(ViewOrder().front(), 9);
}

// The comparison answers -1, 0 or 1 at random, even for the same two rows, which breaks the
// ordering rules std::sort depends on. Whatever the answers are, the table has to show each row
// exactly once.
TEST_F(TableTest, AContradictoryComparisonKeepsEveryRow)
{
    FillNames(300);
    std::mt19937 random(11);
    m_Owner.m_Compare = [&](int, int, int) { return int(random() % 3) - 1; };
    int nextId = 1000;
    for (bool ascending : {true, false, true})
    {
        m_Table->SortByColumn(kNameColumn, ascending);
        for (int i = 0; i < 10; ++i)
            m_Table->InsertRow(i * 7, nextId++, i % 2 == 0);
        Settle();
        std::vector<int> shown = ViewOrder();
        std::vector<int> model = ModelOrder();
        // The order itself can't be predicted, so both lists are sorted by id; a lost or doubled
        // row would make them differ.
        std::sort(shown.begin(), shown.end());
        std::sort(model.begin(), model.end());
        EXPECT_EQ(shown, model) << "every row shown once";
    }
}

// The table is destroyed between the appends and their refresh, so Settle must not bring the
// refresh to a table that is gone.
TEST_F(TableTest, ATableGoesWithARefreshPending)
{
    FillNames(10);
    m_Table->SortByColumn(kNameColumn, true);
    m_Table->SelectRows({4});
    for (int id = 10; id < 20; ++id)
        m_Table->AppendRow(id, true);
    // Fetched while the table exists, as View goes through it.
    QTableView* view = View();
    m_Table.reset();
    Settle();
    EXPECT_EQ(view->model(), nullptr) << "the view the page still holds is left without rows";
    EXPECT_FALSE(view->grab().isNull());
}
