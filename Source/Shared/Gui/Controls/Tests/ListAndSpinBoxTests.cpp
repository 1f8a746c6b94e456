/*
 * Tests the list box and the two spin boxes by binding controls to widgets of the fixture's page
 * and comparing their state, flattened to short text, with literals. The recording callbacks
 * append one line for each event they log, so a single comparison checks the number, order and
 * content of the reports. Helper lists are created new on the page, while the other controls
 * attach by id to widgets that exist already. The closing tests of each group bind an id of the
 * wrong widget class or destroy the page first, and expect neutral answers: -1, 0, null or empty.
 */
#include "FieldsTestForm.h"

#include "Gui/Controls/GuiDoubleSpinBox.h"
#include "Gui/Controls/GuiListBox.h"
#include "Gui/Controls/GuiSpinBox.h"
#include "Gui/Controls/ListBoxCallback.h"
#include "Gui/Controls/SpinBoxCallback.h"
#include "Gui/Drawing/GuiRect.h"
#include "Gui/Drawing/QtStringBridge.h"
#include "Gui/Windows/QtControlIds.h"

#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QListWidget>
#include <QSpinBox>
#include <climits>

using namespace FieldsTests;

namespace {

// Goes through QString to UTF-8, so that failed comparisons print readable text.
std::string Text(const Kel::String& text)
{
    return ToQString(text).toStdString();
}

// Joins the item texts in row order, as "a,b,c"; an empty list gives an empty string. The comma
// depends on the row number and not on the text so far, which would lose the comma after an empty
// first item.
std::string Items(GuiListBox& list)
{
    std::string items;
    for (int row = 0; row < list.GetCount(); ++row)
        items += (row == 0 ? "" : ",") + Text(list.GetItemText(row));
    return items;
}

// Joins row numbers as "1,3,4" and gives an empty string for no rows. Testing the text for
// emptiness is enough here, because a number never adds an empty piece.
std::string Rows(const std::vector<int>& rows)
{
    std::string text;
    for (int row : rows)
        text += (text.empty() ? "" : ",") + std::to_string(row);
    return text;
}

// Logs the whole selection at the time of each report, not just the row that changed. A tool tip
// is supplied only while toolTip is set; otherwise the callback declines and the list's own rule
// decides.
struct RecordingListCallback : ListBoxCallback
{
    Log log;
    const wchar_t* toolTip = nullptr;

    void OnSelectionChanged(GuiListBox* list) override
    {
        log.push_back("selection " + Rows(list->GetSelectedIndexes()));
    }
    void OnItemDoubleClicked(GuiListBox*) override { log.push_back("double click"); }
    bool GetItemToolTip(GuiListBox*, int row, Kel::String& text) override
    {
        // Declining leaves the text untouched. With L"item " set, row 0 gives "item 0".
        if (toolTip == nullptr)
            return false;
        text = Kel::String(toolTip) + Kel::String::FromInt(row);
        return true;
    }
};

// A list of the given texts in the page, extended selection, not sorted.
std::unique_ptr<GuiListBox> MakeList(GuiWindow* page, ListBoxCallback* callback,
                                     std::initializer_list<const wchar_t*> texts, bool sorted = false)
{
    // Id 2190 is not among the form's ids, so this list is a new one beside the form's own. The
    // caller owns the control and the callback may be null.
    auto list = std::make_unique<GuiListBox>(page, callback, ControlId(2190), 10, 10, 120, 90, sorted, false);
    for (const wchar_t* text : texts)
        list->AddItem(text);
    return list;
}

} // namespace

