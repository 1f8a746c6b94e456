/*
 * Tests the check box, push button, static text and slider controls through the Qt widgets they
 * wrap. Each test builds a control on the fixture's page, either over a widget found by its id or
 * as a new widget with a given geometry, then changes it by setters or by simulated input. The
 * results are read back from the control and the widget. Commands reaching the page are checked in
 * m_Log and slider reports in the callback's own log, which shows that user input is reported and
 * changes by the program are not.
 */
#include "ControlsTestForm.h"

#include "Gui/Controls/GuiCheckBox.h"
#include "Gui/Controls/GuiPushButton.h"
#include "Gui/Controls/GuiSlider.h"
#include "Gui/Controls/GuiStatic.h"
#include "Gui/Controls/SliderCallback.h"

#include <QApplication>
#include <QCheckBox>
#include <QDrag>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <climits>

using ControlsTests::ControlsTest;
using TestSupport::EventLog;

namespace {

// Writes one line per report, so comparing the whole log checks the order and number of reports as
// well as their content.
struct RecordingSliderCallback : SliderCallback
{
    EventLog log;
    void OnValueChanged(GuiSlider* slider) override { log.push_back("value " + std::to_string(slider->GetPosition())); }
    void OnMousePressed(GuiSlider*) override { log.push_back("pressed"); }
    void OnMouseReleased(GuiSlider*) override { log.push_back("released"); }
};

// Delivers the event at once, through the target's event filters. The button that caused the event
// and the buttons held are separate: a move has no causing button, and a release no longer lists
// the released one as held.
void SendMouse(QWidget* target, QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons held, QPoint at)
{
    QMouseEvent event(type, at, target->mapToGlobal(at), button, held, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

} // namespace

TEST_F(ControlsTest, CheckBoxStates)
{
    GuiCheckBox check(m_Page.get(), ControlsTests::kCheckBoxId);
    struct Case
    {
        int state;
        int read;
        // State 1 is the checked one here, whereas Qt::Checked is 2, so the numbers cannot be
        // passed straight to Qt. Values outside 0 to 2 read back as 0.
        bool checked;
    } cases[] = {{1, 1, true}, {2, 2, false}, {3, 0, false}, {-1, 0, false}, {0, 0, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.state);
        // Starting from checked makes the cases that expect 0 prove a real change rather than the
        // box's initial state.
        check.SetCheckState(GuiCheckBox::CHECKED);
        check.SetCheckState(c.state);
        EXPECT_EQ(check.GetCheckState(), c.read);
        EXPECT_EQ(check.IsChecked(), c.checked);
    }
    EXPECT_TRUE(m_Log.empty()) << "the program's changes make no command";
}

TEST_F(ControlsTest, UserClicksSkipTheIndeterminateState)
{
    GuiCheckBox check(m_Page.get(), ControlsTests::kCheckBoxId);
    QCheckBox* box = check.GetQCheckBox();
    ASSERT_TRUE(box->isTristate());
    // A plain tristate QCheckBox would go from unchecked to partially checked on this click; the
    // control must go straight to checked.
    QTest::mouseClick(box, Qt::LeftButton);
    EXPECT_EQ(check.GetCheckState(), GuiCheckBox::CHECKED);
    QTest::mouseClick(box, Qt::LeftButton);
    EXPECT_EQ(check.GetCheckState(), GuiCheckBox::UNCHECKED);
    check.SetCheckState(GuiCheckBox::INDETERMINATE);
    QTest::mouseClick(box, Qt::LeftButton);
    EXPECT_EQ(check.GetCheckState(), GuiCheckBox::CHECKED);

    int commands = 0;
    // Exactly three also shows that the SetCheckState call between the clicks added no command.
    for (const std::string& line : m_Log)
        commands += line == "commandid 2001" ? 1 : 0;
    EXPECT_EQ(commands, 3) << "each click reaches the page as its command";
}

TEST_F(ControlsTest, CodeMadeControls)
{
    GuiCheckBox check(m_Page.get(), 3001, L"Made", 5, 6, 120, 22);
    QCheckBox* box = check.GetQCheckBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->parentWidget(), m_Page->GetWidget().Get());
    EXPECT_EQ(box->geometry(), QRect(5, 6, 120, 22));
    EXPECT_EQ(box->text(), QStringLiteral("Made"));

    GuiPushButton hinted(m_Page.get(), 3002, L"Go", 1, 2, 80, false);
    QPushButton* button = hinted.GetQPushButton();
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->autoDefault());
    EXPECT_FALSE(button->isDefault());
    // Without a height argument the button takes the height of its size hint; the next one is
    // given 33 and keeps it.
    EXPECT_EQ(button->size(), QSize(80, button->sizeHint().height()));
    GuiPushButton sized(m_Page.get(), 3003, L"Ok", 1, 2, 80, 33, true);
    EXPECT_TRUE(sized.GetQPushButton()->isDefault());
    EXPECT_EQ(sized.GetQPushButton()->size(), QSize(80, 33));

