/*
 * Runs TableViewControl over real QTableViews and compares its answers with what the view shows.
 * The control holds rows as ids and asks the owner for the cells' contents, so a test first sets
 * the owner's answers, then changes the table, lets Settle deliver what Qt has posted, and reads
 * the view. Most tests use the fixture's table; two make their own control, over a label and over
 * a view that outlives it. The order of cell values is also tested apart from the table.
 */
#include "TableViewFixture.h"

#include "Gui/Controls/TableViewValueOrder.h"
#include "Gui/Controls/TemporaryTableViewItem.h"
#include "TestSupport/Gui/PixelHelpers.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QLabel>
#include <QScrollBar>
#include <algorithm>
#include <climits>

using TableTests::kCountColumn;
using TableTests::kFlagColumn;
using TableTests::kNameColumn;
using TableTests::TableTest;

namespace {

// As a person double-clicks: QTest's double click alone is only the second press.
void DoubleClick(QWidget* widget, const QPoint& at)
{
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseDClick(widget, Qt::LeftButton, Qt::NoModifier, at);
    // Ends the second press, so that the next event does not find the button still down.
    QTest::mouseRelease(widget, Qt::LeftButton, Qt::NoModifier, at);
}

// For comparisons whose answer is promised by its sign and not by its size.
int Sign(int value)
{
    return value < 0 ? -1 : (value > 0 ? 1 : 0);
}

// Reads the titles in the model's column order, which moving a header section would not change.
std::vector<std::string> HeaderTitles(QTableView* view)
{
    std::vector<std::string> titles;
    for (int column = 0; column < view->model()->columnCount(); ++column)
        titles.push_back(view->model()->headerData(column, Qt::Horizontal).toString().toStdString());
    return titles;
}

} // namespace

TEST_F(TableTest, RowsKeepTheirHeightAsTheyComeAndGo)
{
    FillNames(5);
    // -1 means that no height is set, which is why it is refused as a height below.
    EXPECT_EQ(m_Table->GetRowHeight(), -1);
    EXPECT_EQ(View()->rowHeight(4), 20) << "rows are 20 high while no height is set";
    EXPECT_FALSE(m_Table->SetRowHeight(-1));
    EXPECT_TRUE(m_Table->SetRowHeight(12));
    EXPECT_FALSE(m_Table->SetRowHeight(12)) << "the same height again changes nothing";
    EXPECT_EQ(m_Table->GetRowHeight(), 12);

    // The steps run on one table and leave it with 5, 3, 5 and 1 rows in turn. The height has to
    // hold for rows made after it was set, even once the table has been empty.
    struct Step
    {
        const char* what;
        std::function<void()> action;
    } steps[] = {
        {"set", [] {}},
        {"rows removed",
         [&] {
             m_Table->RemoveRow(3);
             m_Table->RemoveRow(4);
         }},
        {"rows added",
         [&] {
             m_Table->AppendRow(7, false);
             m_Table->InsertRow(0, 8, false);
         }},
        {"all removed and added again",
         [&] {
             m_Table->RemoveAllRows();
             m_Table->AppendRow(1, false);
         }},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.what);
        step.action();
        Settle();
        for (int row = 0; row < m_Table->GetRowCount(); ++row)
            EXPECT_EQ(View()->rowHeight(row), 12) << "row " << row;
    }
    m_Table->SetRowHeightAt(0, 33);
    // These calls take positions, not ids: the single row left has id 1 but sits at position 0.
    // Position 5 has no row and is passed over.
    m_Table->SetRowHeightAt(5, 33);
    EXPECT_EQ(View()->rowHeight(0), 33);
    EXPECT_EQ(m_Table->GetRowHeight(), 12) << "one row's height is not stored";
}