TEST_F(FieldsTest, ListOrderAndInsertion)
{
    // The sorted flag orders without regard to case and compares digits as characters: "10" is a
    // prefix of "100", and both precede "9". In the same way "alpha" precedes "ALPHA 2", being its
    // prefix once case is ignored.
    struct Case
    {
        const char* name;
        std::initializer_list<const wchar_t*> added;
        const char* shown;
    } cases[] = {
        {"texts without regard to case", {L"beta", L"Alpha", L"gamma"}, "Alpha,beta,gamma"},
        {"digits as texts", {L"9", L"100", L"10"}, "10,100,9"},
        {"mixed case", {L"Beta", L"ALPHA 2", L"alpha"}, "alpha,ALPHA 2,Beta"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The temporary list is gone at the end of the statement, so each case starts with an
        // empty list under the same id.
        EXPECT_EQ(Items(*MakeList(m_Page.get(), nullptr, c.added, true)), c.shown);
    }

    // This list is unsorted, so the positions below come from InsertItemSorted itself. Its
    // comparison is case-sensitive, unlike that of a sorted list: "B" goes before "a", which makes
    // five items and puts "z" at row 5.
    std::unique_ptr<GuiListBox> list = MakeList(m_Page.get(), nullptr, {L"a", L"b", L"c"});
    EXPECT_EQ(list->InsertItemSorted(L"b"), 2) << "after the equal item";
    EXPECT_EQ(list->InsertItemSorted(L"B"), 0) << "case-sensitive: upper case first";
    EXPECT_EQ(list->InsertItemSorted(L"z"), 5);
    EXPECT_EQ(Items(*list), "B,a,b,b,c,z");
    EXPECT_EQ(list->InsertItem(L"x", 1), 1);
    EXPECT_EQ(list->FindItem(L"x"), 1);
    EXPECT_EQ(list->FindItem(L"X"), -1);

    // The list now holds seven items in rows 0 to 6, so 7 is the first row past the end. Each call
    // must leave items and selection as they were, which the checks after the loop confirm.
    for (int bad : {-1, 7, INT_MAX, INT_MIN})
    {
        SCOPED_TRACE(bad);
        EXPECT_EQ(list->RemoveItem(bad), -1);
        EXPECT_EQ(list->GetItemText(bad), Kel::String());
        list->SelectItem(bad);
        list->SetItemData(bad, 5);
        EXPECT_EQ(list->GetItemData(bad), 0);
        EXPECT_EQ(list->GetItemPointer(bad), nullptr);
    }
    EXPECT_EQ(Items(*list), "B,x,a,b,b,c,z");
    EXPECT_EQ(list->GetSelectedCount(), 0);
    // A valid removal answers with the removed row, not with the number of items left.
    EXPECT_EQ(list->RemoveItem(1), 1);
    EXPECT_EQ(Items(*list), "B,a,b,b,c,z");
}

TEST_F(FieldsTest, ListSelectionsAreReportedAlsoFromTheProgram)
{
    RecordingListCallback callback;
    std::unique_ptr<GuiListBox> list = MakeList(m_Page.get(), &callback, {L"a", L"b", L"c", L"d", L"e"});
    EXPECT_TRUE(list->IsMultiSelection());

    // The bounds are inclusive and clipped to the five rows: -3..1 selects 0 and 1, and 3..99
    // selects 3 and 4. A reversed range, or one wholly past the end, selects nothing.
    struct Case
    {
        int first;
        int last;
        const char* selected;
    } cases[] = {
        {1, 3, "1,2,3"}, {2, 1, ""}, {-3, 1, "0,1"}, {3, 99, "3,4"}, {INT_MIN, INT_MAX, "0,1,2,3,4"}, {9, 12, ""},
    };
    // The cases share one list, so they also show that SelectRange replaces the earlier selection:
    // after 1..3, the reversed 2..1 leaves nothing selected.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.first) + ".." + std::to_string(c.last));
        list->SelectRange(c.first, c.last);
        EXPECT_EQ(Rows(list->GetSelectedIndexes()), c.selected);
    }

    list->ClearSelection();
    // The ranges and the clearing have been reported too, so the log is emptied before counting
    // the single selections.
    callback.log.clear();
    // SelectItem adds to the selection in this mode. The rows are chosen out of order to show that
    // indexes come back ascending: 4, then 1,4, then 1,3,4.
    for (int row : {4, 1, 3})
        list->SelectItem(row);
    EXPECT_EQ(Rows(list->GetSelectedIndexes()), "1,3,4");
    EXPECT_EQ(callback.log, (Log{"selection 4", "selection 1,4", "selection 1,3,4"}));
    Kel::StringList texts;
    list->GetSelectedTexts(texts);
    EXPECT_EQ(texts.GetCount(), 3u);

    // Leaves rows 1 and 4 selected. The unwanted texts then name row 0, which is not selected, and
    // row 4, so only row 1 remains.
    list->SetItemSelected(3, false);
    EXPECT_FALSE(list->IsItemSelected(3));
    Kel::StringList unwanted;
    unwanted.Append(L"a");
    unwanted.Append(L"e");
    list->SelectItems(unwanted, false);
    EXPECT_EQ(Rows(list->GetSelectedIndexes()), "1");
    EXPECT_EQ(Text(list->GetSelectedText()), "b");
    // Selecting by text adds to the selection and answers with the row. An unknown text gives -1
    // and leaves the selection alone.
    EXPECT_EQ(list->SelectItemByText(L"c"), 2);
    EXPECT_EQ(list->SelectItemByText(L"none"), -1);
    EXPECT_EQ(Rows(list->GetSelectedIndexes()), "1,2");
}

