// Dockable windows in a real QMainWindow: their widgets, areas, the position and opacity
// kept while docked, features, saved geometry, tabs and the listener's notices.
#include "TestSupport/Gui/RecordingWindow.h"

#include "Gui/Windows/DockableWindow.h"
#include "Gui/Windows/DockableWindowCallback.h"

#include <QApplication>
#include <QDockWidget>
#include <QMainWindow>
#include <QTabBar>
#include <QtTest/QTest>
#include <gtest/gtest.h>
#include <memory>
#include <string>

using TestSupport::EventLog;

namespace {

const int kDockForm = 9955;
// An id without a form, for the case where loading fails.
const int kMissingForm = 9979;
// Qt's area flags as plain ints, the type in which the dock window takes and returns them.
const int kLeft = Qt::LeftDockWidgetArea;
const int kRight = Qt::RightDockWidgetArea;
const int kAll = Qt::AllDockWidgetAreas;

// Turns each notice into one line, so order and number can be compared. It keeps a reference to
// the log, which must outlive it.
class RecordingListener : public DockableWindowCallback
{
public:
    explicit RecordingListener(EventLog& log) : m_Log(log) {}
    void OnClose(DockableWindow*) override { m_Log.push_back("close"); }
    void OnDockLocationChanged(DockableWindow*, int area) override { m_Log.push_back("area " + std::to_string(area)); }
    void OnFloated(DockableWindow*) override { m_Log.push_back("floated"); }
    void OnShown(DockableWindow*) override { m_Log.push_back("shown"); }
    void OnHidden(DockableWindow*) override { m_Log.push_back("hidden"); }

private:
    EventLog& m_Log;
};

class DockTest : public testing::Test
{
protected:
    DockTest()
    {
        // The host deletes the main window created in its initialiser below.
        m_Host.SetOwnsWidget(true);
        // A fixed size large enough to hold the 200 by 150 docks beside each other.
        MainWindow()->resize(800, 500);
    }

    // The unchecked cast holds because the fixture itself puts a QMainWindow into the host.
    QMainWindow* MainWindow() { return static_cast<QMainWindow*>(m_Host.GetWidget().Get()); }

    // The dock is attached to the host but not shown. The window refers to the fixture's host and
    // listener, so the caller must release it before the fixture goes.
    std::unique_ptr<DockableWindow> MakeDock(const char* name, int area, int allowed)
    {
        return std::make_unique<DockableWindow>(FromQString(name), &m_Host, &m_Listener, 10, 20, 200, 150, area,
                                                allowed, false);
    }

    // Lets Qt work off pending events, which layout changes and visibility notices wait for.
    static void Settle() { QApplication::processEvents(); }

    EventLog m_HostLog;
    TestSupport::RecordingWindow m_Host{m_HostLog, new QMainWindow()};
    EventLog m_Log;
    RecordingListener m_Listener{m_Log};
};

} // namespace

TEST_F(DockTest, CodeMadeAndFormDocksHaveTheirWidgets)
{
    auto palette = MakeDock("Palette", kLeft, kAll);
    QDockWidget* dock = palette->GetDockWidget();
    ASSERT_NE(dock, nullptr);
    EXPECT_EQ(dock->objectName(), "Palette");
    EXPECT_EQ(dock->windowTitle(), "Palette");
    // The content widget is named after the dock with "_dock" added, which keeps the two apart in
    // a search by name.
    EXPECT_EQ(dock->widget()->objectName(), "Palette_dock");
    EXPECT_EQ(palette->GetWidget().Get(), dock->widget());
    EXPECT_EQ(dock->focusPolicy(), Qt::NoFocus);
    EXPECT_FALSE(dock->isVisible());
    EXPECT_EQ(palette->GetDockArea(), kLeft);
    EXPECT_EQ(ToQString(palette->GetText()), "Palette");

    DockableWindow form(ResId(kDockForm), &m_Host, nullptr, kRight, kAll, false, nullptr);
    EXPECT_EQ(form.GetDockWidget()->windowTitle(), "Tools");
    EXPECT_EQ(form.GetDockWidget()->widget()->objectName(), "ToolsDock");
    EXPECT_EQ(form.GetDockArea(), kRight);

    const Kel::String title(L"Named");
    // A form that cannot be loaded still gives a dock widget. It has no content, takes the title
    // passed in and reports a default frame of 400 by 200.
    DockableWindow missing(ResId(kMissingForm), &m_Host, nullptr, kRight, kAll, false, &title);
    ASSERT_NE(missing.GetDockWidget(), nullptr);
    EXPECT_EQ(missing.GetDockWidget()->windowTitle(), "Named");
    EXPECT_EQ(missing.GetDockWidget()->widget(), nullptr);
    EXPECT_EQ(missing.GetDockFrameRect(), GuiRect(0, 0, 400, 200));

    // The dock widget and its content go with the window.
    QPointer<QDockWidget> gone = dock;
    // The QPointer clears itself when the widget dies, so the check below needs no access to freed
    // memory.
    palette.reset();
    EXPECT_TRUE(gone.isNull());
}

