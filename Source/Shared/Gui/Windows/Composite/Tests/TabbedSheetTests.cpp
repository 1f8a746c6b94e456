// The tabbed property sheets: the modeless sheet in a main window built as a main
// window builds it, the modal sheet with OK and Cancel answered by the responder, its
// size and place, and the dialog that owns its pages.
#include "Gui/Controls/GuiControlsModule.h"
#include "Gui/Controls/TabControl.h"
#include "Gui/Drawing/QtStringBridge.h"
#include "Gui/GuiServices/GuiApplication.h"
#include "Gui/Windows/Composite/EmbeddedPropertySheetDialog.h"
#include "Gui/Windows/Composite/PropertySheetListener.h"
#include "Gui/Windows/Composite/PropertySheetPageForModelessWindow.h"
#include "Gui/Windows/Composite/TabsPropertySheet.h"
#include "Gui/Windows/Composite/TabsPropertySheetWindow.h"
#include "Gui/Windows/GuiWindowingModule.h"
#include "Gui/Windows/PropertySheetPageList.h"
#include "TestSupport/Gui/DialogResponder.h"
#include "TestSupport/Gui/RecordingWindow.h"

#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QMainWindow>
#include <QPushButton>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QtTest/QTest>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

using TestSupport::Control;
using TestSupport::DialogResponder;
using TestSupport::EventLog;

namespace {

const int kSheetWindowForm = 9961;
const int kSmallPage = 9962;
const int kWidePage = 9963;

// A page that writes every notice it hears as "<name> <notice>".
template <typename Base>
class LoggedPage : public Base
{
public:
    // The sheet type is a template parameter so that each base receives a pointer of the type its
    // own constructor takes. The name serves both as the page title and as the prefix of the log
    // entries.
    template <typename Sheet>
    LoggedPage(EventLog& log, const std::string& name, int form, Sheet* sheet) :
        Base(form, sheet, FromQString(QString::fromStdString(name))),
        m_Log(log),
        m_Name(name)
    {
    }

    void OnPageActivated() override { Record("activated"); }
    bool OnPageDeactivated() override
    {
        Record("deactivated");
        return true;
    }
    // The call is logged before the answer is given, so a page that refuses still shows up in the
    // log.
    bool OnOK() override
    {
        Record("ok");
        return m_AcceptsOk;
    }
    void OnCancel() override { Record("cancel"); }
    void OnPageShown() override { Record("shown"); }
    void OnBeforePageChange(int index) override { Record("before " + std::to_string(index)); }
    void Show() override
    {
        // Logged ahead of the base call, so anything that call triggers lands after this entry.
        Record("show");
        Base::Show();
    }
    void Hide() override
    {
        Record("hide");
        Base::Hide();
    }

    bool m_AcceptsOk = true;

protected:
    void Record(const std::string& what) { m_Log.push_back(m_Name + " " + what); }

private:
    // Held by reference: several pages and a listener can write to one log, which is what makes
    // their relative order testable. The log must outlive the pages.
    EventLog& m_Log;
    std::string m_Name;
};

class ModelessPage : public LoggedPage<PropertySheetPageForModelessWindow>
{
public:
    using LoggedPage::LoggedPage;
    void OnInitPage(GuiWindow* sheetWindow) override
    {
        // A wrong window is logged under a different text instead of failing here, so the
        // comparison of the whole log reports it together with its place in the sequence.
        Record(sheetWindow == m_ExpectedSheetWindow ? "init" : "init elsewhere");
    }
    GuiWindow* m_ExpectedSheetWindow = nullptr;
};

using ModalPage = LoggedPage<PropertySheetPage>;

class TabbedSheetTest : public testing::Test
{
protected:
    TabbedSheetTest()
    {
        // The application member is constructed before this body, so it exists when the modules
        // register.
        RegisterGuiControls();
        RegisterGuiWindowingModule();
    }

    GuiApplication m_Application{
        GuiApplicationInfo(L"Vorn", L"QV Short", L"QV Product", L"", L"Preferences", L"org.example.SheetTest", L""), 0,
        nullptr};
    EventLog m_Log;
    DialogResponder m_Responder;
};

// Clicks the middle of the tab with a real mouse event, so the change takes the user's route
// through the tab bar and its signals and not a direct call on the sheet. A missing tab bar fails
// the test and leaves only this helper, not its caller.
void ClickTab(QWidget* root, int index)
{
    QTabBar* bar = root->findChild<QTabBar*>();
    ASSERT_NE(bar, nullptr);
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(index).center());
}

} // namespace

