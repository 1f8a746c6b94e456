/*
 * Checks how controls bind to a form's widgets by id, and how they behave when the id is unknown,
 * the form is destroyed or the widget is of another class. In these cases class-specific queries
 * give neutral values and the setters used here have no effect, so callers need no check of their
 * own. Further tests pin down how item rectangles map to widget geometry and how nested signal
 * blockers restore the state they found.
 */
#include "ControlsTestForm.h"

#include "Gui/Controls/GuiCheckBox.h"
#include "Gui/Controls/GuiSlider.h"
#include "Gui/Controls/GuiStatic.h"
#include "Gui/Controls/WindowSignalBlocker.h"

#include <QCheckBox>
#include <QLabel>
#include <QSlider>
#include <climits>

using ControlsTests::ControlsTest;

TEST_F(ControlsTest, BindsTheFormsControl)
{
    GuiStatic label(m_Page.get(), ControlsTests::kLabelId);
    EXPECT_EQ(label.GetWidget().Get(), Find<QLabel>(ControlsTests::kLabelId));
    EXPECT_EQ(label.GetParentWindow(), m_Page.get());
    EXPECT_EQ(label.GetText(), Kel::String(L"Ready"));
    int first = 0;
    int last = 0;
    label.GetSelection(first, last);
    EXPECT_EQ(first, -1);
    EXPECT_EQ(last, -1);
    EXPECT_FALSE(label.HasPreferredSize());

    // An id the form doesn't have gives a control without a widget, and its text is empty.
    GuiStatic missing(m_Page.get(), 4242);
    EXPECT_FALSE(missing.GetWidget().IsValid());
    EXPECT_EQ(missing.GetText(), Kel::String());
}

TEST_F(ControlsTest, ItemRectanglesAreHalfOpen)
{
    // Right and bottom are excluded, so 10, 20, 110, 45 gives a size of 100 by 25. A rectangle
    // without width moves the widget and leaves its size. The span from INT_MIN to INT_MAX is
    // 4294967295, more than an int holds.
    struct Case
    {
        const char* trace;
        GuiRect rect;
        QRect expected;
    } cases[] = {
        {"moved and sized", GuiRect(10, 20, 110, 45), QRect(10, 20, 100, 25)},
        {"no width: only moved", GuiRect(30, 40, 30, 90), QRect(30, 40, 100, 25)},
        {"a span beyond int", GuiRect(INT_MIN, 0, INT_MAX, 10), QRect(INT_MIN, 0, 100, 25)},
    };
    GuiStatic label(m_Page.get(), ControlsTests::kLabelId);
    label.SetItemRect(GuiRect(0, 0, 100, 25));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.trace);
        label.SetItemRect(c.rect);
        const QRect geometry = label.GetWidget().Get()->geometry();
        EXPECT_EQ(geometry.topLeft(), c.expected.topLeft());
        // Widened before subtracting, since the last case would overflow an int. Only the first
        // case passes this condition; the other two are checked for position alone.
        if (c.rect.m_Right > c.rect.m_Left && int64_t(c.rect.m_Right) - c.rect.m_Left < INT_MAX)
        {
            EXPECT_EQ(geometry.size(), c.expected.size());
        }
        // Puts the widget back, so each case starts from the same place and size.
        label.SetItemRect(GuiRect(0, 0, 100, 25));
    }
    EXPECT_EQ(label.GetItemRect(), GuiRect(0, 0, 100, 25));
}

TEST_F(ControlsTest, ControlsOfADestroyedFormAnswerEmpty)
{
    GuiCheckBox check(m_Page.get(), ControlsTests::kCheckBoxId);
    GuiSlider slider(m_Page.get(), ControlsTests::kSliderId, nullptr);
    GuiStatic label(m_Page.get(), ControlsTests::kLabelId);
    // States other than the defaults are set while the form lives, so the neutral answers below
    // can't be mistaken for values that were never changed.
    check.SetCheckState(GuiCheckBox::CHECKED);
    slider.SetRange(0, 10);
    slider.SetPosition(4);
    m_Page.reset();

    EXPECT_EQ(check.GetCheckState(), GuiCheckBox::UNCHECKED);
    EXPECT_FALSE(check.IsChecked());
    EXPECT_EQ(slider.GetPosition(), 0);
    EXPECT_EQ(label.GetText(), Kel::String());
    EXPECT_EQ(label.GetItemRect(), GuiRect());
    // Setters on controls whose widgets are gone have to return without touching them; there is no
    // result to compare.
    check.SetChecked(true);
    slider.SetRange(1, 2);
    label.SetAlignment(GuiStatic::ALIGN_RIGHT);
    label.SetItemRect(GuiRect(1, 2, 3, 4));
}

TEST_F(ControlsTest, ControlsOverAnotherClassAnswerEmpty)
{
    // The id names a label, so the check box finds no QCheckBox and its state stays unchecked even
    // after being set.
    GuiCheckBox check(m_Page.get(), ControlsTests::kLabelId);
    EXPECT_EQ(check.GetQCheckBox(), nullptr);
    check.SetCheckState(GuiCheckBox::CHECKED);
    EXPECT_EQ(check.GetCheckState(), GuiCheckBox::UNCHECKED);
    EXPECT_EQ(check.GetText(), Kel::String(L"Ready")) << "the generic operations still act";

    GuiSlider slider(m_Page.get(), ControlsTests::kLabelId, nullptr);
    slider.SetPosition(5);
    EXPECT_EQ(slider.GetPosition(), 0);
    GuiStatic label(m_Page.get(), ControlsTests::kSliderId);
    label.SetAlignment(GuiStatic::ALIGN_CENTER);
}

TEST_F(ControlsTest, NestedSignalBlockers)
{
    GuiStatic control(m_Page.get(), ControlsTests::kSliderId);
    QWidget* widget = control.GetWidget().Get();
    {
        // A blocker undoes only what it did itself. If the inner one always unblocked at its end,
        // signals would get through while the outer one is still in force.
        WindowSignalBlocker outer(&control);
        EXPECT_TRUE(widget->signalsBlocked());
        {
            WindowSignalBlocker inner(&control);
        }
        EXPECT_TRUE(widget->signalsBlocked()) << "the inner blocker did not block them, so it leaves them";
    }
    EXPECT_FALSE(widget->signalsBlocked());

    widget->blockSignals(true);
    {
        WindowSignalBlocker late(&control);
    }
    EXPECT_TRUE(widget->signalsBlocked()) << "blocked before: blocked after";
    widget->blockSignals(false);

    // The first call finds the signals already unblocked and answers false, the second one blocks
    // them and answers true. Without a window there is nothing to block, and the answer is false.
    EXPECT_FALSE(SetWindowSignalsBlocked(&control, false));
    EXPECT_TRUE(SetWindowSignalsBlocked(&control, true));
    EXPECT_FALSE(SetWindowSignalsBlocked(nullptr, true));
}
