/*
 * Drives GuiWindow over real Qt widgets, then the geometry, rounded-mask, style-flag and signal
 * helpers that go with it. A test builds a widget or loads form 9941, reaches it through a
 * GuiWindow, and compares what the wrapper answers with what Qt itself reports, in either
 * direction. Where a window is meant to delete its widget, the test calls SetOwnsWidget(true) on a
 * heap widget; widgets on the stack stay unowned. Tables of cases run through one loop, and
 * SCOPED_TRACE tells which row failed.
 */
#include "TestSupport/Gui/TestForm.h"

#include "Gui/Windows/GuiWindowPositioner.h"
#include "Gui/Windows/QtControlIds.h"
#include "Gui/Windows/QtWidgetUtilities.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QProxyStyle>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleFactory>
#include <QTest>
#include <gtest/gtest.h>

using TestSupport::FindInForm;
using TestSupport::LoadTestForm;

namespace {

// Every answer of a window that has no widget to ask.
void ExpectNeutral(GuiWindow& window)
{
    EXPECT_EQ(window.GetWidget().Get(), nullptr);
    EXPECT_EQ(window.GetClientRect(), GuiRect());
    EXPECT_EQ(window.GetWidth() + window.GetHeight() + window.GetFrameWidth() + window.GetFrameHeight(), 0);
    EXPECT_EQ(window.GetText(), Kel::String());
    EXPECT_FALSE(window.IsVisible());
    EXPECT_FALSE(window.IsEnabled());
    EXPECT_FALSE(window.HasControl(1001));
    EXPECT_FALSE(window.GetControlWidget(L"appLabel").IsValid());
    EXPECT_EQ(window.GetControlText(1001), Kel::String());
    EXPECT_FALSE(window.GetAttribute(0));
    EXPECT_FALSE(window.GetParentWidget().IsValid());
    EXPECT_EQ(window.DialogUnitsToPixels(GuiRect(1, 1, 2, 2)), GuiRect());
    // The id for "none" is the number -1, and IsNamed() has to be false as well, so that it can't
    // pass for an id made from a name.
    EXPECT_EQ(window.GetResId(), ControlId(-1));
    EXPECT_FALSE(window.GetResId().IsNamed());
    // Both start at -1, so that a sum of 0 shows GetPosition() wrote them: left untouched they
    // would add up to -2.
    int x = -1;
    int y = -1;
    window.GetPositioner()->GetPosition(x, y);
    EXPECT_EQ(x + y, 0);
    // Writers do nothing.
    window.Show();
    // No expectation follows these calls. What counts is that each returns although there is no
    // widget to act on.
    window.SetText(L"ignored");
    window.SetControlCheck(1005, true, false);
    window.Invalidate(true);
    window.GetPositioner()->SetFrameRect(1, 2, 3, 4);
}

// A widget that counts its paint events.
class PaintCounter : public QWidget
{
public:
    // Reset by the test just before the calls it measures, because showing the widget paints it
    // too.
    int m_Paints = 0;

protected:
    void paintEvent(QPaintEvent*) override { ++m_Paints; }
};

// Fusion with a title bar height of the test's choosing, so the expected heights don't hang on the
// platform's own style.
class TitleBarStyle : public QProxyStyle
{
public:
    // QProxyStyle takes ownership of the Fusion style created here.
    TitleBarStyle(int titleBarHeight) : QProxyStyle(QStyleFactory::create("Fusion")), m_TitleBarHeight(titleBarHeight)
    {
    }
    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override
    {
        // Other metrics, PM_DefaultFrameWidth among them, still come from Fusion, and the frame
        // border check relies on that.
        return metric == PM_TitleBarHeight ? m_TitleBarHeight : QProxyStyle::pixelMetric(metric, option, widget);
    }

private:
    int m_TitleBarHeight;
};

} // namespace