TEST_F(FieldsTest, ListCallbackAndBridgeMayComeLater)
{
    // The form's list box, bound without callback.
    GuiListBox list(m_Page.get(), nullptr, ControlId(kServerListId), false);
    list.AddItem(L"one");
    list.AddItem(L"two");
    // Selected while there is no callback, so that choosing row 1 later is a real change to
    // report.
    list.SelectItem(0);
    EXPECT_FALSE(list.IsMultiSelection());

    RecordingListCallback callback;
    list.SetCallback(&callback);
    // With single selection row 1 replaces row 0, hence "selection 1" and not "selection 0,1".
    list.SelectItem(1);
    EXPECT_EQ(callback.log, Log{"selection 1"});
    list.SetCallback(nullptr);
    list.SelectItem(0);
    EXPECT_EQ(callback.log, Log{"selection 1"}) << "no bridge without callback";
}

TEST_F(FieldsTest, ListItemDataAndPointers)
{
    std::unique_ptr<GuiListBox> list = MakeList(m_Page.get(), nullptr, {L"a", L"b"});
    EXPECT_EQ(list->AddItemWithData(L"c", 42), 2);
    // The value needs more than 32 bits, so it would come back changed if it passed through an
    // int.
    EXPECT_EQ(list->AddItemWithData64(L"d", 0x123456789ull), 3);
    EXPECT_EQ(list->GetItemData(0), 0) << "no data";
    EXPECT_EQ(list->GetItemData(2), 42);
    EXPECT_EQ(list->GetItemData64(3), 0x123456789ll);

    int first = 0;
    int second = 0;
    // Row 1 is set three times to exercise replacement, including a pointer that row 0 holds as
    // well. The list is only asked to find these addresses, and the variables outlive it.
    list->SetItemPointer(0, &first);
    list->SetItemPointer(1, &second);
    list->SetItemPointer(1, &first);
    list->SetItemPointer(1, &second);
    EXPECT_EQ(list->GetItemPointer(1), &second) << "the later pointer replaces the earlier";
    EXPECT_EQ(list->FindItemByPointer(&second), 1);
    // Removing row 0 moves the second item up, so the lookup by pointer must answer 0 from now on
    // and not the row where the pointer was set.
    EXPECT_EQ(list->RemoveItem(0), 0);
    EXPECT_EQ(list->FindItemByPointer(&first), -1) << "forgotten with its item";
    EXPECT_EQ(list->FindItemByPointer(&second), 0);
    list->RemoveAllItems();
    EXPECT_EQ(list->GetCount(), 0);
    EXPECT_EQ(list->FindItemByPointer(&second), -1);
}

