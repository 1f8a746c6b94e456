// The main window on its own (no application): the server-state edges it relays and its
// Exit command.
#include "Gui/Windows/QtWidgetUtilities.h"
#include "Projects/ControlPanel/ControlPanelModules.h"
#include "Projects/ControlPanel/QVControlPanelWindow.h"

#include <QWidget>
#include <gtest/gtest.h>
#include <string>

namespace {

// Writes what each listener hears into one string shared between them, so a single comparison
// checks who was told, what and in which order. The string is held by reference and must outlive
// the listener.
class RecordingListener : public QVServerStateChangedCallback
{
public:
    RecordingListener(const char* name, std::string& heard) : m_Name(name), m_Heard(heard) {}
    void OnServerStateChanged(bool running) override { m_Heard += m_Name + (running ? ":running " : ":stopped "); }

private:
    std::string m_Name;
    std::string& m_Heard;
};

} // namespace

TEST(PanelWindow, EdgesReachTheListenersOnceEachInTheOrderAdded)
{
    QVControlPanelWindow window(nullptr);
    std::string heard;
    RecordingListener first("first", heard);
    RecordingListener second("second", heard);
    window.AddServerStateListener(&first);
    // The null sits between two real listeners; the expected text below shows that it adds nothing
    // and does not stop the second from being told.
    window.AddServerStateListener(nullptr);
    window.AddServerStateListener(&second);

    window.SetRunning();
    // The repeated call is no edge, so the expected text holds one "running" per listener.
    window.SetRunning();
    window.SetStopped();
    EXPECT_EQ("first:running second:running first:stopped second:stopped ", heard);

    heard.clear();
    window.RemoveServerStateListener(&first);
    window.SetRunning();
    EXPECT_EQ("second:running ", heard);

    // Added after the first edge: told the state at once, then every edge.
    heard.clear();
    RecordingListener late("late", heard);
    window.AddServerStateListener(&late);
    window.SetStopped();
    EXPECT_EQ("late:running second:stopped late:stopped ", heard);
}

TEST(PanelWindow, ExitClosesTheWindowAndOtherCommandsAreLeftAlone)
{
    QVControlPanelWindow window(nullptr);
    window.Show();
    QWidget* widget = GetQWidget(&window);
    ASSERT_TRUE(widget);
    // False leaves the command to others, and the window must stay visible; only the exit command
    // returns true and hides it.
    EXPECT_FALSE(window.OnMenuCommand(nullptr, ControlPanelMenu::ID_SERVER_OPENSERVER));
    EXPECT_TRUE(widget->isVisible());
    EXPECT_TRUE(window.OnMenuCommand(nullptr, ControlPanelMenu::ID_FILE_EXIT));
    EXPECT_FALSE(widget->isVisible());
}
