// Embedded dialogs in their hosts, and property sheets switching their pages.
#include "TestSupport/Gui/RecordingWindow.h"

#include "Gui/Windows/EmbeddableDialog.h"
#include "Gui/Windows/GuiPropertySheetWindow.h"
#include "Gui/Windows/PropertySheetPage.h"
#include "Gui/Windows/PropertySheetPageList.h"

#include <QApplication>
#include <QLayout>
#include <QMainWindow>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <memory>

using TestSupport::EventLog;
using TestSupport::RecordingWindow;

namespace {

// The form whose own size the tests expect to be 400 by 300.
const int kWidePage = 9953;
const int kTallPage = 9954;
// The command id that a click on the form's pageButton is expected to raise; the host then logs
// "command 21" and "commandid 21".
const int kPageButtonId = 21;

// A host window over a plain widget (or the given one), owning it.
std::unique_ptr<RecordingWindow> MakeHost(EventLog& log, QWidget* widget = new QWidget())
{
    // The default argument is evaluated at each call, so hosts made without a widget get separate
    // ones. The host deletes its widget, so a caller must pass one from the heap and not delete
    // it.
    auto host = std::make_unique<RecordingWindow>(log, widget);
    host->SetOwnsWidget(true);
    return host;
}

QMargins Margins(int all)
{
    return QMargins(all, all, all, all);
}

} // namespace

// The dialogs are declared after the hosts they go into, so they are destroyed first, while the
// host's widget still exists.
TEST(EmbeddableDialog, PlacesItsFormInTheHost)
{
    EventLog log;
    // A main window takes the form as central widget, without margins.
    auto mainHost = MakeHost(log, new QMainWindow());
    EmbeddableDialog central{ResId(kWidePage)};
    central.EmbedIn(mainHost.get());
    auto* mainWindow = static_cast<QMainWindow*>(mainHost->GetWidget().Get());
    EXPECT_EQ(mainWindow->centralWidget(), central.GetWidget().Get());
    EXPECT_EQ(central.GetWidget().Get()->contentsMargins(), Margins(0));

    // A plain widget gets a layout without margins or spacing, the form 12-pixel margins.
    auto plainHost = MakeHost(log);
    EmbeddableDialog inLayout{ResId(kWidePage)};
    inLayout.EmbedIn(plainHost.get());
    // The plain widget came without a layout, so the one found here was made by the embedding. The
    // next check is an ASSERT because the lines after it dereference the pointer.
    QLayout* layout = plainHost->GetWidget().Get()->layout();
    ASSERT_NE(qobject_cast<QVBoxLayout*>(layout), nullptr);
    EXPECT_EQ(layout->contentsMargins(), Margins(0));
    EXPECT_EQ(layout->spacing(), 0);
    EXPECT_EQ(layout->indexOf(inLayout.GetWidget().Get()), 0);
    EXPECT_EQ(inLayout.GetWidget().Get()->contentsMargins(), Margins(12));
    EXPECT_FALSE(inLayout.GetWidget().Get()->isWindow());

    // A second embedding, even in another host, changes nothing.
    QWidget* form = inLayout.GetWidget().Get();
    // The main host already holds another form. Had this call gone through, the form would have
    // changed its parent and pushed the first one out as central widget, which the last two checks
    // would show.
    inLayout.EmbedIn(mainHost.get());
    EXPECT_EQ(inLayout.GetWidget().Get(), form);
    EXPECT_EQ(form->parentWidget(), plainHost->GetWidget().Get());
    EXPECT_EQ(mainWindow->centralWidget(), central.GetWidget().Get());
}

TEST(EmbeddableDialog, AHostLayoutKeepsItsOwnMarginsAndTakesTheForm)
{
    EventLog log;
    auto* widget = new QWidget();
    auto* layout = new QVBoxLayout(widget);
    layout->setContentsMargins(5, 5, 5, 5);
    // Takes index 0, so the form is expected at index 1, behind what the layout already held.
    layout->addWidget(new QPushButton("first"));
    auto host = MakeHost(log, widget);
    EmbeddableDialog dialog{ResId(kTallPage)};
    dialog.EmbedIn(host.get());
    EXPECT_EQ(layout->indexOf(dialog.GetWidget().Get()), 1);
    EXPECT_EQ(layout->contentsMargins(), Margins(5));
    EXPECT_EQ(dialog.GetWidget().Get()->contentsMargins(), Margins(12));
}