// A window can be without a widget in two ways: it was never given one, or the widget was deleted
// behind its back. The second window even owns its widget, so its destructor must also cope with
// finding it already gone.
TEST(GuiWindow, WithoutWidgetEveryAnswerIsNeutral)
{
    GuiWindow never;
    ExpectNeutral(never);

    auto* widget = new QLabel(QStringLiteral("soon gone"));
    GuiWindow window{GuiWidgetHandle(widget)};
    window.SetOwnsWidget(true);
    // Shows that the window was attached, so the neutral answers further down can only come from
    // the deletion.
    EXPECT_EQ(window.GetText(), Kel::String(L"soon gone"));
    delete widget;
    ExpectNeutral(window);
}

// The destructor deletes the widget only if it is owned and has no parent. An owned widget with a
// parent is hidden and left for the parent to delete, and a widget that isn't owned is left as it
// was.
TEST(GuiWindow, DeletesOnlyAnOwnedParentlessWidget)
{
    struct Case
    {
        const char* trace;
        bool owned;
        bool withParent;
        bool deleted;
        bool hidden;
    } cases[] = {
        {"owned, parentless", true, false, true, true},
        {"owned, with a parent: hidden only", true, true, false, true},
        {"not owned", false, false, false, false},
        {"not owned, with a parent", false, true, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.trace);
        QWidget parent;
        // QPointer turns null when the widget is deleted, which makes the deletion visible without
        // touching freed memory.
        QPointer<QWidget> widget = new QWidget(c.withParent ? &parent : nullptr);
        // Shown first, so that being hidden afterwards can only be the window's doing.
        widget->show();
        {
            GuiWindow window{GuiWidgetHandle(widget)};
            window.SetOwnsWidget(c.owned);
        }
        EXPECT_EQ(widget.isNull(), c.deleted);
        if (!widget.isNull())
        {
            // isHidden() rather than isVisible(): the parent is never shown, so a child would
            // count as not visible in every case.
            EXPECT_EQ(widget->isHidden(), c.hidden);
        }
        // Only the unowned widget without a parent is left to this test. The others were deleted
        // by the window or go with `parent`.
        if (!c.deleted && !c.withParent)
            delete widget.data();
    }

    auto* first = new QWidget;
    auto* second = new QWidget;
    QPointer<QWidget> firstGuard = first;
    GuiWindow window{GuiWidgetHandle(first)};
    window.SetOwnsWidget(true);
    // Setting the current widget again must skip the step that deletes the old one, or the window
    // would be left holding a dead widget.
    window.SetWidget(GuiWidgetHandle(first));
    EXPECT_FALSE(firstGuard.isNull()) << "setting the same widget again keeps it";
    window.SetWidget(GuiWidgetHandle(second));
    EXPECT_TRUE(firstGuard.isNull()) << "replacing an owned widget deletes it";
}

// A control can be looked up from its parent by number or by name. An unknown number or a null
// parent gives a window without a widget, not a failure.
TEST(GuiWindow, ConstructorsOverControlsOfAForm)
{
    auto form = LoadTestForm(L"9941");
    GuiWindow label(form.get(), 1001);
    EXPECT_EQ(label.GetWidget().Get(), FindInForm<QLabel>(*form, "appLabel"));
    EXPECT_EQ(label.GetResId(), ControlId(1001));
    GuiWindow byName(form->GetWidget(), L"namedButton");
    EXPECT_EQ(byName.GetResId(), ControlId(L"namedButton"));
    GuiWindow missing(form.get(), 4242);
    EXPECT_FALSE(missing.GetWidget().IsValid());
    // The cast picks the constructor that takes a GuiWindow pointer, since a bare nullptr doesn't
    // say which kind of parent is meant.
    GuiWindow noParent(static_cast<GuiWindow*>(nullptr), 1001);
    EXPECT_FALSE(noParent.GetWidget().IsValid());

    QWidget loose;
    // This constructor writes the id onto the widget, which is why GetKelId() can read 77 back
    // from the widget alone.
    GuiWindow marked(nullptr, GuiWidgetHandle(&loose), 77);
    EXPECT_EQ(GetKelId(&loose), 77);
}