TEST_F(FieldsTest, ListToolTipsOfWideTexts)
{
    RecordingListCallback callback;
    // 200 wide letters cannot fit in a list 120 pixels wide, whatever the font, while "short" can.
    // Only texts that are cut off get a tip of their own.
    const QString wide(200, QChar('W'));
    std::unique_ptr<GuiListBox> list = MakeList(m_Page.get(), nullptr, {L"short"});
    list->AddItem(FromQString(wide));
    // Network text with markup and control characters stays as it is.
    list->AddItem(FromQString(QStringLiteral("<b>server</b>\x01") + wide));
    QListWidget* widget = list->GetQListWidget();
    // visualItemRect answers in viewport coordinates, whereas the tool tip call takes a point of
    // the list widget. The mapping accounts for the frame between the two.
    auto pointOf = [&](int row) {
        const QRect rect = widget->visualItemRect(widget->item(row));
        const QPoint point = widget->viewport()->mapTo(widget, rect.center());
        return GuiPoint(point.x(), point.y());
    };
    EXPECT_EQ(Text(list->GetToolTipText(pointOf(0))), "");
    EXPECT_EQ(ToQString(list->GetToolTipText(pointOf(1))), wide);
    EXPECT_EQ(ToQString(list->GetToolTipText(pointOf(2))), QStringLiteral("<b>server</b>\x01") + wide);
    EXPECT_EQ(Text(list->GetToolTipText(GuiPoint(5, 85))), "") << "below the last item";

    callback.toolTip = L"item ";
    list->SetCallback(&callback);
    // Row 0 had no tip before because its text fits; the callback's answer now supplies one.
    EXPECT_EQ(Text(list->GetToolTipText(pointOf(0))), "item 0");
}

TEST_F(FieldsTest, ListOverAnotherClassAnswersEmptyValues)
{
    // The id belongs to a label, so the control finds no list widget. Every call after this must
    // cope with that, including a search for a null pointer, which must not match anything.
    GuiListBox list(m_Page.get(), nullptr, ControlId(kCaptionId), true);
    EXPECT_EQ(list.GetQListWidget(), nullptr);
    EXPECT_EQ(list.AddItem(L"a"), -1);
    EXPECT_EQ(list.InsertItemSorted(L"a"), -1);
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(list.GetSelectedIndex(), -1);
    EXPECT_TRUE(list.GetSelectedIndexes().empty());
    list.SelectRange(0, 3);
    EXPECT_EQ(list.FindItemByPointer(nullptr), -1);
}

namespace {

// The flags switch the hooks on and off during a test, so one control can be taken from the
// callback's handling back to Qt's. ValidateText logs even when it declines, which is why
// ValueReports filters the log.
struct RecordingSpinCallback : SpinBoxCallback
{
    Log log;
    // ValidateText: handled, and whether the text is acceptable.
    bool validates = false;
    bool acceptable = false;
    // TextFromValue: handled with "<value> pt".
    bool formats = false;

    void OnValueChanged(GuiAbstractSpinBox*) override { log.push_back("value"); }
    bool ValidateText(GuiAbstractSpinBox*, const Kel::String& text, bool& ok, int) override
    {
        log.push_back("validate " + Text(text));
        // The verdict is written whether or not the call is handled; the return value tells the
        // box if it counts.
        ok = acceptable;
        return validates;
    }
    bool TextFromValue(GuiAbstractSpinBox*, int value, Kel::String& text) override
    {
        if (!formats)
            return false;
        text = Kel::String::FromInt(value) + Kel::String(L" pt");
        return true;
    }
    bool ValueFromText(GuiAbstractSpinBox*, const Kel::String& text, int& value) override
    {
        if (!formats)
            return false;
        // Takes the part before the first space, so "12 pt" reads back as 12. This must stay the
        // inverse of TextFromValue, or the box could not read its own text.
        value = ToQString(text).section(' ', 0, 0).toInt();
        return true;
    }
};

// Drops the "validate" lines, whose number depends on how often the box checks its text, and keeps
// the value changes to be counted.
Log ValueReports(const Log& log)
{
    Log values;
    for (const std::string& line : log)
        if (line == "value")
            values.push_back(line);
    return values;
}

} // namespace

