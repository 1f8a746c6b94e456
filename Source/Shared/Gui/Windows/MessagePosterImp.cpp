/*
 * Carries messages through Qt's event queue and makes sure that none reaches a destroyed receiver.
 * Post counts a message under its receiver's address and serial, then queues the event;
 * OnPosterEvent compares the serial with the table before it touches the receiver. A dying
 * receiver removes its rows through WithdrawEverywhere, which walks the list of living posters.
 * The list and each table have their own mutex, and no lock is held while a receiver runs.
 */
#include "Gui/Windows/MessagePosterImp.h"

#include "Gui/Windows/MessagePoster.h"
#include "Gui/Windows/PostReceiver.h"

#include <QCoreApplication>
#include <algorithm>
#include <vector>

namespace {

// The posters alive; the lock is taken before a poster's own.
std::mutex& PostersMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::vector<MessagePosterImp*>& Posters()
{
    static std::vector<MessagePosterImp*> posters;
    return posters;
}

} // namespace

LegacyMessagePosterData::LegacyMessagePosterData(PostReceiver* receiver, int32_t messageId, uint64_t wParam,
                                                 uint64_t lParam) :
    MessagePosterData(receiver, messageId),
    m_WParam(wParam),
    m_LParam(lParam)
{
}

MessagePosterQEvent::MessagePosterQEvent(std::unique_ptr<MessagePosterData> data, uint64_t receiverSerial) :
    QEvent(static_cast<QEvent::Type>(MessagePoster::GetEventType())),
    m_Data(std::move(data)),
    m_ReceiverSerial(receiverSerial)
{
}

MessagePosterImp::MessagePosterImp() : m_Handler(new MessagePosterEventHandlerQObject(this))
{
    // Registered now, so the type is taken before anything later asks Qt for one.
    MessagePoster::GetEventType();
    std::lock_guard<std::mutex> lock(PostersMutex());
    // Listed only once the members exist, since a withdrawal on another thread may use the poster
    // as soon as the lock is released.
    Posters().push_back(this);
}

MessagePosterImp::~MessagePosterImp()
{
    {
        // Leaving the list comes first: a withdrawal holds this lock for its whole walk, so
        // afterwards none can reach the members being destroyed.
        std::lock_guard<std::mutex> lock(PostersMutex());
        std::vector<MessagePosterImp*>& posters = Posters();
        posters.erase(std::remove(posters.begin(), posters.end(), this), posters.end());
    }
    // Qt discards the events still queued for the handler, with their data.
    m_Handler.Reset(nullptr);
}

void MessagePosterImp::Post(std::unique_ptr<MessagePosterData> data)
{
    const PostReceiver* receiver = data->GetReceiver();
    // Serial and priority are read before the data moves into the event.
    const uint64_t serial = receiver->GetPostSerial();
    const int priority = data->GetPriority();
    auto* event = new MessagePosterQEvent(std::move(data), serial);
    {
        std::lock_guard<std::mutex> lock(m_PendingMutex);
        InFlight& entry = m_Pending[receiver];
        // A new row starts with serial 0, and a row left under this address may carry another
        // serial; either way the count restarts for this receiver. Two posts with serial 7 give
        // {7, 1}, then {7, 2}.
        if (entry.serial != serial)
            entry = InFlight{serial, 0};
        ++entry.count;
    }
    // Queued after counting, because the GUI thread may deliver the event at once and would drop a
    // message that has no row yet. Qt owns the event from here.
    QCoreApplication::postEvent(m_Handler.Get(), event, priority);
}

void MessagePosterImp::OnPosterEvent(QEvent* event)
{
    // Other events sent to the handler fail this cast and are ignored.
    const auto* posted = dynamic_cast<const MessagePosterQEvent*>(event);
    MessagePosterData* data = posted ? posted->GetData() : nullptr;
    PostReceiver* receiver = data ? data->GetReceiver() : nullptr;
    if (!receiver)
        return;
    {
        std::lock_guard<std::mutex> lock(m_PendingMutex);
        const auto found = m_Pending.find(receiver);
        // No row, or the row of a later receiver at the same address: this one is gone.
        if (found == m_Pending.end() || found->second.serial != posted->GetReceiverSerial())
            return;
        // The last message in flight removes the row, so the table holds only receivers with
        // messages under way: {7, 2} becomes {7, 1}, then goes.
        if (--found->second.count == 0)
            m_Pending.erase(found);
    }
    // The event still owns the data, so a receiver may use it only during this call.
    if (const auto* legacy = dynamic_cast<const LegacyMessagePosterData*>(data))
        receiver->OnPostedMessage(legacy->GetMessageId(), legacy->GetWParam(), legacy->GetLParam());
    else
        receiver->OnPostedData(data);
}

void MessagePosterImp::Withdraw(const PostReceiver& receiver)
{
    std::lock_guard<std::mutex> lock(m_PendingMutex);
    const auto found = m_Pending.find(&receiver);
    // The serial check spares a row that belongs to another receiver at the same address.
    if (found != m_Pending.end() && found->second.serial == receiver.GetPostSerial())
        m_Pending.erase(found);
}

void MessagePosterImp::WithdrawEverywhere(const PostReceiver& receiver)
{
    std::lock_guard<std::mutex> lock(PostersMutex());
    for (MessagePosterImp* poster : Posters())
        poster->Withdraw(receiver);
}
