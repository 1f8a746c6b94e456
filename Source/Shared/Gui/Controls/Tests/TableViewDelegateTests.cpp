/*
 * Drives a table view's item delegate with real mouse, key and paint events and checks what
 * reaches the owner, the object that supplies the cell data and receives the edits. A test adds
 * columns, fills the owner's cells, appends rows by id and settles the view before it touches a
 * cell. Edits then travel from an editor or a click through the delegate to the owner, where call
 * counts, log lines and stored values show the outcome. Columns and rows are named to the owner by
 * id but to the view by position, and several tests keep the two different on purpose.
 */
#include "TableViewFixture.h"

#include "Gui/Controls/TableViewItemDelegateQObject.h"
#include "TestSupport/Gui/PixelHelpers.h"

#include <QAbstractItemDelegate>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QStyleOptionButton>

using TableTests::kCountColumn;
using TableTests::kFlagColumn;
using TableTests::kNameColumn;
using TableTests::TableTest;

namespace {

class DelegateTest : public TableTest
{
protected:
    // Opens the editor of the cell as a double click does; null when none opened.
    template <typename Editor>
    Editor* OpenEditor(int row, int column)
    {
        // The search below returns the first child of the wanted type, and Qt deletes closed
        // editors later rather than at once. An earlier editor must therefore be committed and
        // settled before the next is opened, or the old one could be found instead.
        View()->edit(View()->model()->index(row, column));
        return View()->viewport()->findChild<Editor*>();
    }
    // Commits the open editor and closes it, as Return does.
    void Commit(QWidget* editor)
    {
        // Qt's item delegates answer Return with a queued call, so the owner's data and counts are
        // to be read only after settling. The editor pointer must not be used again once this
        // returns.
        QTest::keyClick(editor, Qt::Key_Return);
        Settle();
    }
    // Whether an editor is open on the cell.
    bool Editing(int row, int column) { return View()->indexWidget(View()->model()->index(row, column)) != nullptr; }
};

} // namespace

