// OneShotTimer: a countdown that runs on a timer thread of its own ("OneShotTimer") and
// calls its callback once on the GUI thread, through the application's message poster.
// The thread ticks every tick period from construction until destruction; a start
// arms the countdown, and the first tick that finds it used up posts the message, so
// the callback runs between one and two periods after the time given. Made and
// destroyed on the GUI thread while the windowed application exists.
#pragma once

#include "Gui/Windows/PostReceiver.h"
#include "Utils/TimerThreadCallback.h"
#include "Utils/TimerThreadObject.h"

#include <cstdint>
#include <functional>
#include <mutex>

class OneShotTimer : public TimerThreadCallback, public PostReceiver
{
public:
    // The message the timer posts to itself.
    static constexpr int kFireMessageId = 100;

    // A period of 0 or less starts no thread: the timer never fires. An empty callback
    // makes firing do nothing.
    OneShotTimer(int tickPeriodMs, std::function<void()> callback);
    // Stops the thread; a message in flight is withdrawn.
    ~OneShotTimer() override;

    // Arms the countdown, restarting one that runs. 0 or less never fires.
    void Start(int milliseconds);

    // Timer thread.
    void OnTimerThreadTick(TimerThreadObject& timer, int64_t elapsedMilliseconds) override;
    // GUI thread: the callback for kFireMessageId; other ids are ignored.
    int OnPostedMessage(int messageId, uint64_t wParam, uint64_t lParam) override;

private:
    const int m_TickPeriodMs;
    const std::function<void()> m_Callback;
    TimerThreadObject m_Thread;
    int64_t m_Remaining = 0;
    bool m_Fired = false;
    bool m_Started = false;
    int64_t m_Last = 0;
    int32_t m_Armed = 0;
    // Guards remaining, fired, last and armed.
    std::mutex m_Mutex;
};