    GuiStatic text(m_Page.get(), 3004, L"<b>lab-pc</b>", 0, 0, 100, 40, GuiStatic::ALIGN_RIGHT);
    QLabel* label = text.GetQLabel();
    ASSERT_NE(label, nullptr);
    // As plain text the tags in the label are shown literally instead of making the name bold.
    EXPECT_EQ(label->textFormat(), Qt::PlainText);
    EXPECT_TRUE(label->wordWrap());
    // The mask leaves out the vertical flags, which the label's alignment may hold as well.
    EXPECT_EQ(label->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);

    // The QPointers turn null when their widgets die, while the raw pointers above dangle after
    // the reset. The controls are locals and outlive the page, so their destructors also run with
    // the widgets already gone.
    QPointer<QCheckBox> ownedBox = box;
    QPointer<QLabel> childLabel = label;
    m_Page.reset();
    EXPECT_TRUE(ownedBox.isNull());
    EXPECT_TRUE(childLabel.isNull()) << "the form deletes its children";
}

TEST_F(ControlsTest, StaticAlignment)
{
    GuiStatic label(m_Page.get(), ControlsTests::kLabelId);
    struct Case
    {
        int code;
        Qt::Alignment expected;
    } cases[] = {{GuiStatic::ALIGN_RIGHT, Qt::AlignRight},
                 {GuiStatic::ALIGN_CENTER, Qt::AlignHCenter},
                 {GuiStatic::ALIGN_LEFT, Qt::AlignLeft},
                 {7, Qt::AlignLeft}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.code);
        label.SetAlignment(c.code);
        EXPECT_EQ(label.GetQLabel()->alignment(), c.expected);
    }
}

TEST_F(ControlsTest, PushButtonBitmaps)
{
    GuiPushButton button(m_Page.get(), ControlsTests::kButtonId);
    button.SetBitmap(ResId(L"dot.xpm"));
    EXPECT_EQ(button.GetQPushButton()->iconSize(), QSize(6, 4));
    EXPECT_FALSE(button.GetQPushButton()->icon().isNull());
    // Loaded after a valid image, so the checks show that a failed load removes the old icon and
    // its size instead of keeping them.
    button.SetBitmap(ResId(L"missing.png"));
    EXPECT_EQ(button.GetQPushButton()->iconSize(), QSize(0, 0));
    EXPECT_TRUE(button.GetQPushButton()->icon().isNull());
    button.SetDefault(true);
    EXPECT_TRUE(button.GetQPushButton()->isDefault());
}