TEST_F(DelegateTest, ClickingACheckBoxCellTogglesItOnceWhenTheOwnerAllows)
{
    m_Table->AppendColumn(TABLE_COLUMN_CHECK_BOX, L"On", kFlagColumn, 60, TABLE_ALIGN_LEFT);
    for (int id = 0; id < 2; ++id)
    {
        // Only id 1 starts checked, and the sort below puts it at the top. View row 0 is then id
        // 1, so code that mistook the row for the id would toggle the wrong cell.
        m_Owner.SetChecked(kFlagColumn, id, id == 1);
        m_Table->AppendRow(id, false);
    }
    m_Table->SortByColumn(kFlagColumn, false);
    Settle();
    ASSERT_EQ(ViewOrder(), (std::vector<int>{1, 0}));
    // The cases build on each other and must stay in this order: id 1 goes from checked to
    // unchecked, back to checked, and then stays checked when the owner refuses. A refusal must
    // not reach the owner as a set call at all.
    struct Case
    {
        const char* what;
        bool allows;
        bool checkedAfter;
        int sets;
    } cases[] = {
        {"allowed", true, false, 1},
        {"allowed again", true, true, 1},
        {"refused", false, true, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        m_Owner.ClearCounts();
        m_Owner.m_AllowsEdits = c.allows;
        // The click lands close to the cell's corner, not on the centred box, so the whole cell
        // has to react. Id 1 must also still be the top row after the first toggle, when both rows
        // are unchecked.
        QTest::mouseClick(View()->viewport(), Qt::LeftButton, Qt::NoModifier, CellCorner(0, 0) + QPoint(3, 3));
        Settle();
        EXPECT_EQ(m_Owner.Cell(kFlagColumn, 1).m_Checked, c.checkedAfter) << "the row shown at the top";
        // Exactly one set call per allowed click: a toggle on both press and release would count
        // two and leave the state as it was.
        EXPECT_EQ(m_Owner.m_Calls["set"], c.sets);
        EXPECT_FALSE(m_Owner.Cell(kFlagColumn, 0).m_Checked);
        EXPECT_FALSE(Editing(0, 0));
    }
}

// The check box sits where the style's focus rectangle centres it, whatever its width.
TEST_F(DelegateTest, CheckBoxesAreCentredByTheStylesRectangle)
{
    QStyleOptionButton button;
    const int boxWidth = QApplication::style()->subElementRect(QStyle::SE_CheckBoxFocusRect, &button).width();
    // Even, odd and narrow widths pin down the integer halving. For a box 16 wide, cells of 120
    // and 121 both give a left edge of 10 + 60 - 8 = 62.
    for (int cellWidth : {120, 121, 40})
    {
        SCOPED_TRACE(cellWidth);
        const QRect rect = TableViewItemDelegateQObject::CheckBoxRect(QRect(10, 5, cellWidth, 20));
        EXPECT_EQ(rect.left(), 10 + cellWidth / 2 - boxWidth / 2);
        // The rectangle is not cut to the box's width but runs on to the cell's right edge;
        // QRect's right is inclusive, hence the -1.
        EXPECT_EQ(rect.right(), 10 + cellWidth - 1);
        EXPECT_EQ(rect.top(), 5);
        EXPECT_EQ(rect.height(), 20);
    }

    m_Table->AppendColumn(TABLE_COLUMN_TEXT, L"Name", kNameColumn, 80, TABLE_ALIGN_LEFT);
    m_Table->AppendColumn(TABLE_COLUMN_CHECK_BOX, L"On", kFlagColumn, 120, TABLE_ALIGN_LEFT);
    m_Owner.SetChecked(kFlagColumn, 0, true);
    m_Table->AppendRow(0, false);
    m_Table->AppendRow(1, false); // no data: no box
    Settle();
    const QImage image = View()->viewport()->grab().toImage();
    TestSupport::SaveImageOnFailure keep(image, "check-boxes");
    const QRect cell = View()->visualRect(View()->model()->index(0, 1));
    // Sampled one pixel in from the corner, well left of the centred box. The colour also serves
    // for the second row below, so both rows need the same background.
    const QRgb background = TestSupport::ColorAt(image, cell.left() + 1, cell.top() + 1);
    const QRect ink = TestSupport::InkBounds(image.copy(cell), background);
    ASSERT_FALSE(ink.isNull()) << "the box is drawn";
    // The ink is measured in a copy of the cell alone, so the expected edge is moved from viewport
    // to cell coordinates.
    const int expectedLeft = TableViewItemDelegateQObject::CheckBoxRect(cell).left() - cell.left();
    EXPECT_GE(ink.left(), expectedLeft);
    EXPECT_LE(ink.left(), expectedLeft + 3) << "the box starts at the rectangle's left edge";
    const QRect empty = View()->visualRect(View()->model()->index(1, 1));
    EXPECT_TRUE(TestSupport::InkBounds(image.copy(empty), background).isNull()) << "a row without data has no box";
}

TEST_F(DelegateTest, LineEditsCommitTheirTextWhenTheOwnerAllows)
{
    m_Table->AppendColumn(TABLE_COLUMN_EDITABLE_TEXT, L"Name", kNameColumn, 100, TABLE_ALIGN_LEFT);
    m_Owner.SetText(kNameColumn, 4, L"four");
    m_Table->AppendRow(4, false);
    Settle();
    // Refusal comes first so that both passes start from "four"; the other way round, the second
    // pass would open on "vier". The editor opens in both passes, as the owner's refusal only
    // shows when the text is committed.
    for (bool allows : {false, true})
    {
        SCOPED_TRACE(allows);
        m_Owner.ClearCounts();
        m_Owner.m_AllowsEdits = allows;
        auto* edit = OpenEditor<QLineEdit>(0, 0);
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->text(), QString("four"));
        EXPECT_EQ(edit->selectedText(), QString("four")) << "all of it selected";
        // Typing replaces the old text only because it is all selected; without that the result
        // would hold both words.
        QTest::keyClicks(edit, "vier");
        Commit(edit);
        EXPECT_EQ(m_Owner.m_Calls["set"], allows ? 1 : 0);
        EXPECT_EQ(m_Owner.Cell(kNameColumn, 4).m_Text, Kel::String(allows ? L"vier" : L"four"));
    }
}