// Lookups by id are cached, and the cache has to notice when a widget it remembers is deleted.
TEST(GuiWindow, ControlsFoundAgainAfterTheirWidgetGoes)
{
    auto form = LoadTestForm(L"9941");
    auto* label = FindInForm<QLabel>(*form, "appLabel");
    EXPECT_EQ(form->GetControlWidget(1001).Get(), label);
    // From here on a fresh search for 1001 would not match this label, so still getting it shows
    // that the remembered widget was used.
    label->setProperty(kKelIdProperty, 2000);
    EXPECT_EQ(form->GetControlWidget(1001).Get(), label) << "answered from the cache";
    // A cache of bare pointers would dangle after this. The lookup has to report that the control
    // is gone, and its text has to be empty.
    delete label;
    EXPECT_FALSE(form->HasControl(1001));
    EXPECT_EQ(form->GetControlText(1001), Kel::String());
}

// GetFocusedControl() can name a focused control only after it has been looked up by number. The
// order of the calls matters: asking about 1005 any earlier would make the first expectation fail.
TEST(GuiWindow, KnowsTheFocusedControlOnlyOnceLookedUp)
{
    auto form = LoadTestForm(L"9941");
    QWidget* dialog = form->GetWidget().Get();
    dialog->show();
    // QApplication::focusWidget() follows the active window, so the dialog has to be active before
    // the focus can be checked.
    QApplication::setActiveWindow(dialog);
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
    auto* check = FindInForm<QCheckBox>(*form, "optionCheck");
    check->setFocus(Qt::OtherFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), check);

    ControlId focused(-1);
    EXPECT_FALSE(form->GetFocusedControl(focused));
    // This query is also the lookup that makes 1005 known, so the same GetFocusedControl() call
    // succeeds on the next line.
    EXPECT_TRUE(form->ControlHasFocus(1005));
    EXPECT_TRUE(form->GetFocusedControl(focused));
    EXPECT_EQ(focused, ControlId(1005));

    form->SetFocusToControl(L"namedButton");
    EXPECT_FALSE(form->GetFocusedControl(focused)) << "a control looked up by name stays unknown";
}

// Hiding a button of a QDialogButtonBox takes it out of the box, and showing it again doesn't put
// it back. Ordinary controls can be hidden and shown at will, as the label at the end does.
TEST(GuiWindow, AHiddenButtonBoxButtonIsGoneForGood)
{
    auto form = LoadTestForm(L"9941");
    auto* box = FindInForm<QDialogButtonBox>(*form, "buttonBox");
    QPushButton* ok = box->button(QDialogButtonBox::Ok);
    // Gives the standard button the number 1, so that ShowControl(1, ...) can find it.
    SetControlId(ok, 1, nullptr);
    form->GetWidget().Get()->show();

    form->ShowControl(1, false);
    EXPECT_FALSE(box->buttons().contains(ok));
    // Qt leaves a button without a parent when it is removed from its box. Without a new parent
    // nobody would delete it, and showing it would open it as a window of its own, which the
    // isWindow() check below rules out.
    EXPECT_EQ(ok->parentWidget(), box) << "kept, and deleted with the form";
    EXPECT_FALSE(ok->isVisible());
    form->ShowControl(1, true);
    EXPECT_FALSE(box->buttons().contains(ok));
    EXPECT_FALSE(ok->isVisible());
    EXPECT_FALSE(ok->isWindow());

    form->ShowControl(1001, false);
    EXPECT_FALSE(form->IsControlVisible(1001));
    form->ShowControl(1001, true);
    EXPECT_TRUE(form->IsControlVisible(1001));
}