namespace {

class StayingDialog : public EmbeddableDialog
{
public:
    // The 7 and 9 go straight to the base. As they differ from zero, they would be noticed if they
    // became the form's position, which is expected at 0,0.
    StayingDialog(int form, GuiWindow* parent) : EmbeddableDialog(form, parent, 7, 9) {}
    bool EmbedsInParent() override { return false; }
};

} // namespace

// Answering false leaves out the layout and nothing else: the form is still created, as a child of
// the host's widget.
TEST(EmbeddableDialog, NotEmbeddedInParentLeavesTheFormWhereItIs)
{
    EventLog log;
    auto host = MakeHost(log);
    StayingDialog dialog(kWidePage, host.get());
    dialog.ShowModeless();
    QWidget* form = dialog.GetWidget().Get();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->parentWidget(), host->GetWidget().Get());
    EXPECT_EQ(host->GetWidget().Get()->layout(), nullptr);
    EXPECT_EQ(form->pos(), QPoint(0, 0));
}

TEST(EmbeddableDialog, PreferredSizeIsTheFormsUntilShownThenTheWidgets)
{
    EventLog log;
    auto host = MakeHost(log);
    EmbeddableDialog dialog(kWidePage, host.get(), 0, 0);
    int width = 0;
    int height = 0;
    dialog.GetPreferredSize(width, height);
    EXPECT_EQ(QSize(width, height), QSize(400, 300));
    dialog.ShowModeless();
    // Differs from 400 by 300, so a remembered form size could not pass for the widget's current
    // one.
    dialog.GetWidget().Get()->resize(260, 180);
    dialog.GetPreferredSize(width, height);
    EXPECT_EQ(QSize(width, height), QSize(260, 180));
}

TEST(EmbeddableDialog, CommandsGoOnToTheParentWindow)
{
    EventLog log;
    auto host = MakeHost(log);
    EmbeddableDialog dialog(kWidePage, host.get(), 0, 0);
    dialog.ShowModeless();
    // The plain dialog adds no handler of its own, so the click travels through it to the host,
    // which logs the general command first and the numbered one second.
    dialog.GetWidget().Get()->findChild<QPushButton*>("pageButton")->click();
    const std::string id = std::to_string(kPageButtonId);
    EXPECT_EQ(log, (EventLog{"command " + id, "commandid " + id}));
}

TEST(EmbeddableDialog, ADestroyedDialogTakesItsFormWithItWhileTheHostLives)
{
    EventLog log;
    auto host = MakeHost(log);
    QPointer<QWidget> form;
    {
        EmbeddableDialog dialog(kWidePage, host.get(), 0, 0);
        dialog.ShowModeless();
        // The QPointer turns null by itself when the form is deleted, so it can still be asked
        // after the dialog is gone.
        form = dialog.GetWidget().Get();
    }
    // The dialog's destructor hides the form and leaves it to deferred deletion. No event loop
    // runs here, so the form stays until the posted events are sent by hand.
    ASSERT_TRUE(form);
    EXPECT_TRUE(form->isHidden());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(form);
    EXPECT_EQ(host->GetWidget().Get()->layout()->count(), 0);
}

namespace {

// A page that renders every call of its sheet as a line ("A activated").
class RecordingPage : public PropertySheetPage
{
public:
    RecordingPage(EventLog& log, const std::string& name, int form, GuiPropertySheet* sheet) :
        PropertySheetPage(form, sheet, Kel::String(name.c_str(), -1)),
        m_Log(log),
        m_Name(name)
    {
    }

    // What the page answers when it is asked to give way; a test may change it before a switch.
    bool m_DeactivateAnswer = true;

    void OnPageActivated() override { Record("activated"); }
    bool OnPageDeactivated() override
    {
        Record("deactivated");
        return m_DeactivateAnswer;
    }
    void OnPageShown() override { Record("shown"); }
    void OnBeforePageChange(int index) override { Record("before " + std::to_string(index)); }
    void Hide() override
    {
        Record("hide");
        PropertySheetPage::Hide();
    }
    void Show() override
    {
        Record("show");
        PropertySheetPage::Show();
    }
    void Raise() override
    {
        // Written before the base call, so "created 1" shows that the widget already existed when
        // the sheet raised the page.
        Record("created " + std::to_string(GetWidget().Get() != nullptr) + ", raise");
        PropertySheetPage::Raise();
    }

private:
    void Record(const std::string& what) { m_Log.push_back(m_Name + " " + what); }

