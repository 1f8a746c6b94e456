// QuorvisMonitorThread: keeps the panel's picture of the managed server fresh without
// blocking the GUI. A timer thread refreshes the manager's status snapshot every period
// and then posts kStatusRefreshedMessage to the status receiver (the main window), which
// reads the snapshot on the GUI thread.
#pragma once

#include "Protocol/QuorvisManagerClient.h"
#include "Utils/TimerThreadCallback.h"
#include "Utils/TimerThreadObject.h"

#include <atomic>
#include <mutex>

class MessagePoster;
class PostReceiver;
class QuorvisManager;

class QuorvisMonitorThread : public TimerThreadObject, public TimerThreadCallback
{
public:
    // The panel's polling rhythm: often enough for an administrator, rare enough for a
    // server with many clients to describe.
    static constexpr int kPeriodMs = 10000;
    // A status request that gets no reply within this ends the tick: the one reply
    // time of every request, so that a busy server is not called silent sooner than a
    // page's own request would call it.
    static constexpr int kReplyTimeoutSeconds = QVManagement::kReplySeconds;
    // Posted after each refresh, both parameters 0.
    static constexpr int kStatusRefreshedMessage = 100;
    static constexpr char kThreadName[] = "QuorvisMonitorThread";

    // Not started: the creator calls Start(kThreadName). The manager is not owned and
    // must outlive the monitor (StopAndDelete it before deleting the manager).
    explicit QuorvisMonitorThread(QuorvisManager* manager, int periodMs = kPeriodMs);

    // Waits for a running tick, stops the thread (at once: it never waits out the
    // period) and deletes the monitor. Null does nothing. Never from a tick.
    static void StopAndDelete(QuorvisMonitorThread* monitor);

    // Where ticks post: a receiver and the poster that delivers to it, or nulls for
    // none. Set once the receiver exists, cleared before it is destroyed: ticks post
    // under the same lock, so none posts to a receiver on its way out. Any thread.
    static void SetStatusReceiver(MessagePoster* poster, PostReceiver* receiver);

    void OnTimerThreadTick(TimerThreadObject& timer, int64_t elapsedMilliseconds) override;

private:
    // Through StopAndDelete only, so a tick is never left running on a deleted object.
    ~QuorvisMonitorThread() override;

    QuorvisManager* m_Manager;
    // Held by a tick for its whole run and by StopAndDelete around the stop.
    std::mutex m_Mutex;
    // Set by StopAndDelete before it waits for the lock.
    std::atomic<bool> m_Stopping{false};
};