TEST(GuiWindow, CheckStatesOnlyWhereTheControlHasThem)
{
    QWidget root;
    auto* check = new QCheckBox(&root);
    auto* push = new QPushButton(&root);
    auto* toggle = new QPushButton(&root);
    // A push button is not checkable by default, and this call is the only difference between
    // `toggle` and `push`.
    toggle->setCheckable(true);
    SetControlId(check, 1, nullptr);
    SetControlId(push, 2, nullptr);
    SetControlId(toggle, 3, nullptr);
    GuiWindow window{GuiWidgetHandle(&root)};
    // Each row writes a pair of states and reads both back. The rows for id 3 depend on their
    // order: the first checks the button, and the second asks for the third state, which it
    // doesn't have, so it still reads as checked.
    struct Case
    {
        int id;
        bool checked;
        bool indeterminate;
        bool readChecked;
        bool readIndeterminate;
    } cases[] = {
        {1, false, true, true, true}, // partially checked (Qt counts it as checked), whatever "checked" says
        {1, true, false, true, false},  {2, true, true, false, false}, // a push button has no third state
        {2, true, false, false, false},                                // nor a check when it is not checkable
        {3, true, false, true, false},  {3, false, true, true, false}, // a checkable push button keeps its state
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.id << " " << c.checked << " " << c.indeterminate);
        window.SetControlCheck(c.id, c.checked, c.indeterminate);
        EXPECT_EQ(window.IsControlChecked(c.id), c.readChecked);
        EXPECT_EQ(window.IsControlIndeterminate(c.id), c.readIndeterminate);
    }
}

TEST(GuiWindow, AttributesPropertiesAndOpacity)
{
    QWidget widget;
    widget.setProperty("Flag", true);
    widget.setProperty("Caption", QStringLiteral("Über"));
    GuiWindow window{GuiWidgetHandle(&widget)};

    EXPECT_TRUE(window.GetAttribute(0)) << "a widget that does not paint all its pixels";
    // Attribute 0 is the reverse of Qt::WA_OpaquePaintEvent: clearing it here sets the Qt
    // attribute.
    window.SetAttribute(0, false);
    EXPECT_TRUE(widget.testAttribute(Qt::WA_OpaquePaintEvent));
    EXPECT_FALSE(window.GetAttribute(0));
    EXPECT_FALSE(window.GetAttribute(1));
    window.SetAttribute(1, true);

    EXPECT_TRUE(window.GetBoolProperty(L"Flag"));
    EXPECT_FALSE(window.GetBoolProperty(L"Missing"));
    EXPECT_EQ(window.GetProperty(L"Caption"), Kel::String(L"Über"));
    EXPECT_EQ(window.GetProperty(L"Missing"), Kel::String());

    // Opacity runs from 0 to 255 here and from 0.0 to 1.0 in Qt, so the two ends of the scale are
    // checked.
    window.SetOpacity(255);
    EXPECT_DOUBLE_EQ(widget.windowOpacity(), 1.0);
    window.SetOpacity(0);
    EXPECT_DOUBLE_EQ(widget.windowOpacity(), 0.0);

    auto form = LoadTestForm(L"9941");
    // The control id is itself a property of the widget, and a numeric property is read back as
    // text.
    EXPECT_EQ(form->GetControlProperty(1001, L"KelId"), Kel::String(L"1001"));
    EXPECT_EQ(form->GetControlProperty(1001, L"NoSuchProperty"), Kel::String());
}

TEST(GuiWindow, DialogUnits)
{
    QWidget widget;
    GuiWindow window{GuiWidgetHandle(&widget)};
    // The rows fit 2 pixels per unit across and 1.5 down, with position and size rounded apart and
    // then added. For {1, 1, 2, 2} the top 1.5 becomes 2 and the height 1.5 becomes 2, so the
    // bottom is 4, where converting the bottom alone would give 3. Back from {3, 3, 6, 6}, left
    // and width are both 1.5 and become 2, so the right edge is 4, not 3.
    struct Case
    {
        bool toPixels;
        GuiRect in;
        GuiRect out;
    } cases[] = {
        {true, {1, 1, 2, 2}, {2, 2, 4, 4}},
        {true, {-3, 0, 0, 3}, {-6, 0, 0, 5}}, // 4.5 rounds away from zero
        {false, {3, 3, 6, 6}, {2, 2, 4, 4}},
        {false, {-3, 0, 0, 3}, {-2, 0, 0, 2}},
        {true, {INT32_MAX - 1, 0, INT32_MAX, 1}, {INT32_MAX, 0, INT32_MAX, 2}}, // kept within int
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.toPixels << " " << c.in.m_Left << "," << c.in.m_Top);
        const GuiRect out = c.toPixels ? window.DialogUnitsToPixels(c.in) : window.PixelsToDialogUnits(c.in);
        EXPECT_EQ(out, c.out) << out.m_Left << "," << out.m_Top << "," << out.m_Right << "," << out.m_Bottom;
    }
}