TEST_F(TabbedSheetTest, TheModelessSheetShowsItsPagesAsTabsAndFollowsClicks)
{
    EventLog hostLog;
    TestSupport::RecordingWindow host(hostLog, new QMainWindow());
    host.SetOwnsWidget(true);
    PropertySheetPageList pages;
    TabsPropertySheetWindow sheet(&host, kSheetWindowForm, L"QV", &pages, 0);

    // The main window's order: the form, init again, the pages, Show, the size.
    sheet.ShowModeless();
    // A repeated call must do no harm: GetTabControl hands back the control it already has, and
    // the window is merely enabled again.
    sheet.OnInitDialog();
    const std::vector<std::string> names = {"A", "B", "C", "D", "E"};
    for (const std::string& name : names)
    {
        auto* page = new ModelessPage(m_Log, name, name == "B" ? kWidePage : kSmallPage, &sheet);
        // The cast states which base's GuiWindow is meant: the pages are to be initialised with
        // the dialog part of the sheet.
        page->m_ExpectedSheetWindow = static_cast<EmbeddableDialog*>(&sheet);
        EXPECT_TRUE(sheet.AddPage(page));
    }
    // A null page is answered with true but adds nothing, which the counts of 5 below confirm.
    EXPECT_TRUE(sheet.AddPage(nullptr));
    sheet.Show();
    // A becomes the current tab as soon as it is added, so it is activated and shown before B is
    // even initialised. The later pages are only initialised. The final "A before 0" comes from
    // Show selecting page 0 again: A is current already, so it is neither hidden nor activated a
    // second time.
    EXPECT_EQ(m_Log, (EventLog{"A init", "A activated", "A show", "A shown", "B init", "C init", "D init", "E init",
                               "A before 0"}));

    QTabWidget* tabs = sheet.GetTabControl()->GetQTabWidget();
    ASSERT_NE(tabs, nullptr);
    ASSERT_EQ(tabs->count(), 5);
    EXPECT_EQ(pages.GetCount(), 5u);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(tabs->tabText(i).toStdString(), names[i]);

    int pagesWidth = 0;
    int pagesHeight = 0;
    // The qualified call skips the sheet's override and gives the size of the pages alone. The tab
    // widget must have taken exactly this size, while the override answers the widget's frame.
    sheet.GuiPropertySheet::GetMaxPageSize(pagesWidth, pagesHeight);
    int width = 0;
    int height = 0;
    sheet.GetMaxPageSize(width, height);
    EXPECT_EQ(tabs->size(), QSize(pagesWidth, pagesHeight));
    EXPECT_EQ(QSize(width, height), tabs->frameGeometry().size());

    // The host is shown first so that the tab bar is on screen when it is clicked. The log is
    // cleared after that, leaving only the notices of the click.
    host.GetWidget().Get()->show();
    m_Log.clear();
    ClickTab(tabs, 2);
    // The old page is told the index it is leaving for, then deactivated and hidden, all before
    // the new page is activated and shown. B, which was passed over, hears nothing.
    EXPECT_EQ(m_Log, (EventLog{"A before 2", "A deactivated", "A hide", "C activated", "C show", "C shown"}));
    EXPECT_EQ(sheet.GetCurrentIndex(), 2);
}

TEST_F(TabbedSheetTest, OkEndsTheModalSheetOnlyWhenEveryShownPageAccepts)
{
    PropertySheetPageList pages;
    TabsPropertySheet sheet(nullptr, L"Settings", &pages, 0);
    std::vector<ModalPage*> logged;
    for (const char* name : {"P0", "P1", "P2", "P3"})
    {
        logged.push_back(new ModalPage(m_Log, name, kSmallPage, &sheet));
        sheet.AppendPage(logged.back());
    }
    // P1 sits between two accepting pages, so the test can tell whether the pages after a refusal
    // are still asked.
    logged[1]->m_AcceptsOk = false;

    m_Responder.Answer()
        .Run([](QWidget* modal) { ClickTab(modal, 1); })
        .Run([](QWidget* modal) { ClickTab(modal, 2); })
        .Run([this](QWidget*) { m_Log.clear(); })
        .Click(Control::Text("OK"))
        .Run([this](QWidget* modal) {
            EXPECT_TRUE(modal->isVisible());
            // P2 is asked although P1 has already refused: one refusal keeps the sheet open but
            // does not cut the round short.
            EXPECT_EQ(m_Log, (EventLog{"P0 ok", "P1 ok", "P2 ok"}));
            m_Log.clear();
        })
        .Click(Control::Text("Cancel"));
    EXPECT_FALSE(sheet.DoModal());
    EXPECT_EQ(m_Log, (EventLog{"P0 cancel", "P1 cancel", "P2 cancel"}));
    EXPECT_EQ(m_Responder.Seen().front().title, "Settings");

    // Every page accepting ends it with OK.
    logged[1]->m_AcceptsOk = true;
    m_Log.clear();
    // No tab is clicked in this second run, yet P2 is still the last page asked.
    m_Responder.Answer().Click(Control::Text("OK"));
    EXPECT_TRUE(sheet.DoModal());
    EXPECT_EQ(m_Log.back(), "P2 ok");
}