TEST_F(TableTest, ColumnsGoWhereTheyAreInserted)
{
    m_Table->AppendColumn(TABLE_COLUMN_TEXT, L"A", 1, 0, TABLE_ALIGN_LEFT);
    m_Table->AppendColumn(TABLE_COLUMN_TEXT, L"B", 2, 0, TABLE_ALIGN_LEFT);
    struct Case
    {
        // Positions outside the columns are moved to the nearer end: 99 appends and -5 goes in
        // front. The 2 then puts "E" before what was the third column.
        int position;
        const wchar_t* title;
        std::vector<std::string> expected;
    } cases[] = {
        {99, L"C", {"A", "B", "C"}},
        {-5, L"D", {"D", "A", "B", "C"}},
        {2, L"E", {"D", "A", "E", "B", "C"}},
    };
    // The ids go on from the two columns above: "C" gets 3, "D" 4 and "E" 5.
    int id = 3;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.position);
        EXPECT_TRUE(m_Table->InsertColumn(c.position, TABLE_COLUMN_VALUE, c.title, id++, 0, TABLE_ALIGN_LEFT));
        EXPECT_EQ(HeaderTitles(View()), c.expected);
    }
    m_Table->AppendColumn(TABLE_COLUMN_TEXT, L"F", id, 0, TABLE_ALIGN_LEFT);
    EXPECT_EQ(HeaderTitles(View()).back(), "F");
    // Starts as a value no column has, so the checks show that the call wrote to it.
    auto type = static_cast<TableViewColumnType>(-1);
    // 5 is the id of "E", a value column. Taken as a position it would be "F", a text column.
    EXPECT_TRUE(m_Table->GetColumnType(5, type));
    EXPECT_EQ(type, TABLE_COLUMN_VALUE);
    // An unknown id answers false but still writes the text type, so a caller that ignores the
    // answer does not read its old value.
    EXPECT_FALSE(m_Table->GetColumnType(77, type));
    EXPECT_EQ(type, TABLE_COLUMN_TEXT);
}

TEST_F(TableTest, HeaderTitlesAndAlignment)
{
    m_Table->AppendColumn(TABLE_COLUMN_TEXT, L"Left", 1, 0, TABLE_ALIGN_LEFT);
    m_Table->AppendColumn(TABLE_COLUMN_TEXT, L"Centre", 2, 0, TABLE_ALIGN_CENTER);
    m_Table->AppendColumn(TABLE_COLUMN_TEXT, L"Right", 3, 0, TABLE_ALIGN_RIGHT);
    m_Table->AppendColumn(TABLE_COLUMN_TEXT, L"Odd", 4, 0, static_cast<TableViewColumnAlignment>(7));
    // Qt's alignment flags: 0x1 is left, 0x2 right, and 0x84 centres both ways. The last column's
    // alignment is none of the known ones and falls back to left.
    const int expected[] = {0x1, 0x84, 0x2, 0x1};
    QAbstractItemModel* model = View()->model();
    for (int column = 0; column < 4; ++column)
    {
        SCOPED_TRACE(column);
        EXPECT_EQ(model->headerData(column, Qt::Horizontal, Qt::TextAlignmentRole).toInt(), expected[column]);
    }
    EXPECT_FALSE(model->headerData(0, Qt::Vertical, Qt::DisplayRole).isValid());
    // Column 9 does not exist; it reads as left-aligned with an empty title.
    EXPECT_FALSE(model->headerData(9, Qt::Horizontal, Qt::TextAlignmentRole).toInt() != 0x1);
    EXPECT_EQ(model->headerData(9, Qt::Horizontal).toString(), QString());
}