TEST(GuiWindow, TitleBarAndFrameFromTheStyle)
{
    // The height is the style's metric less 4, so 30 gives 26, and it doesn't go below 0. A
    // frameless window and a child widget have no title bar and give 0 even with a metric of 30.
    struct Case
    {
        int metric;
        Qt::WindowFlags flags;
        bool child;
        int titleBar;
    } cases[] = {
        {30, Qt::Window, false, 26},
        {0, Qt::Window, false, 0}, // not -4
        {30, Qt::Window | Qt::FramelessWindowHint, false, 0},
        {30, Qt::Widget, true, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.metric << " " << c.flags << " " << c.child);
        QWidget parent;
        TitleBarStyle style(c.metric);
        QWidget* widget = new QWidget(c.child ? &parent : nullptr, c.flags);
        widget->setStyle(&style);
        GuiWindow window{GuiWidgetHandle(widget)};
        // A top-level widget goes with the window, a child with `parent`.
        window.SetOwnsWidget(!c.child);
        EXPECT_EQ(window.GetTitleBarHeight(), c.titleBar);
        EXPECT_EQ(window.GetFrameBorderWidth(),
                  c.child ? 0 : style.pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, widget));
        // setStyle() doesn't take ownership, and locals are destroyed in reverse order, so
        // `parent` deletes a child after `style` is gone. Resetting the style keeps the child from
        // referring to it by then.
        widget->setStyle(nullptr);
    }
}

// The two bars are treated differently: the horizontal one reports its height even while its
// policy hides it, the vertical one reports 0 once hidden.
TEST(GuiWindow, ScrollBarsOfAScrollArea)
{
    QScrollArea area;
    area.resize(200, 150);
    auto* content = new QWidget;
    content->setMinimumSize(800, 800);
    area.setWidget(content);
    area.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    area.show();
    GuiWindow window{GuiWidgetHandle(&area)};
    EXPECT_GT(window.GetVerticalScrollBarWidth(), 0);
    EXPECT_GT(window.GetHorizontalScrollBarHeight(), 0) << "reported while hidden";

    area.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(window.GetVerticalScrollBarWidth(), 0) << "a hidden vertical bar is 0 wide";

    // A widget that is no scroll area has no bars to measure and reports 0 for both.
    QLabel label;
    GuiWindow plain{GuiWidgetHandle(&label)};
    EXPECT_EQ(plain.GetVerticalScrollBarWidth() + plain.GetHorizontalScrollBarHeight(), 0);
}

// With false, an invalidation only schedules an update, and Qt merges those that are pending. With
// true, the widget has painted by the time the call returns, so the last two counts need no
// processEvents().
TEST(GuiWindow, ImmediateInvalidationPaintsBeforeReturning)
{
    PaintCounter widget;
    widget.resize(50, 50);
    widget.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
    // Drains the paints caused by showing the widget, so that none arrives after the counter is
    // reset.
    QApplication::processEvents();
    GuiWindow window{GuiWidgetHandle(&widget)};

    widget.m_Paints = 0;
    window.Invalidate(false);
    window.InvalidateRect(GuiRect(0, 0, 10, 10), false);
    EXPECT_EQ(widget.m_Paints, 0) << "scheduled only";
    QApplication::processEvents();
    EXPECT_EQ(widget.m_Paints, 1) << "both updates in one paint";

    window.Invalidate(true);
    EXPECT_EQ(widget.m_Paints, 2);
    window.InvalidateRect(GuiRect(0, 0, 10, 10), true);
    EXPECT_EQ(widget.m_Paints, 3);
}