TEST_F(FieldsTest, SpinBoxesReportTheUsersChangesOnly)
{
    ShowActive();
    RecordingSpinCallback callback;
    GuiSpinBox count(m_Page.get(), &callback, ControlId(kCountSpinId));
    count.SetRange(0, 50);
    count.SetValue(5);
    EXPECT_EQ(count.GetValue(), 5);
    EXPECT_TRUE(ValueReports(callback.log).empty()) << "program changes are silent";

    count.SetFocus();
    QTest::keyClick(count.GetQSpinBox(), Qt::Key_Up);
    EXPECT_EQ(count.GetValue(), 6);
    EXPECT_EQ(ValueReports(callback.log), Log{"value"});

    callback.log.clear();
    // The value 6 lies below the new minimum and is raised to 10. That change counts as news for
    // the callback, unlike a SetValue.
    count.SetRange(10, 20);
    EXPECT_EQ(count.GetValue(), 10);
    EXPECT_EQ(ValueReports(callback.log), Log{"value"}) << "clamped once";

    // Minimum above maximum: Qt's clamping, the maximum follows the minimum.
    callback.log.clear();
    // Two reports come from two steps: minimum 30 lifts maximum and value to 30, then maximum 25
    // pulls all three down to 25.
    count.SetRange(30, 25);
    EXPECT_EQ(count.GetQSpinBox()->minimum(), 25);
    EXPECT_EQ(count.GetQSpinBox()->maximum(), 25);
    EXPECT_EQ(count.GetValue(), 25);
    EXPECT_EQ(ValueReports(callback.log), (Log{"value", "value"}));

    RecordingSpinCallback realCallback;
    GuiDoubleSpinBox factor(m_Page.get(), &realCallback, ControlId(kFactorSpinId));
    // The decimals come before the range because QDoubleSpinBox rounds its bounds to the decimals
    // in force.
    factor.SetDecimals(1);
    factor.SetRange(0.5, 2.0);
    factor.SetSingleStep(0.5);
    // Setting the range may have clamped and reported the form's value, so the log is emptied
    // before the silent SetValue is checked.
    realCallback.log.clear();
    factor.SetValue(1.0);
    EXPECT_TRUE(ValueReports(realCallback.log).empty());
    factor.SetFocus();
    QTest::keyClick(factor.GetQDoubleSpinBox(), Qt::Key_Up);
    EXPECT_DOUBLE_EQ(factor.GetValue(), 1.5);
    EXPECT_EQ(ValueReports(realCallback.log), Log{"value"});
}

TEST_F(FieldsTest, SpinBoxTextHandlingThroughTheCallback)
{
    ShowActive();
    RecordingSpinCallback callback;
    GuiSpinBox count(m_Page.get(), &callback, ControlId(kCountSpinId));
    count.SetRange(0, 500);
    // The box's inner editor, used both to read the displayed text and to receive keystrokes.
    QLineEdit* line = count.GetQSpinBox()->findChild<QLineEdit*>();
    ASSERT_NE(line, nullptr);

    callback.formats = true;
    count.SetValue(12);
    EXPECT_EQ(line->text(), "12 pt");
    callback.formats = false;
    count.SetValue(13);
    EXPECT_EQ(line->text(), "13");

    // A checker that handles and refuses: no keystroke gets in.
    callback.validates = true;
    callback.acceptable = false;
    // Focus selects the whole text, so the typed 7 would replace "13". That is why the checker is
    // asked about "7" and not "137".
    count.SetFocus();
    QTest::keyClicks(line, "7");
    EXPECT_EQ(line->text(), "13");
    EXPECT_NE(std::find(callback.log.begin(), callback.log.end(), "validate 7"), callback.log.end());

    // One that does not handle: Qt's own validation, which refuses letters.
    callback.validates = false;
    line->selectAll();
    // The 4 replaces the selected text, x is refused and 2 is appended, giving 42, which lies
    // within 0..500.
    QTest::keyClicks(line, "4x2");
    EXPECT_EQ(line->text(), "42");
}