TEST_F(TabbedSheetTest, HiddenCancelAsksNoPageAndTheStartTabCanBeSetBeforehand)
{
    PropertySheetPageList pages;
    TabsPropertySheet sheet(nullptr, L"Settings", &pages, 0);
    for (const char* name : {"P0", "P1", "P2"})
        sheet.AppendPage(new ModalPage(m_Log, name, kSmallPage, &sheet));
    sheet.SetHideCancel(true);
    // Set while the sheet is not running yet; the choice must last until DoModal shows the tabs.
    sheet.SetCurrentTab(2);

    m_Responder.Answer()
        .Run([this, &sheet](QWidget* modal) {
            EXPECT_EQ(sheet.GetCurrentIndex(), 2);
            EXPECT_EQ(modal->findChild<QTabWidget*>()->currentIndex(), 2);
            EXPECT_FALSE(Control::Text("Cancel").FindIn(modal)->isVisible());
            m_Log.clear();
            // A hidden button cannot be clicked by the user, so the command is sent directly. It
            // must be ignored by the sheet itself and not merely be out of reach.
            sheet.DispatchCommand(ControlId(GuiDialog::kCancelId));
        })
        .Run([this](QWidget* modal) {
            EXPECT_TRUE(modal->isVisible());
            EXPECT_TRUE(m_Log.empty());
        })
        .Click(Control::Text("OK"));
    EXPECT_TRUE(sheet.DoModal());
}

namespace {

class RecordingSheetListener : public PropertySheetListener
{
public:
    explicit RecordingSheetListener(EventLog& log) : m_Log(log) {}
    // The prefix tells which handler ran and the number which id it was given, so "10006 10006"
    // proves both the routing and the argument.
    void OnCommand10006(const ControlId& id) override { m_Log.push_back("10006 " + std::to_string(id.GetId())); }
    void OnCommand10007(const ControlId& id) override { m_Log.push_back("10007 " + std::to_string(id.GetId())); }
    void OnSheetAccepted() override { m_Log.push_back("accepted"); }

private:
    EventLog& m_Log;
};

} // namespace

TEST_F(TabbedSheetTest, TheListenerHearsItsCommandsAndTheAcceptance)
{
    PropertySheetPageList pages;
    TabsPropertySheet sheet(nullptr, L"Settings", &pages, 0);
    sheet.AppendPage(new ModalPage(m_Log, "P0", kSmallPage, &sheet));
    RecordingSheetListener listener(m_Log);
    sheet.SetListener(&listener);
    m_Responder.Answer()
        .Run([this, &sheet](QWidget*) {
            m_Log.clear();
            // The listener has no handler for 10008, so this id must leave no entry in the log.
            for (int id : {10006, 10007, 10008})
                sheet.DispatchCommand(ControlId(id));
            EXPECT_EQ(m_Log, (EventLog{"10006 10006", "10007 10007"}));
            m_Log.clear();
        })
        .Click(Control::Text("OK"));
    EXPECT_TRUE(sheet.DoModal());
    // The listener hears of the acceptance only after the page has agreed to OK.
    EXPECT_EQ(m_Log, (EventLog{"P0 ok", "accepted"}));
}

TEST(TabsPropertySheetPlacement, SizeAroundTheTabsAndCentreOfTheScreen)
{
    int width = 0;
    int height = 0;
    // The width is 600 + 20 = 620. The height is 400 for the tabs, 32 for the button and 50 more,
    // which makes 482.
    TabsPropertySheet::GetSheetSize(600, 400, 32, width, height);
    EXPECT_EQ(width, 620);
    EXPECT_EQ(height, 482);

    struct Case
    {
        GuiRect screen;
        GuiPoint expected;
    };
    // On the first screen, (1280 - 620) / 2 = 330 and (800 - 482) / 2 = 159. The second adds its
    // left edge: 1280 + 330 = 1610. On the third, (401 - 482) / 2 is -40.5 and must become -40,
    // where rounding down would give -41.
    const Case cases[] = {
        {GuiRect(0, 0, 1280, 800), GuiPoint(330, 159)},
        // A second screen to the right: its origin counts.
        {GuiRect(1280, 0, 2560, 800), GuiPoint(1610, 159)},
        // Smaller than the sheet: the halves round toward zero.
        {GuiRect(0, 0, 600, 401), GuiPoint(-10, -40)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.screen.m_Left);
        EXPECT_EQ(TabsPropertySheet::CentreIn(c.screen, 620, 482), c.expected);
    }
}