// A window's geometry is saved as text and restored from it. Text that can't be restored has to be
// refused without moving the widget.
TEST(GuiWindow, GeometryTextRoundTripAndRefusals)
{
    QWidget widget;
    widget.setGeometry(50, 60, 300, 200);
    GuiWindow window{GuiWidgetHandle(&widget)};
    const Kel::String saved = GetWindowGeometry(&window);
    ASSERT_FALSE(saved.IsEmpty());

    widget.setGeometry(10, 10, 100, 100);
    EXPECT_TRUE(SetWindowGeometry(&window, saved));
    EXPECT_EQ(widget.geometry(), QRect(50, 60, 300, 200));

    // Differs from the saved geometry, so a refused text that was partly applied would show.
    widget.setGeometry(10, 10, 100, 100);
    struct Case
    {
        const char* trace;
        Kel::String text;
    } cases[] = {
        {"empty", Kel::String()},
        {"not Base64", L"not*base64!"},
        {"cut short", saved.SubString(0, 40)},
        {"Base64 of something else", L"AAAAAAAAAAAAAAAA"},
        {"beyond Latin-1", L"AdnQ\u4e00ywADAAA"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.trace);
        EXPECT_FALSE(SetWindowGeometry(&window, c.text));
        EXPECT_EQ(widget.geometry(), QRect(10, 10, 100, 100));
    }
    // Without a widget there is nothing to save, and even a good text is refused.
    GuiWindow empty;
    EXPECT_EQ(GetWindowGeometry(&empty), Kel::String());
    EXPECT_FALSE(SetWindowGeometry(&empty, saved));
}

TEST(WidgetUtilities, RoundedMaskCutsTheCorners)
{
    QWidget widget;
    widget.resize(100, 60);
    ApplyRoundedMask(&widget);
    const QRegion mask = widget.mask();
    // At 100 by 60 the last pixel is (99, 59). The middles of the top and left edges stay inside,
    // so only the corners are cut, while (1, 1) outside and (8, 8) inside bracket how far the cut
    // reaches.
    struct Case
    {
        QPoint point;
        bool inside;
    } cases[] = {
        {{0, 0}, false},  {{99, 0}, false}, {{0, 59}, false}, {{99, 59}, false}, // corners
        {{50, 30}, true}, {{50, 0}, true},  {{0, 30}, true},  {{1, 1}, false},   {{8, 8}, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.point.x() << "," << c.point.y());
        EXPECT_EQ(mask.contains(c.point), c.inside);
    }
}

TEST(WidgetUtilities, WindowFlagsFromStyleBits)
{
    // Bits add up, and a window without the title bit 0x08 becomes frameless, as 0 and 0x20 show.
    // 0x40 is the exception: it gives Qt::Widget, which is no flag at all. An unknown bit such as
    // 0x04 gives the same as 0.
    struct Case
    {
        int style;
        Qt::WindowFlags flags;
    } cases[] = {
        {0, Qt::FramelessWindowHint},
        {0x08, Qt::WindowTitleHint},
        {0x40, Qt::Widget},
        {0x20, Qt::Tool | Qt::FramelessWindowHint},
        {0x1000 | 0x08, Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint},
        {0x04, Qt::FramelessWindowHint}, // other bits mean nothing
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.style);
        EXPECT_EQ(ToQtWindowFlags(c.style), c.flags);
    }
    QPushButton button;
    // The spaces are deliberate: the signature has to be normalized before it is compared with
    // Qt's own clicked(bool).
    EXPECT_TRUE(HasSignal(&button, "clicked( bool )"));
    EXPECT_FALSE(HasSignal(&button, "textChanged(QString)"));
    EXPECT_FALSE(HasSignal(nullptr, "clicked()"));
}
