/*
 * Exercises GuiComboBox over real Qt widgets: adding and inserting items, selecting from code and
 * by key, per-item data, tool tips, edit text, the open list, and the order in which box, widget
 * and page may go away. Most tests build a box over one of the page's control ids, act on it
 * through the control or its QComboBox, and compare the callback's log with the exact calls
 * expected. The log only grows, so tests clear it before a step whose calls they want to see
 * alone. The last tests cover a box made from code, an item delegate painted into an image, and a
 * box bound to a widget of another class.
 */
#include "FieldsTestForm.h"

#include "Gui/Controls/ComboBoxCallback.h"
#include "Gui/Controls/CustomComboItemCallback.h"
#include "Gui/Controls/CustomComboItemDelegateQObject.h"
#include "Gui/Controls/GuiComboBox.h"
#include "Gui/Controls/KelComboBoxListViewQObject.h"
#include "Gui/Controls/KelComboBoxQWidget.h"
#include "Gui/Controls/ListData.h"
#include "Gui/Drawing/GuiSurface.h"
#include "Gui/Drawing/HotKeyCode.h"
#include "Gui/Drawing/QtStringBridge.h"
#include "Gui/Windows/GuiScreens.h"
#include "TestSupport/Gui/PixelHelpers.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QCompleter>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QStandardItemModel>
#include <QStyleFactory>
#include <QStyleOptionMenuItem>
#include <climits>

using namespace FieldsTests;

namespace {

// Turns each notification into one line of text, so a single comparison checks the order, number
// and content of the calls. Selection and activation lines read the index from the box during the
// call, which also proves that the box already holds the new index when it reports.
struct RecordingComboCallback : ComboBoxCallback
{
    Log log;
    // GetItemToolTip's answer; null: none of its own.
    const wchar_t* toolTip = nullptr;

    void OnSelectionChanged(GuiComboBox* box) override { log.push_back("selection " + Index(box)); }
    void OnReturnPressed(GuiComboBox*) override { log.push_back("return"); }
    void OnEditTextChanged(GuiComboBox*) override { log.push_back("edit"); }
    void OnDropDownOpened(GuiComboBox*) override { log.push_back("opened"); }
    void OnDropDownClosed(GuiComboBox*) override { log.push_back("closed"); }
    void OnActivated(GuiComboBox* box) override { log.push_back("activated " + Index(box)); }
    void OnKeyDown(GuiComboBox*, const HotKeyCode& key) override
    {
        log.push_back("key " + ToQString(key.GetText(false)).toStdString());
    }
    // Appends the item's index so that a test sees which item was asked about: with toolTip L"own
    // " and index 1 the answer is "own 1". On false, text is left as it came.
    bool GetItemToolTip(GuiComboBox*, int index, Kel::String& text) override
    {
        if (toolTip == nullptr)
            return false;
        text = Kel::String(toolTip) + Kel::String::FromInt(index);
        return true;
    }
    static std::string Index(GuiComboBox* box) { return std::to_string(box->GetCurrentIndex()); }
};

// Counts its live instances in an int that belongs to the test, so that int has to outlive the
// instances. A leaked object leaves the count above the expected value, and one deleted too early
// leaves it below.
struct CountedData : ListData
{
    int* alive;
    explicit CountedData(int* counter) : alive(counter) { ++*alive; }
    ~CountedData() override { --*alive; }
};

// Joins the item texts in row order, so one string comparison checks number, order and content of
// the items. An empty box gives an empty string.
std::string Items(GuiComboBox& box)
{
    std::string items;
    for (int i = 0; i < box.GetCount(); ++i)
        items += (i == 0 ? "" : ",") + ToQString(box.GetItemText(i)).toStdString();
    return items;
}

// Fusion with a menu-like combo pop-up that records the menu areas it is asked to draw.
class MenuAreaStyle : public QProxyStyle
{
public:
    // The proxy takes ownership of the Fusion style it is given.
    MenuAreaStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}
    std::vector<QRect> m_EmptyAreas;

