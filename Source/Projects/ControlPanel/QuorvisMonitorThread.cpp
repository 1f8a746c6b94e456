#include "Projects/ControlPanel/QuorvisMonitorThread.h"

#include "Gui/Windows/MessagePoster.h"
#include "Protocol/QuorvisManager.h"

namespace {

struct StatusReceiver
{
    std::mutex mutex;
    MessagePoster* poster = nullptr;
    PostReceiver* receiver = nullptr;
};

StatusReceiver& TheStatusReceiver()
{
    static StatusReceiver slot;
    return slot;
}

} // namespace

QuorvisMonitorThread::QuorvisMonitorThread(QuorvisManager* manager, int periodMs) :
    TimerThreadObject(this, periodMs),
    m_Manager(manager)
{
}

QuorvisMonitorThread::~QuorvisMonitorThread()
{
    Stop();
}

void QuorvisMonitorThread::StopAndDelete(QuorvisMonitorThread* monitor)
{
    if (!monitor)
        return;
    // Ticks due from now on end at once; without the flag a tick thread that catches up
    // on missed periods can take the lock again before this thread wakes.
    monitor->m_Stopping = true;
    {
        std::lock_guard<std::mutex> lock(monitor->m_Mutex);
        monitor->Stop();
    }
    delete monitor;
}

void QuorvisMonitorThread::SetStatusReceiver(MessagePoster* poster, PostReceiver* receiver)
{
    StatusReceiver& slot = TheStatusReceiver();
    std::lock_guard<std::mutex> lock(slot.mutex);
    slot.poster = poster;
    slot.receiver = receiver;
}

void QuorvisMonitorThread::OnTimerThreadTick(TimerThreadObject&, int64_t)
{
    // A stop under way holds the lock: this tick has nothing left to do.
    if (m_Stopping)
        return;
    std::unique_lock<std::mutex> lock(m_Mutex, std::try_to_lock);
    if (!lock.owns_lock())
        return;
    if (m_Manager)
        m_Manager->Refresh(kReplyTimeoutSeconds);
    StatusReceiver& slot = TheStatusReceiver();
    std::lock_guard<std::mutex> receiverLock(slot.mutex);
    if (slot.poster && slot.receiver)
        slot.poster->PostLegacyMessage(slot.receiver, kStatusRefreshedMessage, 0, 0);
}
