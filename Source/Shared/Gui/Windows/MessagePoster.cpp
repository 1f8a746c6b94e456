/*
 * Checks and wraps messages before handing them to the implementation part, which counts them and
 * sends them through Qt's event queue. Both ways of posting refuse null and end in the same Post
 * of that part, which relies on the data having a receiver.
 */
#include "Gui/Windows/MessagePoster.h"

#include "Gui/Windows/MessagePosterImp.h"
#include "Gui/Windows/PostReceiver.h"

#include <QEvent>

MessagePoster::MessagePoster() : m_Imp(new MessagePosterImp())
{
}

MessagePoster::~MessagePoster()
{
    m_Imp.Reset(nullptr);
}

bool MessagePoster::Post(MessagePosterData* data)
{
    if (!data)
        return false;
    // Owned from here on, so data without a receiver is freed on return.
    std::unique_ptr<MessagePosterData> owned(data);
    if (owned->GetReceiver())
        m_Imp.Get()->Post(std::move(owned));
    return true;
}

bool MessagePoster::PostLegacyMessage(PostReceiver* receiver, int messageId, uint64_t wParam, uint64_t lParam)
{
    if (!receiver)
        return false;
    m_Imp.Get()->Post(std::make_unique<LegacyMessagePosterData>(receiver, messageId, wParam, lParam));
    return true;
}

int MessagePoster::GetEventType()
{
    // Qt hands out a new number at each registration, so the first is kept for all posters; the
    // static's initialisation is thread-safe.
    static const int type = QEvent::registerEventType();
    return type;
}

void MessagePoster::WithdrawReceiver(const PostReceiver& receiver)
{
    MessagePosterImp::WithdrawEverywhere(receiver);
}