TEST_F(TableTest, DefaultComparisonByColumnType)
{
    // The ids differ from the positions on purpose: a comparison that took the column by position
    // would use the wrong type.
    m_Table->AppendColumn(TABLE_COLUMN_CHECK_BOX, L"On", 2, 0, TABLE_ALIGN_LEFT);
    m_Table->AppendColumn(TABLE_COLUMN_EDITABLE_VALUE, L"Edit", 4, 0, TABLE_ALIGN_LEFT);
    m_Table->AppendColumn(TABLE_COLUMN_VALUE, L"Count", 5, 0, TABLE_ALIGN_LEFT);
    m_Table->AppendColumn(TABLE_COLUMN_TEXT, L"Name", 0, 0, TABLE_ALIGN_LEFT);
    m_Table->AppendColumn(TABLE_COLUMN_CHOICE, L"Pick", 3, 0, TABLE_ALIGN_LEFT);
    m_Table->AppendColumn(TABLE_COLUMN_CUSTOM, L"Own", 6, 0, TABLE_ALIGN_LEFT);
    m_Table->AppendColumn(static_cast<TableViewColumnType>(9), L"Other", 9, 0, TABLE_ALIGN_LEFT);
    struct Case
    {
        const char* what;
        int column;
        TableViewControlItemData a;
        TableViewControlItemData b;
        int rowA;
        int rowB;
        int expected;
    };
    // The three helpers fill the one field their column type is compared by and leave the others
    // at their defaults.
    auto checked = [](bool on) {
        TableViewControlItemData data;
        data.m_Checked = on;
        return data;
    };
    auto value = [](int v) {
        TableViewControlItemData data;
        data.m_Value = v;
        return data;
    };
    auto text = [](const wchar_t* t) {
        TableViewControlItemData data;
        data.m_Text = t;
        return data;
    };
    // Value columns answer with the difference, held at the limits of int: 5 and -3 give 8, while
    // INT_MIN against 1 stays INT_MIN instead of wrapping round to a positive number. Text is
    // compared without case, so "Zeta" comes after "alpha" although Z has the lower code. Custom
    // columns ignore the contents and go by row id.
    const Case cases[] = {
        {"checked above unchecked", 2, checked(true), checked(false), 1, 2, 1},
        {"unchecked below checked", 2, checked(false), checked(true), 1, 2, -1},
        {"both checked", 2, checked(true), checked(true), 1, 2, 0},
        {"value difference", 4, value(5), value(-3), 1, 2, 8},
        {"INT_MIN below 1", 5, value(INT_MIN), value(1), 1, 2, INT_MIN},
        {"INT_MAX above -1", 5, value(INT_MAX), value(-1), 1, 2, INT_MAX},
        {"case ignored", 0, text(L"abc"), text(L"ABD"), 1, 2, -1},
        {"Zeta after alpha", 0, text(L"Zeta"), text(L"alpha"), 1, 2, 1},
        {"equal but for case", 3, text(L"\u00C9clair"), text(L"\u00E9CLAIR"), 1, 2, 0},
        {"custom by row id", 6, text(L"z"), text(L"a"), 1, 2, -1},
        {"custom equal ids", 6, text(L"z"), text(L"a"), 2, 2, 0},
        {"unknown type", 9, value(1), value(2), 1, 2, 0},
        {"unknown column", 77, value(1), value(2), 1, 2, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        m_Owner.m_Cells[{c.column, c.rowA}] = c.a;
        if (c.rowB != c.rowA)
            m_Owner.m_Cells[{c.column, c.rowB}] = c.b;
        // The qualified name calls the callback's default comparison, past any override in the
        // recording owner.
        const int answer = m_Owner.TableViewControlCallback::CompareRows(m_Table.get(), c.column, c.rowA, c.rowB);
        // For the two value columns the exact difference is checked, for the others just the
        // direction.
        if (c.column == 4 || c.column == 5)
            EXPECT_EQ(answer, c.expected);
        else
            EXPECT_EQ(Sign(answer), c.expected);
    }
    EXPECT_EQ(m_Owner.TableViewControlCallback::CompareRows(nullptr, 0, 1, 2), 0);
}

// Against lower-casing both whole texts with Qt and comparing code points.
TEST(TableViewValueOrder, TextOrderIsThatOfTheLowerCasedTexts)
{
    const QString texts[] = {
        "",
        "a",
        "A",
        "abc",
        "ABD",
        "Zeta",
        "alpha",
        "stra\u00DFe",
        "STRASSE",
        "z",
        "\u00C9tat",
        "\u00E9TAT",
        "\u0130stanbul",
        "istanbul",
        "\u03A3\u039F\u03A3",
        "\u03C3\u03BF\u03C2",
        "ab\u00C9",
        "AB\u00E9c",
        "\U0001D400x",
        "\U0001D400X",
        "a\u0080",
        "A\u007F",
        // Around the 16 characters a LowerCaseTextKey packs, and what it cannot pack.
        "abcdefgh",
        "ABCDEFGHi",
        "abcdefghijklmnop",
        "ABCDEFGHIJKLMNOP",
        "abcdefghijklmnopq",
        "ABCDEFGHIJKLMNOPQ",
        "abcdefghijklmnoP\u00C9",
        "student-0000000001",
        "STUDENT-00000000015",
        "student-0000000002",
        "\u212Aelvin",
        "kelvin",
        "k\u212Alvin",
    };
    // Each pair is met in both orders and each text also meets itself, so an answer that does not
    // turn its sign with the arguments, or is not 0 for equal texts, is caught.
    for (const QString& left : texts)
        for (const QString& right : texts)
        {
            SCOPED_TRACE(left.toStdString() + " / " + right.toStdString());
            // Compared as code points, because in UTF-16 a surrogate pair would sort below some
            // single units of lower code points.
            const QVector<uint> l = left.toLower().toUcs4();
            const QVector<uint> r = right.toLower().toUcs4();
            // lexicographical_compare tells only "less", so it is run both ways; if neither holds,
            // the texts are equal. A text that begins another sorts before it.
            const int oracle = std::lexicographical_compare(l.begin(), l.end(), r.begin(), r.end())
                                   ? -1
                                   : (std::lexicographical_compare(r.begin(), r.end(), l.begin(), l.end()) ? 1 : 0);
            const Kel::String a = FromQString(left);
            const Kel::String b = FromQString(right);
            EXPECT_EQ(CompareLowerCaseTexts(a, b), oracle);
            // The form with keys has to agree with the plain one, also where the keys tie or a
            // text could not be packed.
            EXPECT_EQ(CompareLowerCaseTexts(LowerCaseTextKey::Of(a), a, LowerCaseTextKey::Of(b), b), oracle) << "keyed";
        }
}

TEST_F(TableTest, RowIdsOfEveryKind)
{
    m_Table->AppendColumn(TABLE_COLUMN_TEXT, L"Name", kNameColumn, 0, TABLE_ALIGN_LEFT);
    std::vector<int> ids;
    for (int id = 0; id <= 100; ++id)
        ids.push_back(id);
    // With 0 to 100 this makes 107 rows: small ids in sequence, large ones with wide gaps, and
    // negative ones.
    ids.insert(ids.end(), {500, 2000000000, INT_MAX, -1, -7, INT_MIN});
    for (int id : ids)
    {
        m_Owner.SetText(kNameColumn, id, (L"row " + Kel::String::FromInt(id)).c_str());
        m_Table->AppendRow(id, false);
    }
    Settle();
    ASSERT_EQ(m_Table->GetRowCount(), static_cast<int>(ids.size()));
    EXPECT_EQ(ViewOrder(), ids);
    struct Case
    {
        int id;
        // Whether the id is in the model's map from ids to items. Removal goes through that map,
        // while updating and selecting find the row by the id it shows and so work for negative
        // ids too.
        bool registered;
    } cases[] = {{0, true},          {64, true},      {100, true}, {500, true},
                 {2000000000, true}, {INT_MAX, true}, {-7, false}, {INT_MIN, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.id);
        EXPECT_TRUE(m_Table->UpdateRow(c.id)) << "every row is found by the id it shows";
        EXPECT_TRUE(m_Table->SelectRows({c.id}));
        EXPECT_EQ(m_Table->GetSelectedRowIds(), std::vector<int>{c.id});
        EXPECT_EQ(Model()->GetItemById(TemporaryTableViewItem(c.id)) != nullptr, c.registered);
        EXPECT_EQ(m_Table->RemoveRow(c.id), c.registered) << "ids below 0 never enter the map";
    }
    EXPECT_FALSE(m_Table->RemoveRow(12345));
    EXPECT_FALSE(m_Table->UpdateRow(12345));
    // Six of the eight cases were registered and removed, leaving 101; the rows -7 and INT_MIN are
    // still there.
    EXPECT_EQ(m_Table->GetRowCount(), static_cast<int>(ids.size()) - 6);
    // -1 is the root item's id, so looking it up gives the root and not the row that shows -1.
    EXPECT_EQ(Model()->GetItemById(TemporaryTableViewItem(-1)), Model()->GetRootItem());
    // Also takes the rows with negative ids, which RemoveRow could not.
    m_Table->RemoveAllRows();
    EXPECT_EQ(m_Table->GetRowCount(), 0);
}

TEST_F(TableTest, DuplicateIdsKeepEveryRow)
{
    m_Table->AppendColumn(TABLE_COLUMN_TEXT, L"Name", kNameColumn, 0, TABLE_ALIGN_LEFT);
    m_Owner.SetText(kNameColumn, 5, L"five");
    m_Owner.SetText(kNameColumn, 3, L"three");
    for (int id : {5, 3, 5})
        m_Table->AppendRow(id, false);
    // By name the two rows of id 5 ("five") come above "three", so the topmost row for id 5 is at
    // the top of the view.
    m_Table->SortByColumn(kNameColumn, true);
    Settle();
    EXPECT_EQ(m_Table->GetRowCount(), 3);
    EXPECT_TRUE(m_Table->SelectRows({5}));
    EXPECT_EQ(m_Table->GetSelectedRowCount(), 1) << "one row per id, the topmost";
    EXPECT_TRUE(m_Table->RemoveRow(5));
    EXPECT_TRUE(m_Table->RemoveRow(3));
    // The map holds one row for an id. After its removal the other row is still shown and still
    // reads 5, but RemoveRow no longer reaches it; RemoveAllRows below does.
    EXPECT_FALSE(m_Table->RemoveRow(5)) << "the later row took the id over; the earlier one left with it";
    EXPECT_EQ(m_Table->GetRowCount(), 1);
    EXPECT_EQ(ViewOrder(), std::vector<int>{5});
    m_Table->RemoveAllRows();
    EXPECT_EQ(m_Table->GetRowCount(), 0);
}

TEST_F(TableTest, ColumnWidthsAreAppliedOnce)
{
    m_Table->AppendColumn(TABLE_COLUMN_TEXT, L"Wide", kNameColumn, 120, TABLE_ALIGN_LEFT);
    m_Table->AppendColumn(TABLE_COLUMN_TEXT, L"Qt's", kCountColumn, 0, TABLE_ALIGN_LEFT);
    Settle();
    // A width of 0 leaves the column to Qt, so Qt's own width is kept for comparison.
    const int qtWidth = View()->columnWidth(1);
    // -1 until a cell has been asked for. The requested widths wait for that moment, which is why
    // column 0 is not 120 wide yet.
    EXPECT_EQ(Model()->GetPreparedColumns(), -1) << "no row, no cell asked";
    EXPECT_NE(View()->columnWidth(0), 120);

    FillNames(3);
    EXPECT_EQ(View()->columnWidth(0), 120) << "applied when the first row is shown";
    EXPECT_EQ(View()->columnWidth(1), qtWidth);
    // Stands in for the user dragging the header. The row and the column added next must not bring
    // the 120 back.
    View()->horizontalHeader()->resizeSection(0, 150);
    m_Table->AppendRow(3, false);
    // Goes in front of both columns, so "Wide" moves to position 1 and "Qt's" to 2. Just the new
    // column may receive its requested width.
    m_Table->InsertColumn(0, TABLE_COLUMN_TEXT, L"New", kFlagColumn, 70, TABLE_ALIGN_LEFT);
    Settle();
    EXPECT_EQ(View()->columnWidth(0), 70) << "a column inserted before shown ones gets its width";
    EXPECT_EQ(View()->columnWidth(1), 150) << "the user's width stays";
    EXPECT_EQ(View()->columnWidth(2), qtWidth);

    EXPECT_TRUE(m_Table->SetColumnWidth(kCountColumn, 90));
    // False means that nothing changed: the width is the same already, or, in the next call, no
    // column has the id.
    EXPECT_FALSE(m_Table->SetColumnWidth(kCountColumn, 90));
    EXPECT_FALSE(m_Table->SetColumnWidth(77, 90));
    EXPECT_EQ(View()->columnWidth(2), 90);
    m_Table->StretchLastColumn();
    Settle();
    // The last column's left edge plus its width is the viewport's right edge, so no gap is left.
    EXPECT_EQ(View()->columnViewportPosition(2) + View()->columnWidth(2), View()->viewport()->width());
}

TEST_F(TableTest, SelectRowsScrollsTheUpperOneToTheTop)
{
    FillNames(100);
    m_Table->SetMultipleSelection(true);
    // The ids are given lowest row first, but the scrolling goes by the order in the view, so 40
    // and not 70 ends at the top. The selected ids come back in view order too.
    EXPECT_TRUE(m_Table->SelectRows({70, 40}));
    EXPECT_EQ(m_Table->GetSelectedRowIds(), (std::vector<int>{40, 70}));
    EXPECT_EQ(m_Table->GetTopVisibleRowId(), 40) << "the upper one at the top";

    // For a single row the view scrolls just far enough, so the last row ends at the bottom edge.
    EXPECT_TRUE(m_Table->SelectRows({99}));
    EXPECT_EQ(m_Table->GetSelectedRowIds(), std::vector<int>{99});
    EXPECT_EQ(m_Table->GetBottomVisibleRowId(), 99) << "one row is only made visible";
    EXPECT_NE(m_Table->GetTopVisibleRowId(), 99);

    EXPECT_FALSE(m_Table->SelectRows({}));
    EXPECT_EQ(m_Table->GetSelectedRowCount(), 0);
    // Makes a selection first, so that the next call has something to clear although it answers
    // false.
    m_Table->SelectRows({3});
    EXPECT_FALSE(m_Table->SelectRows({1000}));
    EXPECT_EQ(m_Table->GetSelectedRowCount(), 0) << "ids no row shows clear the selection";
}

TEST_F(TableTest, VisibleRowsAndPoints)
{
    FillNames(100);
    ASSERT_TRUE(m_Table->ScrollRowToTop(10));
    const int visible = View()->viewport()->height() / 20;
    EXPECT_EQ(m_Table->GetTopVisibleRowId(), 10);
    // Rows are 20 high and row 10 is at the top. A viewport of 210 holds 10 whole rows and part of
    // row 20, so 10 + 10; one of exactly 200 ends with row 19, hence the 1 taken off.
    EXPECT_EQ(m_Table->GetBottomVisibleRowId(), 10 + visible - (View()->viewport()->height() % 20 == 0 ? 1 : 0))
        << "the last row within the viewport, not one under the header's height";
    ASSERT_TRUE(m_Table->ScrollRowToBottom(50));
    // The whole of row 50 has to be within the viewport, not just its upper edge.
    EXPECT_LE(View()->rowViewportPosition(50) + 20, View()->viewport()->height());
    EXPECT_LE(m_Table->GetBottomVisibleRowId() - 50, 1) << "row 50 at the bottom, perhaps a part of 51 below";
    // Ids and positions are the same in this table, so the control's answer can be compared with
    // the view's row.
    EXPECT_EQ(m_Table->GetRowAtPoint(GuiPoint(5, 0)), View()->rowAt(0));
    EXPECT_EQ(m_Table->GetRowIdAt(7), 7);
    EXPECT_EQ(m_Table->GetRowIdAt(100), -1);
    EXPECT_EQ(m_Table->GetRowIdAt(-1), -1);
    EXPECT_FALSE(m_Table->ScrollRowToTop(1000));

    m_Table->RemoveAllRows();
    // With no rows there is no id to name, and the answer is -1.
    EXPECT_EQ(m_Table->GetTopVisibleRowId(), -1);
    EXPECT_EQ(m_Table->GetRowAtPoint(GuiPoint(5, 5)), -1);
}

TEST_F(TableTest, UpdateRowRepaintsEveryCellOfThatRowOnly)
{
    m_Table->AppendColumn(TABLE_COLUMN_TEXT, L"A", 1, 0, TABLE_ALIGN_LEFT);
    m_Table->AppendColumn(TABLE_COLUMN_VALUE, L"B", 2, 0, TABLE_ALIGN_LEFT);
    m_Table->AppendColumn(TABLE_COLUMN_TEXT, L"C", 3, 0, TABLE_ALIGN_LEFT);
    for (int id = 0; id < 5; ++id)
        m_Table->AppendRow(id, false);
    Settle();
    // Forgets the questions of the first painting, so that what follows counts the repaint alone.
    m_Owner.ClearCounts();
    EXPECT_TRUE(m_Table->UpdateRow(2));
    // The repaint is posted, not done inside UpdateRow; without this nothing would have been asked
    // yet.
    Settle();
    // Row 2 is asked for once per column, three times in all. The total below is also 3, which
    // leaves no room for other rows.
    EXPECT_EQ(std::count(m_Owner.m_AskedRows.begin(), m_Owner.m_AskedRows.end(), 2), 3);
    EXPECT_EQ(m_Owner.m_AskedRows.size(), 3u) << "the other rows are not asked again";
}

TEST_F(TableTest, ClicksDoubleClicksKeysAndMenus)
{
    m_Table->AppendColumn(TABLE_COLUMN_TEXT, L"Name", kNameColumn, 100, TABLE_ALIGN_LEFT);
    m_Table->AppendColumn(TABLE_COLUMN_VALUE, L"Count", kCountColumn, 80, TABLE_ALIGN_LEFT);
    FillNames(4);
    // Descending, so position 0 shows id 3 and position 1 id 2; a callback given the position
    // instead of the id would be seen in the log.
    m_Table->SortByColumn(kNameColumn, false);
    Settle();
    ASSERT_EQ(m_Table->GetRowIdAt(0), 3);
    m_Owner.ClearCounts();

    QWidget* viewport = View()->viewport();
    // Top row, second column: reported as column id 11 and row id 3, with the point 7,3 measured
    // from the cell and not from the viewport.
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, CellCorner(0, 1) + QPoint(7, 3));
    DoubleClick(viewport, CellCorner(1, 0) + QPoint(2, 2));
    m_Owner.m_HandlesKeys = true;
    QTest::keyClick(View(), Qt::Key_A);
    // The fourth row is 20 high, so this point lies 20 below its lower edge, where there is no
    // row. The menu is still reported, with the point as given.
    const QPoint below(30, View()->rowViewportPosition(3) + 40);
    QContextMenuEvent menu(QContextMenuEvent::Mouse, below, viewport->mapToGlobal(below));
    QApplication::sendEvent(viewport, &menu);

    // The selection changes on the press and the click is reported on the release, so "selection"
    // comes first. The double click brings an ordinary click before it.
    const std::vector<std::string> expected = {
        "selection",
        "click 11 3 7,3",
        "selection",
        "click 10 2 2,2",
        "double 10 2",
        "key 65 x1",
        "menu 30," + std::to_string(below.y()),
    };
    EXPECT_EQ(m_Owner.m_Log, expected) << "rows are named by the id shown; the point is from the cell's corner";
}

