#pragma once

// The parts of the control panel's benchmark (bench/run-panel.sh). Each runs in a
// process of its own made before any Qt object exists, prints its figures (Report.h)
// and ends; its peak memory is then its own.

#include <cstdint>
#include <string>
#include <sys/types.h>

namespace PanelBench {

// The main window's tabs, in the order it shows them.
const int kStatusTab = 0;
const int kOptionsTab = 1;
const int kAccessTab = 2;
const int kClientsTab = 3;
const int kLogTab = 4;

// The clients page in the panel's main window shown offscreen, fed a status snapshot
// of that many clients made here: the first fill, a refresh where every time changed,
// one where nothing did, and a re-sort by each column, each as the processor time of
// the GUI thread with the repaint.
void MeasureClientsPage(int clients);

// What the real panel shows of a running server, watched from its GUI thread.
struct WatchPlan
{
    // The server's port on 127.0.0.1.
    uint16_t port = 0;
    // The tab the user opens once the window is up.
    int tab = 0;
    // Rows the tab's table must show to be complete. For the Log tab, the log's lines:
    // its table is complete once it shows every row the page keeps of them (a window
    // of the newest, dropped ones counted).
    int expectedRows = 0;
    // Rows the Clients tab's table must show as well (its page fills whatever tab is
    // open); 0 for no such wait.
    int expectedClientRows = 0;
    // The wait for the complete table, from the window showing.
    double limitSeconds = 0;
    // After the table is complete, the window is watched this long more (refreshes that
    // bring nothing new).
    double holdSeconds = 0;
    // The figures' first words ("10,000 clients"): names that differ between the parts.
    std::string what;
    // Also tell how many status records the panel's snapshot holds at the end.
    bool countRecords = false;
    // The targets shown beside the figures; empty for none.
    std::string shownTarget;
    std::string completeTarget;
    std::string afterReadTarget;
    std::string freezeTarget;
    std::string memoryTarget;
    // With the Log tab: once the hold is over and no load runs, the page's Save As text
    // is written here and compared byte for byte with the server's log from the first
    // line the page keeps; empty for no check.
    std::string saveAsPath;
};

// Runs the control panel against the server of the plan, as a user starts it: the
// window's time to show, the time to the complete table of the tab (from start and
// from the first status read's end), the longest gap of its event loop (a 5 ms timer
// on the GUI thread) from the window showing until the table is complete and to the
// end of the hold, the process's peak memory, and with saveAsPath whether Save As is
// exact.
void WatchPanel(const WatchPlan& plan);

// The panel against a real server that stops answering (SIGSTOP), watched from its GUI
// thread by an event-loop watchdog (a 10 ms timer that notes its longest gap).
struct PausedPlan
{
    // The server's port on 127.0.0.1 and its process, paused and resumed here.
    uint16_t port = 0;
    pid_t serverPid = 0;
};

// The panel started while the server is paused: the time until its window shows, and
// the longest stall of its GUI thread in the seconds after (the first read's wait).
void WatchPausedStart(const PausedPlan& plan);

// Each action of the panel's user done right after the server was paused, every tab
// shown and refreshed before (the Clients table holding every client the server listed,
// the log read): the longest stall of the GUI thread until its answer would have come,
// with the clients the table held, one row per action printed as it is measured.
void WatchPausedActions(const PausedPlan& plan);

// The panel started on a host name whose name server never answers (a stand-in for the
// system's look-ups that waits until the watch ends, so no real name server is asked):
// the window's time to show and the longest stall of the GUI thread in the seconds
// after, another server chosen twice while the look-ups wait.
void WatchSilentNameServer(const PausedPlan& plan);

// Run Test Now with five simulated clients right after the server was paused: the
// longest stall of the GUI thread until their waits for the server have ended.
void WatchRunTestPaused(const PausedPlan& plan);

} // namespace PanelBench
