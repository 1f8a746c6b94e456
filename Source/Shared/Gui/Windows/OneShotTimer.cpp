/*
 * Counts down on a timer thread and runs the callback on the GUI thread. Start sets the countdown
 * under the mutex, ticks subtract the time passed, and the first tick that finds it used up posts
 * a message whose handler makes the call.
 */
#include "Gui/Windows/OneShotTimer.h"

#include "Gui/Windows/GuiWindowedApplication.h"
#include "Gui/Windows/MessagePoster.h"

namespace {

const char kThreadName[] = "OneShotTimer";

} // namespace

OneShotTimer::OneShotTimer(int tickPeriodMs, std::function<void()> callback) :
    m_TickPeriodMs(tickPeriodMs),
    m_Callback(std::move(callback)),
    m_Thread(this, tickPeriodMs)
{
    // A period of 0 would make the thread spin.
    if (m_TickPeriodMs > 0)
        m_Started = m_Thread.Start(kThreadName);
}

OneShotTimer::~OneShotTimer()
{
    // Ticks must end before the PostReceiver base withdraws the messages in flight.
    if (m_Started)
        m_Thread.Stop();
}

void OneShotTimer::Start(int milliseconds)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Remaining = milliseconds;
    m_Armed = milliseconds;
    m_Fired = false;
    m_Last = m_Thread.GetElapsedTime();
}

void OneShotTimer::OnTimerThreadTick(TimerThreadObject&, int64_t elapsedMilliseconds)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    // With a 30 ms period and Start(100) at time 0, the ticks leave 70, 40, 10 and -20; the tick
    // at 150 then posts.
    if (m_Remaining > 0)
    {
        m_Remaining -= elapsedMilliseconds - m_Last;
    }
    else if (!m_Fired && m_Armed > 0)
    {
        if (GuiWindowedApplication* application = GuiWindowedApplication::GetInstance())
            application->GetMessagePoster()->PostLegacyMessage(this, kFireMessageId, 0, 0);
        m_Fired = true;
        m_Armed = 0;
    }
    m_Last = elapsedMilliseconds;
}

int OneShotTimer::OnPostedMessage(int messageId, uint64_t, uint64_t)
{
    if (messageId == kFireMessageId && m_Callback)
        m_Callback();
    return 0;
}