TEST_F(TableTest, AControlWithoutTableKeepsItsRows)
{
    // A widget with the id exists but is no table view, so the control has no view to work with.
    QLabel* label = new QLabel(m_PageWidget.get());
    label->setProperty("KelId", 77);
    TableViewControl table(m_Page.get(), &m_Owner, 77);
    EXPECT_EQ(table.GetQTableView(), nullptr);
    EXPECT_TRUE(table.AppendColumn(TABLE_COLUMN_TEXT, L"Name", kNameColumn, 50, TABLE_ALIGN_LEFT));
    EXPECT_TRUE(table.AppendRow(4, true));
    // Rows, columns, row height and column width are kept by the control itself and go on working.
    // What needs a view, such as selecting, scrolling or sorting, answers false, empty or -1.
    EXPECT_TRUE(table.InsertRow(0, 2, false));
    EXPECT_EQ(table.GetRowCount(), 2);
    std::vector<int> ids;
    table.GetRowIdsInViewOrder(ids);
    EXPECT_EQ(ids, (std::vector<int>{2, 4}));
    EXPECT_TRUE(table.SetRowHeight(25));
    EXPECT_EQ(table.GetRowHeight(), 25);
    EXPECT_TRUE(table.SetColumnWidth(kNameColumn, 60));
    EXPECT_TRUE(table.GetSelectedRowIds().empty());
    EXPECT_FALSE(table.SelectRows({4}));
    EXPECT_FALSE(table.UpdateRow(4));
    EXPECT_FALSE(table.ScrollRowToTop(4));
    EXPECT_FALSE(table.EnableSorting());
    EXPECT_FALSE(table.SortByColumn(kNameColumn, true));
    // Asks the view, so the answer is -1 although two rows are held and listed above.
    EXPECT_EQ(table.GetRowIdAt(0), -1);
    EXPECT_EQ(table.GetTopVisibleRowId(), -1);
    Settle();
    EXPECT_TRUE(table.RemoveRow(4));
    EXPECT_EQ(table.GetRowCount(), 1);
}