TEST_F(DelegateTest, AChoiceCellOffersTheOwnersChoices)
{
    m_Table->AppendColumn(TABLE_COLUMN_CHOICE, L"Pick", kNameColumn, 100, TABLE_ALIGN_LEFT);
    TableViewControlItemData& cell = m_Owner.Cell(kNameColumn, 1);
    cell.m_Text = L"purple";
    for (const wchar_t* choice : {L"red", L"green", L"blue"})
        cell.m_Choices.Append(choice);
    m_Owner.Cell(kNameColumn, 2).m_Text = L"none to pick";
    m_Table->AppendRow(1, false);
    m_Table->AppendRow(2, false);
    Settle();

    auto* combo = OpenEditor<QComboBox>(0, 0);
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(m_Owner.m_Calls["choices"], 1);
    EXPECT_EQ(combo->count(), 3);
    EXPECT_EQ(combo->currentIndex(), -1) << "a text that is no choice has no current item";
    // Qt's own default is 10 visible items, so the delegate has to set this itself.
    EXPECT_EQ(combo->maxVisibleItems(), 30);
    combo->setCurrentIndex(1);
    Commit(combo);
    EXPECT_EQ(m_Owner.m_Calls["set"], 1);
    // The logged call carries the column id 10 and row id 1, although the cell sits at view
    // position 0, 0.
    EXPECT_EQ(m_Owner.m_Log.back(), "set 10 1 'green' off 0");

    combo = OpenEditor<QComboBox>(0, 0);
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->currentText(), QString("green")) << "the owner's new text is the current item";
    Commit(combo);

    combo = OpenEditor<QComboBox>(1, 0);
    ASSERT_NE(combo, nullptr) << "an owner without choices still gets an (empty) combo box";
    EXPECT_EQ(combo->count(), 0);
    Commit(combo);
}

TEST_F(DelegateTest, SpinBoxesTakeTheOwnersRangeAndStep)
{
    m_Table->AppendColumn(TABLE_COLUMN_EDITABLE_VALUE, L"Count", kCountColumn, 100, TABLE_ALIGN_LEFT);
    TableViewControlItemData& ranged = m_Owner.Cell(kCountColumn, 0);
    ranged.m_Value = 4;
    ranged.m_HasRange = true;
    ranged.m_Minimum = 1;
    ranged.m_Maximum = 10;
    ranged.m_Step = 2;
    m_Owner.SetValue(kCountColumn, 1, 250);
    TableViewControlItemData& upsideDown = m_Owner.Cell(kCountColumn, 2);
    upsideDown.m_HasRange = true;
    upsideDown.m_Minimum = 9;
    upsideDown.m_Maximum = 3;
    for (int id = 0; id < 3; ++id)
        m_Table->AppendRow(id, false);
    Settle();

    auto* spin = OpenEditor<QSpinBox>(0, 0);
    ASSERT_NE(spin, nullptr);
    EXPECT_EQ(spin->value(), 4);
    std::vector<int> steps;
    for (int i = 0; i < 4; ++i)
    {
        spin->stepUp();
        steps.push_back(spin->value());
    }
    // Steps count from the current value 4, not from the minimum 1, and the last one is held at
    // the maximum: 6, 8, 10, then 10 again instead of 12.
    EXPECT_EQ(steps, (std::vector<int>{6, 8, 10, 10}));
    Commit(spin);
    EXPECT_EQ(m_Owner.Cell(kCountColumn, 0).m_Value, 10);
    EXPECT_EQ(View()->model()->data(View()->model()->index(0, 0)).toString(), QString("10"));

    // A fresh spin box supplies Qt's default range for comparison, which is 0 to 99, so the
    // owner's 250 appears as 99.
    QSpinBox qtDefault;
    spin = OpenEditor<QSpinBox>(1, 0);
    ASSERT_NE(spin, nullptr);
    EXPECT_EQ(spin->minimum(), qtDefault.minimum()) << "without range: Qt's";
    EXPECT_EQ(spin->maximum(), qtDefault.maximum());
    EXPECT_EQ(spin->value(), qtDefault.maximum()) << "250 held to Qt's range";
    Commit(spin);

    spin = OpenEditor<QSpinBox>(2, 0);
    ASSERT_NE(spin, nullptr);
    // With a minimum of 9 and a maximum of 3, only the order of the resulting bounds is required,
    // not which of the two wins.
    EXPECT_LE(spin->minimum(), spin->maximum()) << "an upside-down range still gives a usable box";
    Commit(spin);
}

