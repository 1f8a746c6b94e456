/*
 * A bounded first-in, first-out queue whose operations each hold one shared mutex for their own
 * length only.
 */
#include "Protocol/QVMessageQueue.h"

#include "Protocol/QVMessageTags.h"
#include "Utils/ScopedLock.h"

#include <algorithm>

QVMessageQueue::QVMessageQueue() = default;

QVMessageQueue::~QVMessageQueue()
{
    ScopedLock lock(m_Mutex);
    m_Messages.clear();
}

bool QVMessageQueue::HasMessages() const
{
    ScopedLock lock(m_Mutex);
    return !m_Messages.empty();
}

QVMessage QVMessageQueue::Front() const
{
    ScopedLock lock(m_Mutex);
    // Copied under the lock, as a reference could dangle after another thread's pop. A PopFront
    // that follows locks anew, so with two draining threads it may remove a different message.
    return m_Messages.empty() ? QVMessage() : m_Messages.front();
}

void QVMessageQueue::PopFront()
{
    ScopedLock lock(m_Mutex);
    if (!m_Messages.empty())
        m_Messages.pop_front();
}

bool QVMessageQueue::PushBack(const QVMessage& message)
{
    ScopedLock lock(m_Mutex);
    // At the limit the new message is refused and the waiting ones stay.
    if (m_Messages.size() >= QVProtocol::kMaxQueuedMessages)
        return false;
    m_Messages.push_back(message);
    return true;
}

size_t QVMessageQueue::RemoveTag(const std::string& tag)
{
    ScopedLock lock(m_Mutex);
    size_t before = m_Messages.size();
    // remove_if moves the kept messages forward in order and erase cuts the leftover tail.
    m_Messages.erase(
        std::remove_if(m_Messages.begin(), m_Messages.end(), [&](const QVMessage& m) { return m.GetTag() == tag; }),
        m_Messages.end());
    return before - m_Messages.size();
}

size_t QVMessageQueue::GetCount() const
{
    ScopedLock lock(m_Mutex);
    return m_Messages.size();
}