TEST_F(TableTest, AFormOutlivesItsControl)
{
    auto* view = new QTableView(m_PageWidget.get());
    view->setProperty("KelId", 78);
    view->resize(200, 100);
    view->show();
    // Kept to check that the control puts Qt's delegate back when it goes.
    QAbstractItemDelegate* qtDelegate = view->itemDelegate();
    {
        TableViewControl table(m_Page.get(), &m_Owner, 78);
        ASSERT_EQ(table.GetQTableView(), view);
        EXPECT_NE(view->itemDelegate(), qtDelegate);
        EXPECT_TRUE(view->verticalHeader()->isHidden());
        EXPECT_EQ(view->selectionBehavior(), QAbstractItemView::SelectRows);
        table.AppendColumn(TABLE_COLUMN_EDITABLE_TEXT, L"Name", kNameColumn, 0, TABLE_ALIGN_LEFT);
        m_Owner.SetText(kNameColumn, 1, L"one");
        table.AppendRow(1, true);
        Settle();
        // Leaves a cell editor open while the control is destroyed, when the delegate and the
        // model behind it go too.
        view->edit(view->model()->index(0, 0));
    }
    EXPECT_EQ(view->itemDelegate(), qtDelegate);
    // Grabbing paints the view, which would use any pointer to the control's model or delegate
    // left in it.
    EXPECT_FALSE(view->grab().isNull()) << "the view paints without the control's objects";
    // Delivers events still posted from the control's lifetime, now that it is gone.
    Settle();
}