TEST_F(DockTest, AreaCodes)
{
    struct Case
    {
        int area;
        int allowed;
        int dockedIn;
        int allowedAfter;
        bool floating;
    };
    // Left and right together make 3, which is kept but names no single area, so the dock reports
    // 0. The codes 5 and 6 are both replaced by left. With no area allowed, the dock floats yet
    // still reports left.
    const Case cases[] = {
        {kLeft, kAll, kLeft, kAll, false},
        {kRight, kRight, kRight, kRight, false},
        // Qt docks in single areas only.
        {kLeft | kRight, kAll, 0, kAll, false},
        {0, kAll, 0, kAll, false},
        // Unknown codes mean left.
        {5, 6, kLeft, kLeft, false},
        // No area may hold it: it floats (Qt still names the area it came from).
        {kLeft, 0, kLeft, 0, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.area) + " " + std::to_string(c.allowed));
        auto window = MakeDock("Palette", c.area, c.allowed);
        EXPECT_EQ(window->GetDockArea(), c.dockedIn);
        EXPECT_EQ(int(window->GetDockWidget()->allowedAreas()), c.allowedAfter);
        EXPECT_EQ(window->IsFloating(), c.floating);
    }
}

TEST_F(DockTest, PositionAndOpacityKeptWhileDockedApplyAtTheFirstFloatOnly)
{
    auto window = MakeDock("Palette", kLeft, kAll);
    // The host has to be visible first, or showing the dock would not lay it out and its frame
    // would mean nothing.
    m_Host.GetWidget().Get()->show();
    window->Show();
    Settle();
    const GuiRect docked = window->GetDockFrameRect();
    // Position and opacity are only remembered at this point; the docked frame must not move.
    window->MoveDock(100, 50);
    window->SetOpacity(128);
    EXPECT_EQ(window->GetDockFrameRect(), docked);
    m_Log.clear();

    window->Float();
    EXPECT_TRUE(window->IsFloating());
    int x = 0;
    int y = 0;
    window->GetDockPosition(x, y);
    EXPECT_EQ(GuiPoint(x, y), GuiPoint(100, 50));
    // 128 of 255 is about 0.502. The tolerance covers rounding, as a platform may store opacity in
    // coarser steps.
    EXPECT_NEAR(window->GetDockWidget()->windowOpacity(), 128 / 255.0, 0.01);
    EXPECT_EQ(m_Log.front(), "floated");

    // Docked again: what is asked now is dropped.
    window->Dock();
    EXPECT_FALSE(window->IsFloating());
    // The remembered values were used up by the first float. Opacity therefore stays near 0.502
    // instead of falling to 10/255, about 0.04, and the position does not become 300, 300.
    window->MoveDock(300, 300);
    window->SetOpacity(10);
    window->Float();
    window->GetDockPosition(x, y);
    EXPECT_FALSE(GuiPoint(x, y) == GuiPoint(300, 300));
    EXPECT_NEAR(window->GetDockWidget()->windowOpacity(), 128 / 255.0, 0.01);

    // Floating: moves and opacity act at once.
    window->MoveDock(120, 70);
    window->GetDockPosition(x, y);
    EXPECT_EQ(GuiPoint(x, y), GuiPoint(120, 70));

    // Without anything asked, the first float sets full opacity.
    auto other = MakeDock("Other", kLeft, kAll);
    other->Show();
    // Set directly on the Qt widget, behind the window's back, so that the reset to 1.0 by the
    // first float can be seen.
    other->GetDockWidget()->setWindowOpacity(0.5);
    other->Float();
    EXPECT_DOUBLE_EQ(other->GetDockWidget()->windowOpacity(), 1.0);
}