namespace {

// Records the sheet's own sizes and place right after it made them.
class MeasuredSheet : public TabsPropertySheet
{
public:
    using TabsPropertySheet::TabsPropertySheet;
    void OnInitDialog() override
    {
        // The base call does the sizing and placing, so it has to come before the readings. They
        // are copied into members because the test compares them after DoModal has returned.
        TabsPropertySheet::OnInitDialog();
        QWidget* dialog = GetWidget().Get();
        auto* tabs = dialog->findChild<QTabWidget*>();
        m_TabsMinimum = tabs->minimumSize();
        m_TabsFrame = tabs->frameGeometry().size();
        m_OkHeight = Control::Text("OK").FindIn(dialog)->frameGeometry().height();
        m_Minimum = dialog->minimumSize();
        m_Position = dialog->pos();
    }
    QSize m_TabsMinimum;
    QSize m_TabsFrame;
    int m_OkHeight = 0;
    QSize m_Minimum;
    QPoint m_Position;
};

} // namespace

TEST_F(TabbedSheetTest, TheModalSheetIsSizedToItsPagesAndCentredOnTheScreen)
{
    PropertySheetPageList pages;
    MeasuredSheet sheet(nullptr, L"Settings", &pages, 0);
    sheet.AppendPage(new ModalPage(m_Log, "P0", kSmallPage, &sheet));
    sheet.AppendPage(new ModalPage(m_Log, "P1", kWidePage, &sheet));
    m_Responder.Answer().Click(Control::Text("OK"));
    EXPECT_TRUE(sheet.DoModal());
    EXPECT_EQ(sheet.m_TabsMinimum, QSize(360, 200));
    // The same rule as in GetSheetSize, fed with measured values: 20 more than the tab frame in
    // width, and the OK button's height plus 50 more in height.
    const QSize expected(sheet.m_TabsFrame.width() + 20, sheet.m_TabsFrame.height() + sheet.m_OkHeight + 50);
    EXPECT_EQ(sheet.m_Minimum, expected);
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // Only the screen's width and height enter here, so the primary screen's origin is taken to be
    // 0, 0.
    EXPECT_EQ(sheet.m_Position,
              QPoint((screen.width() - expected.width()) / 2, (screen.height() - expected.height()) / 2));
}

namespace {

class OwnedPage : public PropertySheetPage
{
public:
    OwnedPage(GuiPropertySheet* sheet, const Kel::String& title, bool& deleted) :
        PropertySheetPage(kSmallPage, sheet, title),
        m_Deleted(deleted)
    {
    }
    // Reports the deletion through a flag of the test, which must therefore outlive the page.
    ~OwnedPage() override { m_Deleted = true; }

private:
    bool& m_Deleted;
};

} // namespace

TEST_F(TabbedSheetTest, TheEmbeddedSheetOwnsItsPagesAndOnlySwitchesTabs)
{
    EventLog hostLog;
    TestSupport::RecordingWindow host(hostLog, new QWidget());
    host.SetOwnsWidget(true);
    bool firstDeleted = false;
    bool secondDeleted = false;
    {
        // The inner scope destroys the dialog before the flags are checked, while the host and the
        // flags live on outside it.
        EmbeddedPropertySheetDialog dialog(&host, kSheetWindowForm);
        // Unlike TabsPropertySheetWindow, which answers true for a null page, this dialog answers
        // false.
        EXPECT_FALSE(dialog.AddPage(nullptr));
        // Before the first page: no tab control, nothing happens.
        dialog.SelectPage(1);
        dialog.ShowModeless();
        EXPECT_TRUE(dialog.AddPage(new OwnedPage(&dialog, L"One", firstDeleted)));
        EXPECT_TRUE(dialog.AddPage(new OwnedPage(&dialog, L"Two", secondDeleted)));
        TabControl* tabs = dialog.GetTabControl();
        ASSERT_NE(tabs, nullptr);
        EXPECT_EQ(tabs->GetTabCount(), 2);
        dialog.SelectPage(1);
        EXPECT_EQ(tabs->GetCurrentIndex(), 1);
        // The tabs show the pages; the sheet's page switching is not used.
        EXPECT_EQ(dialog.GetCurrentPage(), nullptr);
        int x = 0;
        int y = 0;
        tabs->GetPositioner()->GetPosition(x, y);
        // Pages are placed relative to the sheet, so their origin is wherever the tab control sits
        // in it.
        EXPECT_EQ(dialog.GetPageOrigin(), GuiPoint(x, y));
    }
    EXPECT_TRUE(firstDeleted);
    EXPECT_TRUE(secondDeleted);
}
