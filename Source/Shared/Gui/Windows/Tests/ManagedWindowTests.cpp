/*
 * Checks the modified flag, full screen and window states through a RecordingWindow, then which Qt
 * widget GuiOverlappedWindow and GuiPopupWindow create for a style, where they place it and who
 * deletes it. The RecordingWindow writes what happens to it as strings into an EventLog, and the
 * tests search that log after driving the widget. The log is declared before the window that
 * writes to it, so it outlives that window. Tests about painting or activation first wait until
 * the widget is really exposed or active.
 */
#include "TestSupport/Gui/RecordingWindow.h"

#include "Gui/GuiServices/DiskFile.h"
#include "Gui/Windows/GuiOverlappedWindow.h"
#include "Gui/Windows/GuiPopupWindow.h"
#include "Gui/Windows/GuiStatusbar.h"
#include "Gui/Windows/KelQDialog.h"
#include "Gui/Windows/MainWindowWithCustomTitleBar.h"
#include "Gui/Windows/WindowStyle.h"

#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>

using TestSupport::EventLog;
using TestSupport::RecordingWindow;

namespace {

// The unnamed namespace keeps this class apart from the one of the same name in the GuiWindow
// tests.
class PaintCounter : public QWidget
{
public:
    int m_Paints = 0;

protected:
    void paintEvent(QPaintEvent*) override { ++m_Paints; }
};

// Activating one window deactivates the one before, which is how the tests bring about a
// deactivation. ASSERT_TRUE needs a function returning void, and its failure ends this helper, not
// the test that called it.
void ShowAndActivate(QWidget* widget)
{
    widget->show();
    widget->activateWindow();
    QApplication::setActiveWindow(widget);
    ASSERT_TRUE(QTest::qWaitForWindowActive(widget));
}

} // namespace

TEST(ManagedWindow, SetModifiedRepaintsOnlyOnAChange)
{
    EventLog log;
    auto* widget = new PaintCounter();
    RecordingWindow window(log, widget);
    window.SetOwnsWidget(true);
    widget->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(widget));
    QApplication::processEvents();
    // Drops the paints that came from showing the widget, so that only those caused by
    // SetModified() are counted.
    widget->m_Paints = 0;

    window.SetModified(true);
    QApplication::processEvents();
    EXPECT_TRUE(window.IsModified());
    EXPECT_EQ(widget->m_Paints, 1);
    window.SetModified(true);
    QApplication::processEvents();
    EXPECT_EQ(widget->m_Paints, 1) << "the same value repaints nothing";
}

// Losing activation ends full screen, but the window stays visible and keeps its file path. The
// second round activates and deactivates the window again outside full screen, where nothing may
// change.
TEST(ManagedWindow, LeavesFullScreenWhenDeactivated)
{
    EventLog log;
    auto* widget = new QWidget();
    RecordingWindow window(log, widget);
    window.SetOwnsWidget(true);
    // Set before going to full screen, so that the check further down shows the path survives the
    // way there and back.
    widget->setWindowFilePath(QStringLiteral("/tmp/score.mus"));
    ShowAndActivate(widget);
    window.ToggleFullScreen();
    ASSERT_TRUE(window.IsFullScreen());

    QWidget other;
    ShowAndActivate(&other);
    EXPECT_FALSE(window.IsFullScreen());
    EXPECT_TRUE(widget->isVisible());
    EXPECT_EQ(widget->windowFilePath(), QStringLiteral("/tmp/score.mus"));
    // The log is searched, not compared as a whole, so other events around these two don't matter.
    EXPECT_NE(std::find(log.begin(), log.end(), "deactivate"), log.end());
    EXPECT_NE(std::find(log.begin(), log.end(), "fullscreen off"), log.end());

    log.clear();
    ShowAndActivate(widget);
    ShowAndActivate(&other);
    EXPECT_FALSE(window.IsFullScreen()) << "a window not in full screen stays as it is";
}

