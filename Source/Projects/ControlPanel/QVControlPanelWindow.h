// QVControlPanelWindow: the control panel's only top-level window. It holds the
// manager's last status snapshot (shared, not copied), taken anew when the monitor
// thread posts kStatusRefreshedMessage and by a redraw timer, and relays the server's
// running and stopped edges to the listeners in tab order. GUI thread only.
#pragma once

#include "Gui/Controls/MenuOwner.h"
#include "Gui/Windows/GuiOverlappedWindow.h"
#include "Gui/Windows/PostReceiver.h"
#include "Gui/Windows/TimerCallback.h"
#include "Projects/ControlPanel/QVPanelMemoryBudget.h"
#include "Projects/ControlPanel/QVServerState.h"
#include "Protocol/QuorvisManager.h"
#include "Utils/TOwnedPtr.h"

#include <vector>

class GuiTimer;
class PropertySheetPageList;
class QVControlPanelApp;
class QVStatusPropertySheetPage;
class TabsPropertySheetWindow;

class QVControlPanelWindow : public GuiOverlappedWindow,
                             public MenuOwner,
                             public TimerCallback,
                             public QVServerState,
                             public PostReceiver
{
public:
    // The window redraws this often whatever the server does.
    static constexpr int kRedrawPeriodMs = 3000;
    // Where the window first appears, and its size until its contents set one.
    static constexpr int kLeft = 100;
    static constexpr int kTop = 100;
    static constexpr int kWidth = 700;
    static constexpr int kHeight = 450;

    // The sheet's title, which no tab shows.
    static constexpr wchar_t kSheetTitle[] = L"QV";

    // Builds the sheet with its five pages, Status first. The application is not owned
    // and outlives the window (null: a window that shows no status).
    explicit QVControlPanelWindow(QVControlPanelApp* application);
    // Removes the timer first, so no tick reaches a half-destroyed window.
    ~QVControlPanelWindow() override;

    // Takes the manager's snapshot and flags, then redraws: at once when immediate, else
    // when the event loop gets to it.
    void UpdateFromStatus(bool immediate);
    // A connection's first status read is in: UpdateFromStatus(false), and the status
    // page shows it at once unless it is busy finding servers.
    void OnStatusRead();
    // What the last UpdateFromStatus took.
    const QVStatusAndFlags& GetStatusAndFlags() const { return m_StatusAndFlags; }

    // The tabbed sheet that holds the pages; null only while the window is being built.
    TabsPropertySheetWindow* GetSheet() const { return m_Sheet.Get(); }
    // The first tab's page (owned by the page list); null only while the window is being built.
    QVStatusPropertySheetPage* GetStatusPage() const { return m_StatusPage; }
    // The bound the clients table and the log page share.
    QVPanelMemoryBudget& GetMemoryBudget() { return m_MemoryBudget; }

    // Told of every running and stopped edge after those added before (the pages that
    // listen, in tab order, come first); not owned, and removed by their owner before
    // they go. Null is ignored. Once the state is known, a listener added later hears it
    // at once: the status page reads the first state while the pages are still added.
    void AddServerStateListener(QVServerStateChangedCallback* listener);
    void RemoveServerStateListener(QVServerStateChangedCallback* listener);
    // Tells every listener that the panel manages another server now.
    void NotifyManagedServerChanged();

    // kStatusRefreshedMessage: UpdateFromStatus(false). Other ids are ignored. 0.
    int OnPostedMessage(int messageId, uint64_t wParam, uint64_t lParam) override;
    // Exit closes the window and quits the event loop (true); other ids: false.
    bool OnMenuCommand(GuiMenu* menu, int commandId) override;
    void OnTimer(GuiTimer* timer) override;
    void OnClosing() override;

protected:
    void OnServerStateChanged(bool running) override;

private:
    void BuildPages();

    QVControlPanelApp* m_Application;
    // Outlives the pages that use it.
    QVPanelMemoryBudget m_MemoryBudget;
    // Declared before the sheet, so the sheet goes first and the list then deletes the pages.
    TOwnedPtr<PropertySheetPageList> m_Pages;
    TOwnedPtr<TabsPropertySheetWindow> m_Sheet;
    QVStatusPropertySheetPage* m_StatusPage;
    QVStatusAndFlags m_StatusAndFlags;
    GuiTimer* m_Timer;
    std::vector<QVServerStateChangedCallback*> m_StateListeners;
};