TEST_F(DelegateTest, ReadOnlyCellsOpenNoEditor)
{
    m_Table->AppendColumn(TABLE_COLUMN_TEXT, L"Name", kNameColumn, 100, TABLE_ALIGN_LEFT);
    m_Table->AppendColumn(TABLE_COLUMN_VALUE, L"Count", kCountColumn, 100, TABLE_ALIGN_LEFT);
    m_Owner.SetText(kNameColumn, 0, L"zero");
    m_Owner.SetValue(kCountColumn, 0, 3);
    m_Table->AppendRow(0, false);
    Settle();
    const QPoint cells[] = {CellCorner(0, 0) + QPoint(5, 5), CellCorner(0, 1) + QPoint(5, 5)};
    for (const QPoint& at : cells)
    {
        m_Owner.ClearCounts();
        QTest::mouseClick(View()->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseDClick(View()->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseRelease(View()->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        Settle();
        // Both columns are 100 wide, so an x below 100 means the first column; the same test picks
        // the column id for the log line below.
        EXPECT_FALSE(Editing(0, at.x() < 100 ? 0 : 1));
        EXPECT_EQ(m_Owner.m_Calls["editable"], 0);
        EXPECT_EQ(m_Owner.m_Calls["set"], 0);
        // The double click still reaches the owner, once and with the cell's ids, even though no
        // editor opens and the owner is not asked whether the cell is editable.
        EXPECT_EQ(std::count(m_Owner.m_Log.begin(), m_Owner.m_Log.end(),
                             "double " + std::to_string(at.x() < 100 ? kNameColumn : kCountColumn) + " 0"),
                  1);
    }
    // Asking the delegate directly goes around the view's edit triggers and the model's item
    // flags, so the delegate itself must decline these columns.
    QAbstractItemDelegate* delegate = View()->itemDelegate();
    for (int column = 0; column < 2; ++column)
        EXPECT_EQ(delegate->createEditor(View()->viewport(), QStyleOptionViewItem(), View()->model()->index(0, column)),
                  nullptr);
}

// The owner draws on a surface that holds the cell's background and selection, in the
// surface's own coordinates, and what it draws lands in the cell.
TEST_F(DelegateTest, OwnerDrawnCellsByPixel)
{
    m_Table->AppendColumn(TABLE_COLUMN_TEXT, L"Name", kNameColumn, 60, TABLE_ALIGN_LEFT);
    m_Table->AppendColumn(TABLE_COLUMN_CUSTOM, L"Own", kFlagColumn, 90, TABLE_ALIGN_LEFT);
    FillNames(3);
    m_Table->SelectRows({1});
    Settle();
    // Cleared right before the grab, so that the three draw calls counted below, one per row, come
    // from this painting alone.
    m_Owner.ClearCounts();
    const QImage image = View()->viewport()->grab().toImage();
    TestSupport::SaveImageOnFailure keep(image, "owner-drawn");

    EXPECT_EQ(m_Owner.m_Calls["draw"], 3);
    // The owner's rectangle leaves out the decoration area at the cell's right.
    const int width = 90 - View()->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, View());
    const int height = View()->rowHeight(0);
    for (int id = 0; id < 3; ++id)
    {
        SCOPED_TRACE(id);
        const std::string line = "draw 12 " + std::to_string(id) + (id == 1 ? " selected " : " plain ") + "0,0," +
                                 std::to_string(width) + "," + std::to_string(height);
        EXPECT_EQ(std::count(m_Owner.m_Log.begin(), m_Owner.m_Log.end(), line), 1)
            << testing::PrintToString(m_Owner.m_Log);
        // No sort is applied here, so the id doubles as the view row.
        const QRect cell = View()->visualRect(View()->model()->index(id, 1));
        EXPECT_TRUE(TestSupport::PixelIs(image, cell.left(), cell.top(), 0xFF20C040));
        // The owner's fill must reach the last column of its rectangle and stop there. With a
        // small icon size of 16 the width is 74, so offset 73 is filled and offset 74 is not.
        EXPECT_TRUE(TestSupport::PixelIs(image, cell.left() + width - 1, cell.bottom(), 0xFF20C040));
        EXPECT_FALSE(TestSupport::PixelIs(image, cell.left() + width, cell.top() + 1, 0xFF20C040));
        EXPECT_FALSE(TestSupport::PixelIs(image, cell.left() - 1, cell.top() + 1, 0xFF20C040))
            << "nothing spills into the next cell";
    }

    // An owner that draws nothing leaves the background it was given: the selection shows.
    m_Owner.m_FillsCells = false;
    const QImage plain = View()->viewport()->grab().toImage();
    const QRect selectedCell = View()->visualRect(View()->model()->index(1, 1));
    const QRect plainCell = View()->visualRect(View()->model()->index(0, 1));
    const QRgb selectedColor = TestSupport::ColorAt(plain, selectedCell.center().x(), selectedCell.top() + 2);
    EXPECT_NE(selectedColor, TestSupport::ColorAt(plain, plainCell.center().x(), plainCell.top() + 2));
    // Three pixels left of the cell lies the name column of the same row, so the owner-drawn cell
    // must show the same selection colour as an ordinary one.
    EXPECT_EQ(selectedColor, TestSupport::ColorAt(plain, selectedCell.left() - 3, selectedCell.top() + 2))
        << "the selected background, as beside it";
}