// The widget is never shown, so the states are read from what Qt stores, without waiting for a
// window system.
TEST(ManagedWindow, WindowStates)
{
    EventLog log;
    QWidget widget;
    RecordingWindow window(log, &widget);
    window.Maximize();
    EXPECT_TRUE(window.IsMaximized());
    window.Minimize();
    EXPECT_TRUE(window.IsMinimized());
    EXPECT_NE(std::find(log.begin(), log.end(), "minimized"), log.end());
    EXPECT_FALSE(window.IsMaximized());
    window.Restore();
    EXPECT_FALSE(window.IsMinimized());
    // Restore() does more than clear the minimized bit: it also asks for activation.
    EXPECT_TRUE(widget.windowState().testFlag(Qt::WindowActive));
    window.Maximize();
    // Toggling a maximized window resets the whole state, unlike Restore(), which leaves the
    // active bit set. The next toggle finds nothing set and maximizes again.
    window.ToggleMaximize();
    EXPECT_EQ(widget.windowState(), Qt::WindowNoState) << "every bit cleared, active included";
    window.ToggleMaximize();
    EXPECT_TRUE(window.IsMaximized());
    EXPECT_EQ(window.GetLayoutRect(), window.GetClientRect());

    // Without a widget the requests are ignored, and even SetModified(true) leaves IsModified()
    // false.
    RecordingWindow bare(log);
    bare.Maximize();
    bare.ToggleFullScreen();
    bare.SetModified(true);
    EXPECT_FALSE(bare.IsMaximized() || bare.IsMinimized() || bare.IsFullScreen() || bare.IsModified());
    EXPECT_FALSE(bare.IsDialog());
}

TEST(OverlappedWindow, WidgetByStyle)
{
    // The style 10 contains the bit 0x08, and the widget carries the title hint. A plain widget
    // such as this has no menu bar; the main window style below gives a QMainWindow with one.
    GuiOverlappedWindow plain(L"Plain", static_cast<GuiWindow*>(nullptr), 100, 100, 300, 200, 10);
    QWidget* plainWidget = plain.GetWidget().Get();
    ASSERT_NE(plainWidget, nullptr);
    EXPECT_EQ(qobject_cast<QMainWindow*>(plainWidget), nullptr);
    EXPECT_TRUE(plainWidget->isWindow());
    EXPECT_TRUE(plainWidget->windowFlags().testFlag(Qt::WindowTitleHint));
    EXPECT_EQ(plainWidget->windowTitle(), QStringLiteral("Plain"));
    EXPECT_EQ(plain.GetMenuBar(), nullptr);

    GuiOverlappedWindow main(L"Main", static_cast<GuiWindow*>(nullptr), 0, 0, 300, 200, WINDOW_MAIN);
    auto* mainWidget = qobject_cast<QMainWindow*>(main.GetWidget().Get());
    ASSERT_NE(mainWidget, nullptr);
    EXPECT_TRUE(mainWidget->isWindow());
    QMenuBar* bar = main.GetMenuBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->parent(), mainWidget);

    GuiOverlappedWindow custom(L"Custom", static_cast<GuiWindow*>(nullptr), 0, 0, 100, 100,
                               WINDOW_MAIN | WINDOW_CUSTOM_TITLE_BAR);
    auto* customWidget = qobject_cast<MainWindowWithCustomTitleBar*>(custom.GetWidget().Get());
    ASSERT_NE(customWidget, nullptr);
    // The window was asked to be 100 wide, but its minimum width may not fall below the class's
    // own.
    EXPECT_GE(customWidget->minimumWidth(), MainWindowWithCustomTitleBar::kMinimumWidth);

    QWidget host;
    GuiOverlappedWindow child(L"Child", GuiWidgetHandle(&host), 5, 6, 50, 40, WINDOW_MAIN_CHILD);
    auto* childWidget = qobject_cast<QMainWindow*>(child.GetWidget().Get());
    ASSERT_NE(childWidget, nullptr);
    // With the child style the main window stays embedded in its host, so its position is counted
    // from the host's corner.
    EXPECT_FALSE(childWidget->isWindow());
    EXPECT_EQ(childWidget->pos(), QPoint(5, 6));

    GuiOverlappedWindow fromForm(ResId(9941), nullptr);
    EXPECT_NE(qobject_cast<KelQDialog*>(fromForm.GetWidget().Get()), nullptr);

    QPointer<QWidget> owned = plainWidget;
    {
        // QPointer turns null when the widget is deleted, so being null after this scope shows
        // that the window deleted it, with no SetOwnsWidget() call.
        GuiOverlappedWindow gone(L"Gone", static_cast<GuiWindow*>(nullptr), 0, 0, 10, 10, 0);
        owned = gone.GetWidget().Get();
    }
    EXPECT_TRUE(owned.isNull()) << "the window owns the widget it made";
}