    // Answering 1 makes QComboBox treat its pop-up as a menu. The other hints keep Fusion's
    // answers.
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* answer) const override
    {
        return hint == SH_ComboBox_Popup ? 1 : QProxyStyle::styleHint(hint, option, widget, answer);
    }
    // The override has to be const, so the area is recorded through a const_cast, which is well
    // defined as long as the style object itself isn't const. The option may be read as a menu
    // item only after the element has been checked, because the option's type depends on the
    // element.
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override
    {
        if (element == CE_MenuEmptyArea)
            const_cast<MenuAreaStyle*>(this)->m_EmptyAreas.push_back(
                static_cast<const QStyleOptionMenuItem*>(option)->menuRect);
        QProxyStyle::drawControl(element, option, painter, widget);
    }
};

} // namespace

// A QComboBox by itself makes the first item added to an empty box current. GuiComboBox is
// expected to stay at -1 instead, and the editable box to keep the text already typed. Both kinds
// of box run through the same steps.
TEST_F(FieldsTest, AddingKeepsAnEmptyBoxWithoutCurrentItem)
{
    for (int id : {int(kChoiceBoxId), int(kEntryBoxId)})
    {
        SCOPED_TRACE(id);
        RecordingComboCallback callback;
        GuiComboBox box(m_Page.get(), &callback, id);
        const bool editable = id == kEntryBoxId;
        if (editable)
            box.GetQComboBox()->lineEdit()->setText(QStringLiteral("typed"));
        // Setting the text above may have logged an edit. From here on the log has to stay empty
        // to the end, as neither adding items nor SetCurrentIndex reports anything.
        callback.log.clear();
        EXPECT_EQ(box.AddItem(L"alpha"), 0);
        EXPECT_EQ(box.GetCurrentIndex(), -1);
        EXPECT_EQ(ToQString(box.GetCurrentText()), editable ? QStringLiteral("typed") : QString());
        Kel::StringList more;
        more.Append(L"beta");
        more.Append(L"alpha");
        box.AddItems(more);
        // The new item lands in row 3, yet the answer is 0, the first row with that text. A caller
        // that adds duplicates therefore can't use the result as the row of the new item.
        EXPECT_EQ(box.AddItem(L"alpha"), 0) << "an earlier duplicate wins";
        EXPECT_EQ(box.GetCurrentIndex(), -1);
        EXPECT_EQ(Items(box), "alpha,beta,alpha,alpha");
        EXPECT_EQ(ToQString(box.GetCurrentText()), editable ? QStringLiteral("typed") : QString());

        box.SetCurrentIndex(1);
        box.AddItem(L"gamma");
        EXPECT_EQ(box.GetCurrentIndex(), 1) << "a current item stays current";
        EXPECT_TRUE(callback.log.empty());
    }
}

