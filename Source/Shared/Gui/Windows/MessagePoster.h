// MessagePoster: the one way from any thread to the GUI thread. A message posted to a
// PostReceiver travels as a Qt event to a handler object on the thread that made the
// poster (the GUI thread) and reaches the receiver there, in the order of posting
// among messages of equal priority. A message whose receiver was destroyed meanwhile
// is dropped. Finding a message's receiver at delivery costs O(1), however many
// messages are in flight. The windowed application owns the one poster of a program.
#pragma once

#include "Utils/NonCopyable.h"
#include "Utils/TOwnedPtr.h"

#include <cstdint>

class MessagePosterData;
class MessagePosterImp;
class PostReceiver;

class MessagePoster : public NonCopyable
{
public:
    // On the GUI thread (the handler object lives on the calling thread).
    MessagePoster();
    // Messages still queued are discarded with their data.
    ~MessagePoster();

    // Any thread. Takes ownership of the data: false for null, else true (a data
    // without receiver is freed at once and nothing is posted).
    bool Post(MessagePosterData* data);
    // Any thread. False for a null receiver; the message reaches
    // PostReceiver::OnPostedMessage with the three values unchanged.
    bool PostLegacyMessage(PostReceiver* receiver, int messageId, uint64_t wParam, uint64_t lParam);

    // The Qt event type of posted messages, registered with Qt on first use.
    static int GetEventType();

    // Drops the receiver's messages in flight in every poster; the receiver's
    // destructor calls it.
    static void WithdrawReceiver(const PostReceiver& receiver);

private:
    TOwnedPtr<MessagePosterImp> m_Imp;
};
