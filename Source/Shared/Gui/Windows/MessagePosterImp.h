// The implementation part of MessagePoster, and the poster's private message kinds.
//
// The pending table holds, per receiver with messages in flight, the receiver's serial
// and how many of its messages are in flight. Posting adds one; delivery takes one
// when the message's serial is the table's, else drops the message; a receiver's
// destruction removes its row. One mutex guards the table; receivers are called with
// it released, so a handler may post again.
#pragma once

#include "Gui/Windows/MessagePosterData.h"
#include "Gui/Windows/MessagePosterEventHandlerQObject.h"
#include "Utils/TOwnedPtr.h"

#include <QEvent>
#include <cstddef>
#include <memory>
#include <mutex>
#include <unordered_map>

// A message of PostLegacyMessage: two 64-bit values besides the id.
class LegacyMessagePosterData : public MessagePosterData
{
public:
    LegacyMessagePosterData(PostReceiver* receiver, int32_t messageId, uint64_t wParam, uint64_t lParam);

    uint64_t GetWParam() const { return m_WParam; }
    uint64_t GetLParam() const { return m_LParam; }

private:
    uint64_t m_WParam;
    uint64_t m_LParam;
};

// The event that carries a message; it owns the data.
class MessagePosterQEvent : public QEvent
{
public:
    MessagePosterQEvent(std::unique_ptr<MessagePosterData> data, uint64_t receiverSerial);

    MessagePosterData* GetData() const { return m_Data.get(); }
    uint64_t GetReceiverSerial() const { return m_ReceiverSerial; }

private:
    std::unique_ptr<MessagePosterData> m_Data;
    uint64_t m_ReceiverSerial;
};

class MessagePosterImp : public IMessagePosterQObjectCallback
{
public:
    MessagePosterImp();
    ~MessagePosterImp() override;
    MessagePosterImp(const MessagePosterImp&) = delete;
    MessagePosterImp& operator=(const MessagePosterImp&) = delete;

    // The data has a receiver.
    void Post(std::unique_ptr<MessagePosterData> data);
    void OnPosterEvent(QEvent* event) override;
    void Withdraw(const PostReceiver& receiver);

    // Every poster alive, for the receivers' withdrawal.
    static void WithdrawEverywhere(const PostReceiver& receiver);

private:
    struct InFlight
    {
        uint64_t serial;
        size_t count;
    };

    TOwnedPtr<MessagePosterEventHandlerQObject> m_Handler;
    std::unordered_map<const PostReceiver*, InFlight> m_Pending;
    std::mutex m_PendingMutex;
};
