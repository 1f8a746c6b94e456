// The tab control: its three constructors, pages added as tabs, and which changes of
// the current tab reach the callback, over a form's tab widget with two designed tabs.
#include "Gui/Controls/GuiControlsModule.h"
#include "Gui/Controls/TabControl.h"
#include "Gui/Controls/TabControlCallback.h"
#include "Gui/Drawing/QtStringBridge.h"
#include "Gui/Windows/GuiPropertySheet.h"
#include "Gui/Windows/PropertySheetPage.h"
#include "TestSupport/Gui/RecordingWindow.h"
#include "TestSupport/Gui/TestForm.h"

#include <QPointer>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QtTest/QTest>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

using TestSupport::EventLog;

namespace {

const int kTabsForm = 9970;
const int kPageA = 9971;
const int kPageB = 9972;
// A page made with this number finds no form, so it has no widget to become a tab.
const int kMissingForm = 9979;
const int kTabsId = 3;
// A control in the form that is not a tab widget.
const int kLabelId = 4;

// Writes what it hears into a log held by reference, so the log has to outlive it.
class RecordingCallback : public TabControlCallback
{
public:
    explicit RecordingCallback(EventLog& log) : m_Log(log) {}
    void OnTabChanged(int index) override { m_Log.push_back("changed " + std::to_string(index)); }
    void FocusOwner() override { m_Log.push_back("focus"); }

private:
    EventLog& m_Log;
};

// The pages' parent: the window that holds the tab form.
class HostSheet : public GuiPropertySheet
{
public:
    explicit HostSheet(GuiWindow* parent) : GuiPropertySheet(parent, L"", nullptr, 0) {}
    GuiWindow* GetPageParent() override { return GetSheetParent(); }
};

// Counts its initialisations, which shows whether a page's widget was made once or twice.
class CountingPage : public PropertySheetPage
{
public:
    CountingPage(int form, GuiPropertySheet* sheet, const Kel::String& title) : PropertySheetPage(form, sheet, title) {}
    void OnInitDialog() override { ++m_Inits; }
    int m_Inits = 0;
};

// The order of the members is their order of life. They are destroyed from the bottom up: pages,
// sheet, host, then the callback and the logs they may still write to.
class TabControlTest : public testing::Test
{
protected:
    void SetUp() override
    {
        RegisterGuiControls();
        m_Host = std::make_unique<TestSupport::RecordingWindow>(m_HostLog);
        ASSERT_TRUE(TestSupport::LoadTestForm(*m_Host, L"9970"));
        m_Sheet = std::make_unique<HostSheet>(m_Host.get());
        // The pages are only constructed here. Their widgets are made, and m_Inits goes to 1, when
        // AddPage or ShowModeless is called.
        m_PageA = std::make_unique<CountingPage>(kPageA, m_Sheet.get(), L"Alpha");
        m_PageB = std::make_unique<CountingPage>(kPageB, m_Sheet.get(), L"Beta");
    }

    // Looks the tab widget up in the form, past the control under test, so that checks do not rest
    // on the control's own answers.
    QTabWidget* FormTabs() { return TestSupport::ControlInForm<QTabWidget>(*m_Host, kTabsId); }

    EventLog m_HostLog;
    EventLog m_Log;
    // Takes a reference to m_Log, which has to be declared above it.
    RecordingCallback m_Callback{m_Log};
    std::unique_ptr<TestSupport::RecordingWindow> m_Host;
    std::unique_ptr<HostSheet> m_Sheet;
    // Pages go before the host, as a sheet's page list goes before its window.
    std::unique_ptr<CountingPage> m_PageA;
    std::unique_ptr<CountingPage> m_PageB;
};

} // namespace

