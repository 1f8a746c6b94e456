#pragma once

// Messages put aside while a particular reply is awaited, handled later in the
// order of arrival. Every operation holds the queue's own mutex, so one thread
// may fill it and another drain it.

#include "Protocol/QVMessage.h"
#include "Utils/TryMutex.h"

#include <deque>
#include <string>

class QVMessageQueue
{
public:
    QVMessageQueue();
    ~QVMessageQueue();
    QVMessageQueue(const QVMessageQueue&) = delete;
    QVMessageQueue& operator=(const QVMessageQueue&) = delete;

    bool HasMessages() const;
    // A copy of the oldest message; a default message when the queue is empty.
    QVMessage Front() const;
    // Removes the oldest message; nothing when empty.
    void PopFront();
    // Appends a copy. A full queue (kMaxQueuedMessages) refuses the message: false.
    bool PushBack(const QVMessage& message);
    // Removes every message with the tag; returns how many.
    size_t RemoveTag(const std::string& tag);
    size_t GetCount() const;

private:
    mutable TryMutex m_Mutex;
    std::deque<QVMessage> m_Messages;
};