TEST_F(ControlsTest, PushButtonDragsBeyondTheDragDistance)
{
    const int distance = QApplication::startDragDistance();
    struct Case
    {
        const char* trace;
        bool withData;
        // Only the move uses this value; the press is made with the left button in every case.
        Qt::MouseButtons held;
        QPoint to;
        bool drags;
    } cases[] = {
        {"exactly the drag distance", true, Qt::LeftButton, QPoint(5 + distance, 5), false},
        {"one more, split over both axes", true, Qt::LeftButton, QPoint(6 + distance / 2, 5 + distance - distance / 2),
         true},
        {"without drag data", false, Qt::LeftButton, QPoint(50, 5), false},
        {"with the right button", true, Qt::RightButton, QPoint(50, 5), false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.trace);
        GuiPushButton button(m_Page.get(), ControlsTests::kButtonId);
        QPushButton* widget = button.GetQPushButton();
        if (c.withData)
        {
            auto data = std::make_shared<GuiDropData>();
            data->AddFile(L"/tmp/score.mus");
            button.SetDragData(data);
        }
        SendMouse(widget, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, QPoint(5, 5));
        SendMouse(widget, QEvent::MouseMove, Qt::NoButton, c.held, c.to);
        SendMouse(widget, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, c.to);
        // The drag is a child of the button until its deferred deletion runs. Without delivering
        // that below, the drag of the second case would still be found in the third, which expects
        // none.
        EXPECT_EQ(widget->findChild<QDrag*>() != nullptr, c.drags);
        // Qt deletes a finished drag later.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(ControlsTest, SliderRangesAndPositionsAreTheProgramsOwn)
{
    RecordingSliderCallback callback;
    GuiSlider slider(m_Page.get(), ControlsTests::kSliderId, &callback);
    QSlider* widget = slider.GetQSlider();
    struct Case
    {
        int a;
        int b;
        int minimum;
        int maximum;
        // A fifth of the range, rounded down but at least 1: 9 / 5 gives 1, and an empty range
        // gives 1 too. The full int range is 4294967295 wide, more than an int holds, and gives
        // 858993459.
        int pageStep;
    } cases[] = {
        {10, 1, 1, 10, 1},
        {0, 100, 0, 100, 20},
        {5, 5, 5, 5, 1},
        {INT_MIN, INT_MAX, INT_MIN, INT_MAX, 858993459},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.a) + ".." + std::to_string(c.b));
        slider.SetRange(c.a, c.b);
        // Bounds given in reverse, such as 10 and 1, are put in order.
        EXPECT_EQ(widget->minimum(), c.minimum);
        EXPECT_EQ(widget->maximum(), c.maximum);
        EXPECT_EQ(widget->pageStep(), c.pageStep);
    }
    slider.SetRange(0, 100);
    slider.SetPosition(40);
    EXPECT_EQ(slider.GetPosition(), 40);
    EXPECT_TRUE(callback.log.empty()) << "the program's changes are not reported";
    // Signals left blocked after a silent change would swallow the user's input that follows.
    EXPECT_FALSE(widget->signalsBlocked());

    // The key moves the slider by a single step, from 40 to 41; setSliderDown then emits the
    // pressed and released signals as a mouse grab would.
    QTest::keyClick(widget, Qt::Key_Right);
    widget->setSliderDown(true);
    widget->setSliderDown(false);
    EXPECT_EQ(callback.log, EventLog({"value 41", "pressed", "released"}));
}

TEST_F(ControlsTest, SliderDoubleClickRestoresTheDefault)
{
    // Installed before the control's filters, so it runs after them: it sees what they let through.
    struct Counter : QObject
    {
        int doubleClicks = 0;
        bool eventFilter(QObject*, QEvent* event) override
        {
            doubleClicks += event->type() == QEvent::MouseButtonDblClick ? 1 : 0;
            // Returning false lets the event go on, so counting does not alter what the slider
            // receives.
            return false;
        }
    } counter;
    Find<QSlider>(ControlsTests::kSliderId)->installEventFilter(&counter);

    RecordingSliderCallback callback;
    GuiSlider slider(m_Page.get(), ControlsTests::kSliderId, &callback);
    QSlider* widget = slider.GetQSlider();
    slider.SetRange(0, 10);
    slider.SetPosition(7);

    SendMouse(widget, QEvent::MouseButtonDblClick, Qt::LeftButton, Qt::LeftButton, QPoint(3, 3));
    EXPECT_EQ(counter.doubleClicks, 1) << "no default: the double click goes on to the slider";
    EXPECT_FALSE(slider.HasDefaultValue());

    slider.SetDefaultValue(3);
    EXPECT_TRUE(slider.HasDefaultValue());
    EXPECT_EQ(slider.GetDefaultValue(), 3);
    // Moves the slider from 7 to 3, which is reported; the next double click finds it at 3 already
    // and adds no line to the log, but is still kept from the slider.
    SendMouse(widget, QEvent::MouseButtonDblClick, Qt::LeftButton, Qt::LeftButton, QPoint(3, 3));
    EXPECT_EQ(slider.GetPosition(), 3);
    SendMouse(widget, QEvent::MouseButtonDblClick, Qt::LeftButton, Qt::LeftButton, QPoint(3, 3));
    EXPECT_EQ(counter.doubleClicks, 1) << "with a default the slider never sees them";
    EXPECT_EQ(callback.log, EventLog({"value 3"})) << "reported once: the second changed nothing";
}