TEST(OverlappedWindow, StatusBarAndDocumentPath)
{
    // Counts destructions through a reference to the test's variable, which is still there to be
    // read after the window and its status bar are gone.
    struct CountingStatusbar : GuiStatusbar
    {
        explicit CountingStatusbar(int& deleted) : m_Deleted(deleted) {}
        ~CountingStatusbar() override { ++m_Deleted; }
        int& m_Deleted;
    };
    int deleted = 0;
    {
        GuiOverlappedWindow window(L"Doc", static_cast<GuiWindow*>(nullptr), 0, 0, 10, 10, WINDOW_MAIN);
        auto* first = new CountingStatusbar(deleted);
        window.SetStatusbar(first);
        // Setting the same object again must not delete it. The count stays 0 here, becomes 1 when
        // another bar replaces it and 2 when the window is destroyed.
        window.SetStatusbar(first);
        EXPECT_EQ(deleted, 0) << "the same status bar again";
        window.SetStatusbar(new CountingStatusbar(deleted));
        EXPECT_EQ(deleted, 1) << "another one replaces the first";

        window.SetWindowFilePath(DiskFile(L"/tmp/doc.mus"));
        EXPECT_EQ(window.GetWidget().Get()->windowFilePath(), QStringLiteral("/tmp/doc.mus"));
    }
    EXPECT_EQ(deleted, 2) << "the last one goes with the window";
}

TEST(PopupWindow, PlacesAndKeepsOnTop)
{
    GuiPopupWindow unsized(L"Tool", 40, 50, 0, 0, WINDOW_TOOL);
    QWidget* tool = unsized.GetWidget().Get();
    ASSERT_NE(tool, nullptr);
    EXPECT_TRUE(tool->isWindow());
    EXPECT_TRUE(tool->windowFlags().testFlag(Qt::Tool));
    EXPECT_FALSE(tool->testAttribute(Qt::WA_QuitOnClose));
    QWidget reference;
    // A fresh widget supplies Qt's default geometry. Without a size the position 40, 50 is not
    // applied either.
    EXPECT_EQ(tool->geometry(), reference.geometry()) << "no size: Qt's default geometry stays";

    GuiOverlappedWindow parent(L"Parent", static_cast<GuiWindow*>(nullptr), 0, 0, 300, 300, 10);
    // The size is 0 again, but with a parent the position 30, 40 does take effect.
    GuiPopupWindow over(L"Over", &parent, 30, 40, 0, 0, 58);
    QWidget* popup = over.GetWidget().Get();
    EXPECT_EQ(popup->parentWidget(), parent.GetWidget().Get());
    EXPECT_TRUE(popup->isWindow());
    EXPECT_EQ(popup->pos(), QPoint(30, 40)) << "over a parent it is always moved";

    GuiPopupWindow mainOver(L"Main", &parent, 0, 0, 100, 100, WINDOW_MAIN);
    EXPECT_NE(qobject_cast<QMainWindow*>(mainOver.GetWidget().Get()), nullptr);

    // Shown first because Qt hides a widget when its window flags change, so KeepOnTop() has to
    // bring it back.
    popup->show();
    over.KeepOnTop();
    const Qt::WindowFlags once = popup->windowFlags();
    // A second call may not undo the first, so the flags must come out the same.
    over.KeepOnTop();
    EXPECT_TRUE(once.testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(popup->windowFlags(), once);
    EXPECT_TRUE(popup->isVisible()) << "staying on top does not hide it";
}
