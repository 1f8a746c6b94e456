// PostReceiver: what the MessagePoster delivers to, on the GUI thread. A receiver
// overrides the handler it needs. Every receiver carries a serial of its own: messages
// in flight are matched by receiver and serial, so a receiver made later at the address
// of a destroyed one never gets the old receiver's messages.
#pragma once

#include <cstdint>

class MessagePosterData;

class IPostReceiver
{
public:
    virtual ~IPostReceiver();
    // A message posted with MessagePoster::PostLegacyMessage, its values unchanged.
    virtual int OnPostedMessage(int messageId, uint64_t wParam, uint64_t lParam) = 0;
    // Any other posted data; the poster keeps ownership. 0 by default.
    virtual int OnPostedData(MessagePosterData* data);
};

class PostReceiver : public IPostReceiver
{
public:
    PostReceiver();
    // A copy is another receiver, with a serial of its own.
    PostReceiver(const PostReceiver& other);
    PostReceiver& operator=(const PostReceiver&) { return *this; }
    // Withdraws every message in flight to this receiver (GUI thread). No thread may be
    // posting to it by then: its owner stops them first.
    ~PostReceiver() override;

    int OnPostedMessage(int messageId, uint64_t wParam, uint64_t lParam) override;

    // Never 0; never reused within the process.
    uint64_t GetPostSerial() const { return m_PostSerial; }

private:
    uint64_t m_PostSerial;
};
