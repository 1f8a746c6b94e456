// MessagePosterData: one message for the MessagePoster. Programs derive their own kinds
// to carry more; the poster owns a posted data and frees it after delivery (or when
// the message is dropped).
#pragma once

#include <cstdint>

class PostReceiver;

class MessagePosterData
{
public:
    // The receiver is not owned; null makes a message the poster discards.
    MessagePosterData(PostReceiver* receiver, int32_t messageId);
    virtual ~MessagePosterData();

    PostReceiver* GetReceiver() const { return m_Receiver; }
    int32_t GetMessageId() const { return m_MessageId; }
    // Qt's event priority: higher is delivered first; 0 (normal) after construction.
    int32_t GetPriority() const { return m_Priority; }
    void SetPriority(int32_t priority) { m_Priority = priority; }

private:
    PostReceiver* m_Receiver;
    int32_t m_MessageId;
    int32_t m_Priority;
};