    // Held by reference, so the log must outlive the page.
    EventLog& m_Log;
    std::string m_Name;
};

// Embeds a sheet in a host and appends two pages without selecting one. The pages write to m_Log
// and the host to m_HostLog, so host events cannot mix into the order being compared.
class PropertySheetTest : public testing::Test
{
protected:
    PropertySheetTest()
    {
        m_Sheet.EmbedIn(m_Host.get());
        m_A = new RecordingPage(m_Log, "A", kWidePage, &m_Sheet);
        m_B = new RecordingPage(m_Log, "B", kTallPage, &m_Sheet);
        m_Sheet.AppendPage(m_A);
        m_Sheet.AppendPage(m_B);
    }

    // Members are built in this order and destroyed in reverse, so the logs exist before and after
    // the host and the sheet.
    EventLog m_Log;
    EventLog m_HostLog;
    std::unique_ptr<RecordingWindow> m_Host = MakeHost(m_HostLog);
    // Declared before the sheet: the pages go after it, as their owner's do.
    PropertySheetPageList m_Pages;
    GuiPropertySheetWindow m_Sheet{nullptr, L"Sheet", &m_Pages, 9943, 0};
    RecordingPage* m_A;
    RecordingPage* m_B;
};

} // namespace

TEST_F(PropertySheetTest, SwitchesInOrderAndCreatesAPageOnce)
{
    // Appending pages selects none, so the index is still -1. A null page does not count as the
    // current one, although there is no current page.
    EXPECT_EQ(m_Sheet.GetCurrentIndex(), -1);
    EXPECT_FALSE(m_Sheet.IsCurrentPage(nullptr));
    EXPECT_FALSE(m_Sheet.IsCurrentPage(m_A));

    struct Step
    {
        int index;
        EventLog log;
        int currentAfter;
    };
    // The steps share one sheet, so each starts where the one before it ended. The first has no
    // page to leave and therefore logs no "before" line.
    const Step steps[] = {
        {0, {"A created 1, raise", "A activated", "A show", "A shown"}, 0},
        {1, {"A before 1", "A deactivated", "A hide", "B created 1, raise", "B activated", "B show", "B shown"}, 1},
        // The current page's index: only the notice.
        {1, {"B before 1"}, 1},
        // Outside the list: the notice, then nothing.
        {2, {"B before 2"}, 1},
        {-1, {"B before -1"}, 1},
        // Back to a created page: not created again.
        {0, {"B before 0", "B deactivated", "B hide", "A activated", "A show", "A shown"}, 0},
    };
    // Page A now answers false, yet the step to index 1 is expected to go through: the answer does
    // not hold up a switch made with SelectPage.
    m_A->m_DeactivateAnswer = false;
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.index);
        m_Log.clear();
        m_Sheet.SelectPage(step.index);
        EXPECT_EQ(m_Log, step.log);
        EXPECT_EQ(m_Sheet.GetCurrentIndex(), step.currentAfter);
    }
    EXPECT_TRUE(m_Sheet.IsCurrentPage(m_A));
    EXPECT_TRUE(m_A->IsCreated());
    EXPECT_FALSE(m_B->IsVisible());
    // The pages live in the sheet's own form.
    EXPECT_EQ(m_A->GetWidget().Get()->parentWidget(), m_Sheet.GetWidget().Get());
}

TEST_F(PropertySheetTest, MaxPageSizeTakesEachDimensionApart)
{
    // No page can have this size, so an output left unwritten would fail the check.
    int width = -1;
    int height = -1;
    m_Sheet.GetMaxPageSize(width, height);
    // The first form is 400 by 300, so the 320 must come from the second. Each maximum is taken by
    // itself, and the pair need not match a single page.
    EXPECT_EQ(QSize(width, height), QSize(400, 320));
    EXPECT_FALSE(m_Sheet.AppendPage(nullptr));
    EXPECT_EQ(m_Pages.GetCount(), 2u);
}

TEST(PropertySheet, WithoutPagesNothingHappens)
{
    PropertySheetPageList pages;
    GuiPropertySheetWindow sheet(nullptr, L"Empty", &pages, 9943, 0);
    // Index 0 is already outside an empty list, so the current page stays null and the index -1.
    sheet.SelectPage(0);
    EXPECT_EQ(sheet.GetCurrentPage(), nullptr);
    EXPECT_EQ(sheet.GetCurrentIndex(), -1);
    int width = -1;
    int height = -1;
    sheet.GetMaxPageSize(width, height);
    EXPECT_EQ(QSize(width, height), QSize(0, 0));
}
