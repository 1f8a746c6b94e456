/*
 * Gives each receiver a serial from one process-wide counter and withdraws its messages on
 * destruction; the default handlers just return 0.
 */
#include "Gui/Windows/PostReceiver.h"

#include "Gui/Windows/MessagePoster.h"

#include <atomic>

namespace {

uint64_t NextSerial()
{
    // Serials start at 1, and the atomic increment keeps them distinct across threads.
    static std::atomic<uint64_t> last{0};
    return ++last;
}

} // namespace

IPostReceiver::~IPostReceiver() = default;

int IPostReceiver::OnPostedData(MessagePosterData*)
{
    return 0;
}

PostReceiver::PostReceiver() : m_PostSerial(NextSerial())
{
}

PostReceiver::PostReceiver(const PostReceiver&) : IPostReceiver(), m_PostSerial(NextSerial())
{
}

PostReceiver::~PostReceiver()
{
    MessagePoster::WithdrawReceiver(*this);
}

int PostReceiver::OnPostedMessage(int, uint64_t, uint64_t)
{
    return 0;
}
