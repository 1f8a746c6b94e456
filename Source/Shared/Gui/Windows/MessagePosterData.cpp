/*
 * Sets up a message with normal priority, to be changed before posting.
 */
#include "Gui/Windows/MessagePosterData.h"

MessagePosterData::MessagePosterData(PostReceiver* receiver, int32_t messageId) :
    m_Receiver(receiver),
    m_MessageId(messageId),
    m_Priority(0)
{
}

MessagePosterData::~MessagePosterData() = default;