TEST_F(TabControlTest, ConstructorsEmptyOrKeepTheDesignedTabs)
{
    {
        // True keeps the two designed tabs. The constructor taking a plain int, used below,
        // removes them, and the current index then becomes -1.
        TabControl control(m_Host.get(), ControlId(kTabsId), true);
        EXPECT_EQ(control.GetTabCount(), 2);
        EXPECT_EQ(control.GetCurrentIndex(), 0);
    }
    // Taken before the second control empties the tab widget; afterwards the page could no longer
    // be reached by its index.
    QPointer<QWidget> designed = FormTabs()->widget(0);
    TabControl control(m_Host.get(), kTabsId);
    EXPECT_EQ(control.GetTabCount(), 0);
    EXPECT_EQ(control.GetCurrentIndex(), -1);
    // The designed pages are not deleted: they stay the tab widget's children.
    ASSERT_FALSE(designed.isNull());
    EXPECT_TRUE(FormTabs()->isAncestorOf(designed));

    // Made in code: a new, empty tab widget, placed, owned (hidden when the control goes;
    // its parent widget deletes it).
    QPointer<QTabWidget> made;
    {
        TabControl codeMade(m_Host.get(), 77, 5, 6, 320, 200);
        made = codeMade.GetQTabWidget();
        ASSERT_FALSE(made.isNull());
        EXPECT_EQ(made->parentWidget(), m_Host->GetWidget().Get());
        EXPECT_EQ(made->geometry(), QRect(5, 6, 320, 200));
        // The widget carries the control's id as a property, as the controls of a form do.
        EXPECT_EQ(made->property("KelId").toInt(), 77);
        EXPECT_EQ(codeMade.GetTabCount(), 0);
    }
    ASSERT_FALSE(made.isNull());
    EXPECT_TRUE(made->isHidden());
}

TEST_F(TabControlTest, PagesBecomeTabsWithTheirTitles)
{
    TabControl control(m_Host.get(), kTabsId);
    control.SetCallback(&m_Callback);
    control.AddPage(m_PageA.get());
    control.AddPage(m_PageB.get());
    // The first page takes the current index from -1 to 0, which is a change; the second goes in
    // behind it and leaves the index alone.
    EXPECT_EQ(m_Log, (EventLog{"changed 0"}));
    ASSERT_EQ(control.GetTabCount(), 2);
    QTabWidget* tabs = FormTabs();
    EXPECT_EQ(tabs->tabText(0), "Alpha");
    EXPECT_EQ(tabs->tabText(1), "Beta");
    // QTabWidget keeps its pages in an inner stacked widget, so a page that became a tab has that
    // as its parent and no longer the host.
    const QStackedWidget* stack = tabs->findChild<QStackedWidget*>();
    ASSERT_NE(stack, nullptr);
    EXPECT_EQ(m_PageA->GetWidget().Get()->parentWidget(), stack);
    EXPECT_EQ(m_PageB->GetWidget().Get()->parentWidget(), stack);
    EXPECT_EQ(tabs->widget(1), m_PageB->GetWidget().Get());
}

TEST_F(TabControlTest, OnlyRealChangesOfTheCurrentTabAreReported)
{
    TabControl control(m_Host.get(), kTabsId);
    control.SetCallback(&m_Callback);
    control.AddPage(m_PageA.get());
    control.AddPage(m_PageB.get());
    // Drops the "changed 0" that adding the first page caused.
    m_Log.clear();

    struct Step
    {
        const char* what;
        int index;
        EventLog expected;
    };
    // The steps share one control, starting at index 0. Asking for 0 reports nothing and 1 is
    // reported; -1 and 2 are refused and leave 1 current, so going back to 0 counts as a change
    // again.
    const std::vector<Step> steps = {
        {"the current index", 0, {}}, {"another index", 1, {"changed 1"}},     {"negative", -1, {}},
        {"past the end", 2, {}},      {"back to the first", 0, {"changed 0"}},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.what);
        m_Log.clear();
        control.SetCurrentIndex(step.index);
        EXPECT_EQ(m_Log, step.expected);
    }

    // A user's click on the second tab.
    m_Log.clear();
    // Shown first, so that the tab bar is laid out and tabRect gives a place a click can hit.
    m_Host->GetWidget().Get()->show();
    QTabBar* bar = FormTabs()->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(1).center());
    EXPECT_EQ(m_Log, (EventLog{"changed 1"}));
    EXPECT_EQ(control.GetCurrentIndex(), 1);

    // Removing outside the tabs changes nothing; a removed callback hears nothing.
    control.RemoveTab(-1);
    // With two tabs, 2 is the first index past the end.
    control.RemoveTab(2);
    EXPECT_EQ(control.GetTabCount(), 2);
    control.SetCallback(nullptr);
    m_Log.clear();
    // Tab 1 is the current one, so the index falls to 0. That is a real change and would be
    // reported if the callback were still set.
    control.RemoveTab(1);
    EXPECT_EQ(control.GetTabCount(), 1);
    EXPECT_EQ(control.GetCurrentIndex(), 0);
    EXPECT_TRUE(m_Log.empty());
}