TEST_F(FieldsTest, InsertionPlaces)
{
    // Each case fills the box with items, inserts text, and expects the returned row and the
    // joined texts. Sorted insertion ignores case: banana goes between apple and Cherry, and
    // cherry goes behind its equal Cherry. Items that aren't in order are left so: c finds nothing
    // greater in b, a and goes to the end, row 2.
    struct Case
    {
        std::vector<const wchar_t*> items;
        const wchar_t* text;
        bool sorted;
        // Used only for the unsorted insertion. A value past the end means the end: 10 with three
        // items gives row 3. UINT_MAX would become -1 in an int, and still has to append rather
        // than fail or insert in front.
        unsigned index;
        int result;
        const char* after;
    } cases[] = {
        {{L"apple", L"Cherry"}, L"banana", true, 0, 1, "apple,banana,Cherry"},
        {{L"Cherry"}, L"cherry", true, 0, 1, "Cherry,cherry"},
        {{}, L"x", true, 0, 0, "x"},
        {{L"b", L"a"}, L"c", true, 0, 2, "b,a,c"},
        {{L"a", L"b", L"c"}, L"z", false, 10, 3, "a,b,c,z"},
        {{L"a", L"b", L"c"}, L"z", false, 1, 1, "a,z,b,c"},
        {{L"a"}, L"z", false, UINT_MAX, 1, "a,z"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(ToQString(c.text).toStdString() + " " + std::to_string(c.index));
        GuiComboBox box(m_Page.get(), nullptr, kChoiceBoxId);
        // The widget belongs to the page and outlives each box, so without this the items of the
        // previous case could still be in it.
        box.RemoveAllItems();
        for (const wchar_t* item : c.items)
            box.AddItem(item);
        EXPECT_EQ(c.sorted ? box.InsertItemSorted(c.text) : box.InsertItem(c.text, c.index), c.result);
        EXPECT_EQ(Items(box), c.after);
    }
}

TEST_F(FieldsTest, SelectionFromTheProgram)
{
    RecordingComboCallback callback;
    GuiComboBox choice(m_Page.get(), &callback, kChoiceBoxId);
    GuiComboBox entry(m_Page.get(), &callback, kEntryBoxId);
    for (GuiComboBox* box : {&choice, &entry})
        for (const wchar_t* text : {L"apple", L"banana", L"cherry"})
        {
            const int index = box->AddItem(text);
            // apple, banana and cherry get 10, 20 and 30. The returned index can be used as the
            // row here because the three texts differ.
            box->SetItemData(index, (index + 1) * 10);
        }

    // Matching is exact in case, so APPLE finds nothing in either box. The editable box still
    // takes it as its edit text, while the other one stays without a current item.
    EXPECT_EQ(entry.SelectItem(L"APPLE"), -1);
    EXPECT_EQ(ToQString(entry.GetCurrentText()), QStringLiteral("APPLE"));
    EXPECT_EQ(choice.SelectItem(L"APPLE"), -1);
    EXPECT_EQ(choice.GetCurrentIndex(), -1);
    EXPECT_EQ(choice.SelectItem(L"banana"), 1);
    choice.SetCurrentIndex(2);
    // 3 is the first row past the end, and the two extremes would expose an index check that
    // overflows.
    for (int bad : {-5, 3, INT_MAX, INT_MIN})
        choice.SetCurrentIndex(bad);
    EXPECT_EQ(choice.GetCurrentIndex(), 2) << "an index outside the items changes nothing";
    EXPECT_TRUE(callback.log.empty());

    // Unlike SelectItem and SetCurrentIndex, SelectItemByData reports the change. Data 10 moves
    // the current row from 2 to 0 and logs one line; the repeat changes nothing and 99 matches no
    // item, so neither adds another.
    choice.SelectItemByData(10);
    choice.SelectItemByData(10);
    choice.SelectItemByData(99);
    EXPECT_EQ(callback.log, Log{"selection 0"});
    EXPECT_EQ(choice.GetItemData(1), 20);
    // Rows past the end and negative rows are ignored on removal, and reading the text of row 3
    // below gives an empty string.
    choice.RemoveItem(7);
    choice.RemoveItem(-1);
    EXPECT_EQ(choice.GetCount(), 3);
    EXPECT_TRUE(choice.GetItemText(3).IsEmpty());
    EXPECT_EQ(choice.FindItem(L"Cherry"), -1);
    EXPECT_EQ(choice.FindItem(L"cherry"), 2);

    callback.log.clear();
    entry.SetText(L"typed");
    EXPECT_EQ(callback.log, Log{"edit"}) << "the program's edit text is reported";
}

TEST_F(FieldsTest, ItemData)
{
    // Declared outside the block, because the data objects still count down in it when the box is
    // destroyed at the block's end.
    int alive = 0;
    {
        GuiComboBox box(m_Page.get(), nullptr, kChoiceBoxId);
        box.AddItem(L"one");
        box.AddItem(L"two");
        box.AddItem(L"three");
        auto* first = new CountedData(&alive);
        box.SetItemListData(2, first);
        box.SetItemData(0, 0);
        box.SetItemData(1, 5);
        // There is no row 99, yet the box takes over the object all the same: it is one of the two
        // still alive after RemoveAllItems and goes with the box. The caller must not delete it.
        box.SetItemListData(99, new CountedData(&alive));
        EXPECT_EQ(box.GetItemListData(0), nullptr) << "user data 0 names no data object";
        EXPECT_EQ(box.GetItemListData(1), nullptr);
        EXPECT_EQ(box.GetItemListData(2), first);
        EXPECT_EQ(box.GetItemListData(-1), nullptr);
        box.SetItemData(2, 7);
        EXPECT_EQ(box.GetItemListData(2), first) << "user data and data object are apart";
        EXPECT_EQ(box.GetItemData(2), 7);

        // The value needs 37 bits, so storing it in a 32-bit int on the way would cut it.
        box.SetItemData64(0, 0x1234567890ull);
        EXPECT_EQ(box.GetItemData64(0), 0x1234567890ll);
        EXPECT_EQ(box.GetItemData64(99), 0);
        // Removing the items doesn't delete their data objects. A box that is refilled again and
        // again with new objects therefore holds all of them until it is destroyed.
        box.RemoveAllItems();
        EXPECT_EQ(alive, 2) << "the objects stay until the box goes";
    }
    EXPECT_EQ(alive, 0);
}

TEST_F(FieldsTest, ToolTipsOfClippedTexts)
{
    RecordingComboCallback callback;
    GuiComboBox box(m_Page.get(), &callback, kChoiceBoxId);
    // The 200 wide letters make the text longer than the box can show. The markup at its start
    // checks that the tip's text is the item's text unchanged.
    const std::wstring wide = L"<b>lab-pc</b> " + std::wstring(200, L'W');
    box.AddItem(L"short");
    box.AddItem(wide.c_str());
    box.AddItem(std::wstring(1 << 20, L'x').c_str());
    // Without a text from the callback, an item that fits gives no tip and a clipped one gives its
    // full text. A text from the callback wins in both situations, so even the short item 0
    // answers "own 0". No current item means no tip.
    struct Case
    {
        int index;
        const wchar_t* own;
        std::wstring tip;
    } cases[] = {
        {0, nullptr, L""}, {1, nullptr, wide}, {1, L"own ", L"own 1"}, {0, L"own ", L"own 0"}, {-1, nullptr, L""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.index);
        box.SetCurrentIndex(c.index);
        callback.toolTip = c.own;
        EXPECT_EQ(ToQString(box.GetToolTipText(GuiPoint(5, 5))), QString::fromStdWString(c.tip));
    }
    // With no text from the callback the tip has to be the item's own, which comes whole at
    // 1048576 characters.
    callback.toolTip = nullptr;
    box.SetCurrentIndex(2);
    EXPECT_EQ(box.GetToolTipText(GuiPoint(5, 5)).GetLength(), 1u << 20);
}

TEST_F(FieldsTest, EditTextOperations)
{
    GuiComboBox entry(m_Page.get(), nullptr, kEntryBoxId);
    GuiComboBox choice(m_Page.get(), nullptr, kChoiceBoxId);
    entry.SetText(L"server-one");
    // Both ends are included: 7..9 covers the three letters of "one" in "server-one". Replacing
    // them gives "server-two!", with the text before the selection untouched.
    entry.SetEditSelection(7, 9);
    int first = 0;
    int last = 0;
    entry.GetEditSelection(first, last);
    EXPECT_EQ(std::to_string(first) + ".." + std::to_string(last), "7..9");
    entry.ReplaceSelectedText(L"two!");
    EXPECT_EQ(ToQString(entry.GetCurrentText()), QStringLiteral("server-two!"));
    entry.SetCursorPosition(3);
    EXPECT_EQ(entry.GetCursorPosition(), 3);
    // A negative start selects nothing, and no selection is left from before, so the start reads
    // -1.
    entry.SetEditSelection(-4, 2);
    entry.GetEditSelection(first, last);
    EXPECT_EQ(first, -1);

    choice.AddItem(L"a");
    // A box that isn't editable has no edit text to select in. The calls do nothing, the positions
    // read -1, and the replacement text must not end up among the items.
    choice.SetEditSelection(0, 0);
    choice.ReplaceSelectedText(L"x");
    choice.GetEditSelection(first, last);
    EXPECT_EQ(std::to_string(first) + ".." + std::to_string(last), "-1..-1");
    EXPECT_EQ(choice.GetCursorPosition(), -1);
    EXPECT_EQ(Items(choice), "a");
}

TEST_F(FieldsTest, OpenList)
{
    RecordingComboCallback callback;
    GuiComboBox box(m_Page.get(), &callback, kEntryBoxId);
    for (const wchar_t* text : {L"alpha", L"beta", L"gamma"})
        box.AddItem(text);
    // Empties the line edit, so the text after the key press below is exactly "q".
    box.SetText(L"");
    ShowActive();
    callback.log.clear();

    box.ShowPopup(true);
    auto* own = qobject_cast<KelComboBoxQWidget*>(box.GetQComboBox());
    ASSERT_NE(own, nullptr);
    QAbstractItemView* view = own->view();
    ASSERT_TRUE(view->isVisible());
    EXPECT_EQ(callback.log, Log{"opened"});

    callback.log.clear();
    // While the list is open, keys arrive at the view and not at the line edit, so the box has to
    // pass letters on. Passing one on twice would give "qq" and a second edit line.
    QTest::keyClick(view, Qt::Key_Q);
    EXPECT_EQ(ToQString(box.GetCurrentText()), QStringLiteral("q")) << "the letter reaches the line edit once";
    EXPECT_EQ(callback.log, Log{"edit"});

    // Moves only the view's current row. The box's own index changes when Return chooses the item,
    // which is why "selection 1" appears first in that log.
    view->setCurrentIndex(view->model()->index(0, 0));
    QTest::keyClick(view, Qt::Key_Down);
    EXPECT_EQ(view->currentIndex().row(), 1);
    EXPECT_EQ(box.GetPopupSelectionCount(), 1);

    // Qt closes the list and chooses the item on Return's shortcut-override, before the
    // view gets the press; press and release are then told as keys, and nothing more.
    callback.log.clear();
    QTest::keyClick(view, Qt::Key_Return);
    EXPECT_FALSE(view->isVisible());
    EXPECT_EQ(callback.log, (Log{"closed", "edit", "selection 1", "activated 1", "key Return", "key Return"}));

    callback.log.clear();
    box.ShowPopup(false);
    EXPECT_TRUE(callback.log.empty()) << "hiding a hidden list tells nothing";
}

TEST_F(FieldsTest, ListViewOfTheBox)
{
    GuiComboBox box(m_Page.get(), nullptr, kChoiceBoxId);
    auto* own = qobject_cast<KelComboBoxQWidget*>(box.GetQComboBox());
    QPointer<KelComboBoxListViewQObject> view = own->GetListView();
    ASSERT_NE(view, nullptr);
    box.AddItem(L"first");
    box.AddItem(L"second");
    // Taken before the font grows, as the reference for the comparison below.
    const int plainRow = view->sizeHintForRow(0);
    QFont large = own->font();
    large.setPointSize(large.pointSize() + 9);
    own->setFont(large);
    EXPECT_GT(view->sizeHintForRow(0), plainRow) << "items in the box's font";

    ShowActive();
    box.ShowPopup(true);
    // The box has no current item, so the list opens with nothing selected and the first Down
    // selects one row.
    EXPECT_EQ(view->GetSelectedCount(), 0);
    QTest::keyClick(view, Qt::Key_Down);
    EXPECT_EQ(view->GetSelectedCount(), 1);
    box.ShowPopup(false);

    // Where the style's combo pop-up is a menu, the list has the menu's empty area.
    MenuAreaStyle style;
    // With this style the list paints as a menu. One grab has to request exactly one empty area,
    // covering the whole viewport.
    own->setStyle(&style);
    view->resize(160, 300);
    view->grab();
    EXPECT_EQ(style.m_EmptyAreas, std::vector<QRect>{view->viewport()->rect()});
    // setStyle doesn't take ownership and the style is a local object, so the widget has to let go
    // of it before it is destroyed.
    own->setStyle(nullptr);

    // A list outliving its box paints as a plain list.
    view->setParent(nullptr);
    // Without a parent the view is no longer deleted along with the box, so the test owns it from
    // here. When the page goes, the box's widget goes with it, and the view must then paint and
    // count without reaching for that widget.
    std::unique_ptr<QAbstractItemView> orphan(view.data());
    m_Page.reset();
    orphan->resize(100, 80);
    EXPECT_FALSE(orphan->grab().isNull());
    EXPECT_EQ(static_cast<KelComboBoxListViewQObject*>(orphan.get())->GetSelectedCount(), 0);
}

TEST_F(FieldsTest, WidgetOutlivesItsControl)
{
    RecordingComboCallback callback;
    auto box = std::make_unique<GuiComboBox>(m_Page.get(), &callback, kEntryBoxId);
    box->AddItem(L"one");
    QPointer<QComboBox> widget = box->GetQComboBox();
    // Only the control goes; the QComboBox stays with the page. Its list and keys are used below
    // and must no longer reach the callback through the destroyed control.
    box.reset();
    ShowActive();
    widget->showPopup();
    QTest::keyClick(widget->view(), Qt::Key_A);
    QTest::keyClick(widget->view(), Qt::Key_Escape);
    widget->hidePopup();
    QTest::keyClick(widget, Qt::Key_B);
    EXPECT_TRUE(callback.log.empty());

    auto late = std::make_unique<GuiComboBox>(m_Page.get(), nullptr, kEntryBoxId);
    // A callback set after construction hears the same events as one passed to the constructor.
    late->SetCallback(&callback);
    late->ShowPopup(true);
    late->ShowPopup(false);
    EXPECT_EQ(callback.log, (Log{"opened", "closed"}));

    // Now the widget goes before its control. AddItem answers 0 here too, so a result of 0 doesn't
    // prove that an item was added.
    m_Page.reset();
    EXPECT_EQ(late->GetCount(), 0);
    EXPECT_EQ(late->AddItem(L"x"), 0);
    EXPECT_EQ(late->GetCurrentIndex(), -1);
    EXPECT_EQ(late->GetItemListData(0), nullptr);
}

TEST_F(FieldsTest, CodeMadeComboBox)
{
    // The box sits at 12, 14 and is 150 wide. The 999 after the width doesn't become the widget's
    // height, which is taken from its size hint.
    GuiComboBox box(m_Page.get(), nullptr, 3010, 12, 14, 150, 999, true, GuiComboBox::STYLE_EDITABLE, false);
    QComboBox* widget = box.GetQComboBox();
    ASSERT_NE(qobject_cast<KelComboBoxQWidget*>(widget), nullptr);
    EXPECT_EQ(widget->parentWidget(), m_Page->GetWidget().Get());
    EXPECT_EQ(widget->geometry(), QRect(QPoint(12, 14), QSize(150, widget->sizeHint().height())));
    EXPECT_TRUE(widget->isEditable());
    EXPECT_EQ(widget->completer(), nullptr);
    EXPECT_EQ(widget->insertPolicy(), QComboBox::InsertAlphabetically);

    // As many items as fit below the box on its window's screen.
    const GuiRect screen = GetScreenRects().at(static_cast<size_t>(GetScreenIndexOfWindow(m_Page.get())));
    // The division below uses the height of the box as the height of a row and drops a partial
    // row: a room of 1000 with a height of 24 gives 41 items.
    const int room = screen.m_Bottom - screen.m_Top - box.GetPositioner()->GetFrameRect().m_Bottom;
    EXPECT_EQ(widget->maxVisibleItems(), room / widget->sizeHint().height());
}

namespace {

// Marks each item with a red square of its row's size in pixels, at the origin.
struct MarkingItems : CustomComboItemCallback
{
    std::vector<std::string> drawn;
    int GetItemHeight() override { return 20; }
    // Logs the row and both flags, so the test sees what the delegate passed as well as what was
    // painted.
    void DrawItem(int row, GuiSurface* surface, const GuiPoint& origin, bool on, bool always) override
    {
        drawn.push_back(std::to_string(row) + (on ? " on" : " off") + (always ? "" : " never"));
        // Row 1 gives a side of 4, so from the origin 10, 30 the last red pixel is at 13, 33.
        const int side = 2 + row * 2;
        surface->FillRect(GuiRect(origin.m_X, origin.m_Y, origin.m_X + side, origin.m_Y + side), GuiColor(0xFFFF0000),
                          false);
    }
};

} // namespace

TEST(ComboItemDelegateTest, CallbackDrawsOverTheItem)
{
    MarkingItems items;
    QStandardItemModel model;
    model.appendRow(new QStandardItem(QStringLiteral("zero")));
    model.appendRow(new QStandardItem(QStringLiteral("one")));
    CustomComboItemDelegateQObject delegate(&items, &model);
    QStyleOptionViewItem option;
    // Covers x 10 to 69 and y 30 to 49 of the 80 by 60 image. The blue margin around it shows any
    // painting outside the item.
    option.rect = QRect(10, 30, 60, 20);
    // State_On is what reaches the callback as its on flag.
    option.state = QStyle::State_On | QStyle::State_Enabled;
    EXPECT_EQ(delegate.sizeHint(option, model.index(1, 0)).height(), 20);

    QImage image(80, 60, QImage::Format_ARGB32);
    image.fill(Qt::blue);
    TestSupport::SaveImageOnFailure keep(image, "delegate");
    {
        // Lives in its own block so that painting has ended before the pixels are read.
        QPainter painter(&image);
        delegate.paint(&painter, option, model.index(1, 0));
    }
    EXPECT_EQ(items.drawn, std::vector<std::string>{"1 on"});
    EXPECT_TRUE(TestSupport::PixelIs(image, 10, 30, 0xFFFF0000));
    EXPECT_TRUE(TestSupport::PixelIs(image, 13, 33, 0xFFFF0000));
    EXPECT_TRUE(TestSupport::PixelIs(image, 69, 49, 0xFFFFFFFF)) << "the item is drawn on white";
    EXPECT_TRUE(TestSupport::PixelIs(image, 9, 30, 0xFF0000FF)) << "nothing outside the item";
    EXPECT_TRUE(TestSupport::PixelIs(image, 70, 50, 0xFF0000FF));
}

TEST_F(FieldsTest, ComboBoxOverAnotherClassAnswersEmptyValues)
{
    RecordingComboCallback callback;
    // The id belongs to a widget that isn't a combo box, so the box has no QComboBox to work on.
    // Adding answers 0, row and position queries -1, counts 0, and data objects null.
    GuiComboBox box(m_Page.get(), &callback, kCaptionId);
    EXPECT_EQ(box.GetQComboBox(), nullptr);
    EXPECT_EQ(box.AddItem(L"a"), 0);
    EXPECT_EQ(box.InsertItem(L"a", 3), 0);
    EXPECT_EQ(box.InsertItemSorted(L"a"), 0);
    EXPECT_EQ(box.GetCount(), 0);
    EXPECT_EQ(box.GetCurrentIndex(), -1);
    EXPECT_EQ(box.SelectItem(L"a"), -1);
    EXPECT_EQ(box.GetCursorPosition(), -1);
    int first = 0;
    int last = 0;
    box.GetEditSelection(first, last);
    EXPECT_EQ(first, -1);
    EXPECT_EQ(last, -1);
    box.SetItemListData(0, nullptr);
    EXPECT_EQ(box.GetItemListData(0), nullptr);
    box.ShowPopup(true);
    box.SetText(L"x");
    EXPECT_EQ(box.GetPopupSelectionCount(), 0);
    // SetText must not fall through to the foreign widget, whose text would then have become "x".
    EXPECT_EQ(m_Page->GetControlWidget(kCaptionId).Get()->property("text").toString(), "Caption");
    EXPECT_TRUE(callback.log.empty());
}