TEST_F(FieldsTest, SpinBoxFocusSelectsTheWholeText)
{
    ShowActive();
    GuiSpinBox count(m_Page.get(), nullptr, ControlId(kCountSpinId));
    count.SetRange(0, 5000);
    count.SetValue(1234);
    QLineEdit* line = count.GetQSpinBox()->findChild<QLineEdit*>();
    // Clears any selection left by setting the value, so that the one found afterwards comes from
    // SetFocus.
    line->deselect();
    count.SetFocus();
    EXPECT_EQ(line->selectedText(), "1234");
}

TEST_F(FieldsTest, SpinBoxesWithoutTheFrameworksWidgetOrWithoutControl)
{
    // A plain QSpinBox, as a form made without the controls' classes would hold.
    auto* plain = new QSpinBox(m_Page->GetWidget().Get());
    SetControlId(plain, ControlId(2191), nullptr);
    RecordingSpinCallback callback;
    // Were this callback consulted, it would log and refuse the text, so the empty log below is
    // telling.
    callback.validates = true;
    {
        GuiSpinBox spin(m_Page.get(), &callback, ControlId(2191));
        spin.SetRange(0, 10);
        plain->setValue(3);
        plain->stepUp();
        EXPECT_EQ(spin.GetValue(), 4);
    }
    EXPECT_TRUE(callback.log.empty()) << "a plain spin box reports nothing";

    // The framework's widget outlives its control: its text and values call nothing.
    auto* count = qobject_cast<QSpinBox*>(m_Page->GetControlWidget(kCountSpinId).Get());
    {
        GuiSpinBox spin(m_Page.get(), &callback, ControlId(kCountSpinId));
        callback.formats = true;
        spin.SetValue(2);
        EXPECT_EQ(count->text(), "2 pt");
    }
    // formats stays true on purpose: a box still asking the callback would show "8 pt" and not
    // "8".
    callback.log.clear();
    count->setValue(7);
    count->stepUp();
    EXPECT_EQ(count->text(), "8");
    EXPECT_TRUE(callback.log.empty());

    GuiSpinBox other(m_Page.get(), &callback, ControlId(kCaptionId));
    EXPECT_EQ(other.GetValue(), -1);
    other.SetRange(5, 10);
    other.SetValue(3);
    GuiDoubleSpinBox otherReal(m_Page.get(), &callback, ControlId(kCaptionId));
    EXPECT_EQ(otherReal.GetValue(), 0.0);
    EXPECT_TRUE(callback.log.empty());
}

TEST_F(FieldsTest, FormGoesBeforeItsBoxes)
{
    // The callbacks are declared before the boxes and so outlive them, as the boxes hold pointers
    // to them.
    RecordingListCallback listCallback;
    RecordingSpinCallback spinCallback;
    auto list = std::make_unique<GuiListBox>(m_Page.get(), &listCallback, ControlId(kServerListId), true);
    auto count = std::make_unique<GuiSpinBox>(m_Page.get(), &spinCallback, ControlId(kCountSpinId));
    auto factor = std::make_unique<GuiDoubleSpinBox>(m_Page.get(), &spinCallback, ControlId(kFactorSpinId));
    list->AddItem(L"a");
    // Gives the search below something it would have found while the page was alive.
    list->SetItemPointer(0, &listCallback);
    m_Page.reset();

    EXPECT_EQ(list->GetCount(), 0);
    EXPECT_EQ(list->AddItem(L"b"), -1);
    list->SelectRange(0, 3);
    EXPECT_EQ(list->FindItemByPointer(&listCallback), -1);
    EXPECT_EQ(count->GetValue(), -1);
    count->SetRange(1, 2);
    EXPECT_EQ(factor->GetValue(), 0.0);
    factor->SetValue(3.0);
    EXPECT_TRUE(listCallback.log.empty());
    EXPECT_TRUE(spinCallback.log.empty());
    // Destroyed explicitly after the page, so that the destructors too run without their widgets.
    list.reset();
    count.reset();
    factor.reset();
}