TEST_F(TabControlTest, APageMadeBeforeIsNotInitialisedAgain)
{
    // Makes the page's widget ahead of the control; AddPage then has to take the existing one
    // over, or m_Inits would reach 2.
    m_PageA->ShowModeless();
    ASSERT_EQ(m_PageA->m_Inits, 1);
    TabControl control(m_Host.get(), kTabsId);
    control.AddPage(m_PageA.get());
    EXPECT_EQ(m_PageA->m_Inits, 1);
    EXPECT_EQ(control.GetTabCount(), 1);
}

TEST_F(TabControlTest, WithoutTabWidgetPagesAreMadeButNoTabs)
{
    // The first control finds a widget of the wrong kind, the second finds none at all; both have
    // to behave as a control with no tabs.
    TabControl overLabel(m_Host.get(), ControlId(kLabelId), false);
    TabControl missing(m_Host.get(), 99);
    for (TabControl* control : {&overLabel, &missing})
    {
        control->SetCallback(&m_Callback);
        EXPECT_EQ(control->GetCurrentIndex(), -1);
        EXPECT_EQ(control->GetTabCount(), 0);
        control->SetCurrentIndex(0);
        control->RemoveTab(0);
    }
    // The page is made and initialised although there is nowhere to put it, so code that uses its
    // widget afterwards still works.
    overLabel.AddPage(m_PageA.get());
    EXPECT_EQ(m_PageA->m_Inits, 1);
    EXPECT_NE(m_PageA->GetWidget().Get(), nullptr);
    EXPECT_EQ(overLabel.GetTabCount(), 0);
    EXPECT_TRUE(m_Log.empty());
}

TEST_F(TabControlTest, NullAndFormlessPagesAddNoTab)
{
    TabControl control(m_Host.get(), kTabsId);
    control.SetCallback(&m_Callback);
    // AddPage gets no widget from this page, and the null pointer is passed over. With no tab
    // added the index stays -1, so there is no change to report.
    CountingPage formless(kMissingForm, m_Sheet.get(), L"Missing");
    control.AddPage(nullptr);
    control.AddPage(&formless);
    EXPECT_EQ(control.GetTabCount(), 0);
    EXPECT_TRUE(m_Log.empty());
}

TEST_F(TabControlTest, AControlWhoseFormWentAnswersEmpty)
{
    TabControl control(m_Host.get(), kTabsId);
    control.SetCallback(&m_Callback);
    control.AddPage(m_PageA.get());
    // Cleared before the deletion, so the final check also covers anything reported while the tab
    // widget is being destroyed.
    m_Log.clear();
    // The control still exists while its widget is gone; its answers become those of an empty
    // control, and a page added later brings no tab back.
    delete FormTabs();
    EXPECT_EQ(control.GetCurrentIndex(), -1);
    EXPECT_EQ(control.GetTabCount(), 0);
    control.SetCurrentIndex(0);
    control.AddPage(m_PageB.get());
    EXPECT_TRUE(m_Log.empty());
}