TEST_F(DockTest, FeaturesLeaveItMovableAndTheAreasAlone)
{
    auto window = MakeDock("Palette", kLeft, kAll);
    DockableWindowFeatures features;
    features.m_Floatable = false;
    // Left is switched off on purpose: the areas are not taken from the features, so it reads back
    // as true below.
    features.m_DockLeft = false;
    window->SetFeatures(features);
    const QDockWidget::DockWidgetFeatures flags = window->GetDockWidget()->features();
    EXPECT_TRUE(flags.testFlag(QDockWidget::DockWidgetMovable));
    EXPECT_TRUE(flags.testFlag(QDockWidget::DockWidgetClosable));
    EXPECT_FALSE(flags.testFlag(QDockWidget::DockWidgetFloatable));
    const DockableWindowFeatures read = window->GetFeatures();
    EXPECT_TRUE(read.m_DockLeft);
    EXPECT_FALSE(read.m_Floatable);
    EXPECT_TRUE(read.m_Closable);
}

TEST_F(DockTest, SavedGeometryRoundTripsAndBadTextChangesNothing)
{
    // With no allowed area the dock floats from the start, so moves and resizes act at once and
    // there is a free geometry to save.
    auto window = MakeDock("Palette", kLeft, 0);
    window->Show();
    window->MoveDock(40, 60);
    window->GetDockWidget()->resize(230, 170);
    const Kel::String saved = window->GetSavedGeometry();
    EXPECT_FALSE(saved.IsEmpty());
    const QRect before = window->GetDockWidget()->geometry();

    // Moves away from the saved state first; otherwise a restore that did nothing would pass too.
    window->MoveDock(300, 200);
    window->GetDockWidget()->resize(100, 90);
    window->SetSavedGeometry(saved);
    EXPECT_EQ(window->GetDockWidget()->geometry(), before);

    for (const wchar_t* bad : {L"", L"not base64 at all!", L"AAAAAAAA"})
    {
        SCOPED_TRACE(ToQString(bad).toStdString());
        window->SetSavedGeometry(bad);
        // Compared after each text, so a partly applied geometry shows up under the text that
        // caused it.
        EXPECT_EQ(window->GetDockWidget()->geometry(), before);
    }
}

TEST_F(DockTest, ShowingATabbedWindowBringsItsTabToTheFront)
{
    auto first = MakeDock("First", kLeft, kAll);
    auto second = MakeDock("Second", kLeft, kAll);
    m_Host.GetWidget().Get()->show();
    first->Show();
    second->Show();
    first->TabifyWith(second.get());
    // Qt rearranges the tabs through events, so the bar is looked up only after they have run.
    Settle();
    QTabBar* bar = MainWindow()->findChild<QTabBar*>();
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(bar->count(), 2);
    // One of the two tabs is already in front before the loop. Going through both makes sure that
    // at least one Show has to switch.
    for (DockableWindow* window : {first.get(), second.get()})
    {
        window->Show();
        EXPECT_EQ(bar->tabText(bar->currentIndex()), window->GetDockWidget()->windowTitle());
    }
}

TEST_F(DockTest, VisibilityNoticesAreCoalescedWithinOneTurn)
{
    auto window = MakeDock("Palette", kLeft, kAll);
    m_Host.GetWidget().Get()->show();
    window->Show();
    Settle();
    EXPECT_EQ(m_Log, (EventLog{"shown"}));

    m_Log.clear();
    // Hiding and showing without events in between ends where it began, so the listener hears
    // nothing. A single Hide followed by Settle does bring a notice.
    window->Hide();
    window->Show();
    Settle();
    EXPECT_TRUE(m_Log.empty());

    window->Hide();
    Settle();
    EXPECT_EQ(m_Log, (EventLog{"hidden"}));
}

TEST_F(DockTest, ClosingAFloatingWindowTellsTheListenerOnce)
{
    auto window = MakeDock("Palette", kLeft, kAll);
    m_Host.GetWidget().Get()->show();
    window->Show();
    window->Float();
    Settle();
    // Drops the notices from showing and floating, so that what follows comes from the close
    // alone.
    m_Log.clear();
    EXPECT_TRUE(window->GetDockWidget()->close());
    Settle();
    // Counts just the "close" lines, because closing may bring other notices such as "hidden" as
    // well.
    EXPECT_EQ(std::count(m_Log.begin(), m_Log.end(), "close"), 1);
    EXPECT_FALSE(window->IsVisible());
    // The content stays for the next show.
    EXPECT_FALSE(window->GetWidget().Get()->isHidden());
}