TEST_F(TableTest, BadOwnerAnswers)
{
    m_Table->AppendColumn(TABLE_COLUMN_TEXT, L"Name", kNameColumn, 200, TABLE_ALIGN_LEFT);
    m_Table->AppendColumn(TABLE_COLUMN_CUSTOM, L"Own", kFlagColumn, 0, TABLE_ALIGN_LEFT);
    // 1,048,576 characters, of which the cell passes on 4,096.
    const std::wstring huge(1 << 20, L'x');
    m_Owner.SetText(kNameColumn, 0, huge.c_str());
    m_Owner.SetText(kNameColumn, 1, L"<i>W</i>");
    m_Owner.SetText(kNameColumn, 2, L"W");
    m_Owner.SetText(kFlagColumn, 0, L"");
    for (int id = 0; id < 3; ++id)
        m_Table->AppendRow(id, false);
    // Narrowed to nothing before the first painting, so the custom column's drawing callback has
    // no area to be called for.
    View()->setColumnWidth(1, 0);
    Settle();
    const QImage image = View()->viewport()->grab().toImage();
    TestSupport::SaveImageOnFailure keep(image, "bad-answers");
    // Taken near the right end of the 200 wide column in the row that holds a single W, where no
    // text reaches.
    const QRgb background = TestSupport::ColorAt(image, 195, View()->rowViewportPosition(2) + 10);
    auto inkWidth = [&](int row) {
        return TestSupport::InkBounds(image.copy(0, View()->rowViewportPosition(row), 200, 20), background).width();
    };
    // As plain text row 1 shows eight characters against one; read as markup it would be a slanted
    // W about as wide as row 2's.
    EXPECT_GT(inkWidth(1), 3 * inkWidth(2)) << "markup shows as the characters it is";
    EXPECT_EQ(m_Owner.m_Calls["draw"], 0) << "an owner-drawn cell of width 0 is not drawn";

    EXPECT_EQ(View()->model()->data(View()->model()->index(0, 0)).toString().size(), 4096)
        << "a cell shows the start of a huge text";

    // From here the owner declines to answer. The cell becomes an invalid value, the painting has
    // to cope with that, and the rows stay, as their number does not depend on the owner.
    m_Owner.m_AnswersData = false;
    View()->viewport()->repaint();
    EXPECT_FALSE(View()->model()->data(View()->model()->index(0, 0)).isValid());
    EXPECT_EQ(m_Table->GetRowCount(), 3);
}
