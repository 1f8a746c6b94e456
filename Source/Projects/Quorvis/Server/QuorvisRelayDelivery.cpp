/*
 * Delivers a set of files to one client: it offers them by message, waits for the answer, then for
 * the client's connection, and sends the files over it one after another, each as its own frame.
 * Start makes the first offer, OnAnswer and TakeConnection move the delivery on, and OnReady sends
 * and steps to the next file. OnDeadline repeats an unanswered offer or gives up. The files, names
 * and digests are shared and read-only, while the peer's address, the attempt count and the file
 * index belong to this delivery.
 */
#include "Projects/Quorvis/Server/QuorvisRelayDelivery.h"

#include "Projects/Quorvis/Server/Quorvis.h"
#include "Projects/Quorvis/Server/QuorvisClassroomRelay.h"
#include "Protocol/ProtocolText.h"
#include "Protocol/QVMessageTags.h"
#include "Protocol/SerialiseMessage.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <poll.h>

namespace {
// The offer is made once more when the first goes unanswered.
const int kOfferAttempts = 2;
// Servers may run side by side in one process (tests).
std::atomic<uint64_t> s_NextSerial{1};
static_assert(QuorvisClassroomRelay::kBytesPerTurn <= FileFrameSource::kReadAheadBytes,
              "a turn's bytes of a file go out in one read and one write");
} // namespace

// The serial comes from a process-wide atomic counter, so the first delivery gets 1, the next 2,
// and no two share one even across servers. Holding the streams by shared_ptr keeps them alive
// until this delivery is gone.
QuorvisRelayDelivery::QuorvisRelayDelivery(Quorvis& server, const KNIPAddr& target, int targetId,
                                           std::shared_ptr<const Streams> streams) :
    QuorvisRelayTransfer(server, target),
    m_TargetId(targetId),
    m_Streams(std::move(streams)),
    m_Serial(s_NextSerial++)
{
}

QuorvisRelayDelivery::~QuorvisRelayDelivery() = default;

void QuorvisRelayDelivery::Start(uint64_t nowMs)
{
    m_Server.LogSendLine(&m_Streams->log,
                         "Informing client that we want to send it " + std::to_string(m_Streams->files.size()) +
                             " file stream(s)...",
                         m_Peer, Quorvis::kLogEvent);
    Offer(nowMs);
}

void QuorvisRelayDelivery::Offer(uint64_t nowMs)
{
    // Counted as the offer is made, so m_Attempt is 1 while the first answer is awaited and 2
    // during the repeat.
    ++m_Attempt;
    // Only the streams that arrived are announced, with their names.
    std::vector<std::string> offer = {std::to_string(m_Streams->senderId), std::to_string(m_Streams->value),
                                      std::to_string(m_Streams->files.size())};
    // With two files a.txt and b.txt the arguments are sender id, value, 2, a.txt, b.txt, flag:
    // the count tells where the names end, and the flag sits at index 3 + 2 = 5.
    offer.insert(offer.end(), m_Streams->names.begin(), m_Streams->names.end());
    offer.push_back(QVProtocol::Flag(m_Streams->answerToRequest));
    m_Server.SendMessage(m_Peer, QVTag::StreamsComing, offer);
    Enter(ANSWER_AWAITED, nowMs, QuorvisClassroomRelay::kAnswerWaitMs);
    m_Server.GetRelay().OfferMade(*this, nowMs);
}

// Changes where the delivery is addressed. Outside ANSWER_AWAITED only the address is replaced; a
// connection awaited or in use is left to run its course.
void QuorvisRelayDelivery::Follow(const KNIPAddr& target)
{
    const bool sameAddress = target.GetAddress() == m_Peer.GetAddress();
    m_Peer = target;
    if (GetState() != ANSWER_AWAITED)
        return;
    // The copy may still answer the offer it has (it keeps what it read over a new
    // start of its session); when it does not, the next offer goes where it is now.
    // From another address its connection would be awaited where another transfer
    // may await one: it waits for its turn again.
    if (sameAddress)
    {
        // Leaves at least one offer to make: after the second attempt the count drops from 2 to 1,
        // so the next deadline offers again instead of giving up, while a count of 1 stays.
        m_Attempt = std::min(m_Attempt, kOfferAttempts - 1);
        return;
    }
    // Back in line as if never offered, so both attempts are available again once Start is called
    // anew.
    m_Attempt = 0;
    Enter(WAITING_TURN, 0, 0);
}

// Only the address is compared, so an answer from another port of the same host is accepted;
// OnAnswer then takes that port over.
bool QuorvisRelayDelivery::AwaitsAnswerFrom(const KNIPAddr& sender) const
{
    return GetState() == ANSWER_AWAITED && sender.GetAddress() == m_Peer.GetAddress();
}

void QuorvisRelayDelivery::OnAnswer(const KNIPAddr& sender, const std::vector<std::string>& arguments, uint64_t nowMs)
{
    m_Peer = sender;
    m_Server.LogSendLine(&m_Streams->log, "Client has accepted request to receive file stream(s)", m_Peer,
                         Quorvis::kLogEvent);
    // The empty check must come first, since arguments[0] does not exist then. A missing or zero
    // argument declines, which ends the delivery without a connection being awaited.
    if (arguments.empty() || ProtocolNumber(arguments[0]) == 0)
    {
        m_Declined = true;
        Finish(false);
        return;
    }
    Enter(LINK_AWAITED, nowMs, QuorvisClassroomRelay::kStreamLinkWaitMs);
}

// Covers the time between offer and answer, when a connection from the client's address may be on
// its way although none is awaited yet.
bool QuorvisRelayDelivery::MayConnectSoon(uint32_t address) const
{
    return GetState() == ANSWER_AWAITED && address == m_Peer.GetAddress();
}

void QuorvisRelayDelivery::TakeConnection(OwnedDescriptor connection, uint64_t nowMs)
{
    m_Connection = std::move(connection);
    SendFile(nowMs);
}

short QuorvisRelayDelivery::GetEvents() const
{
    return GetState() == MOVING ? POLLOUT : 0;
}

// Needs m_File to be a valid index and a connection already taken. Every file gets a fresh sender
// and a fresh deadline sized to its own length, so a slow first file does not use up the time of
// the second.
void QuorvisRelayDelivery::SendFile(uint64_t nowMs)
{
    // A file that cannot be read goes as an empty stream; one that can goes with the
    // digest it arrived with.
    std::unique_ptr<FrameSource> source = FileFrameSource::Open(m_Streams->files[m_File]);
    const unsigned char* digest = source ? m_Streams->digests[m_File].data() : nullptr;
    if (!source)
        source.reset(new BytesFrameSource({}));
    m_Sender.reset(new FrameSender(std::move(source), digest));
    const FrameTimeLimit& limit = QuorvisClassroomRelay::kFrameLimit;
    Enter(MOVING, nowMs, limit.FixedMs() + limit.AllowanceMs(m_Sender->GetLength()));
}

void QuorvisRelayDelivery::OnReady(short revents, uint64_t nowMs)
{
    int error = 0;
    const FrameSender::Progress progress = m_Sender ? SendTurn(*m_Sender, revents, error) : FrameSender::SENDING;
    if (progress == FrameSender::FAILED)
    {
        // The text takes 31 characters and an int at most 11, which fits with the terminator.
        char text[64];
        std::snprintf(text, sizeof(text), "Error transferring file, error %d", error);
        m_Server.LogSendLine(&m_Streams->log, text, m_Peer, Quorvis::kLogEvent);
        m_Sender.reset();
        Finish(true);
        return;
    }
    // Still SENDING: the sender keeps its position and goes on when the connection is ready again.
    if (progress != FrameSender::SENT)
        return;
    m_Sender.reset();
    // With two files, the index becomes 1 after the first and SendFile runs again; after the
    // second it becomes 2 and the delivery finishes as a success.
    if (++m_File < m_Streams->files.size())
        SendFile(nowMs);
    else
        Finish(false);
}

void QuorvisRelayDelivery::OnDeadline(uint64_t nowMs)
{
    switch (GetState())
    {
        case ANSWER_AWAITED:
            m_Server.LogSendLine(&m_Streams->log,
                                 std::string("Client has failed to accept request to receive file stream(s)") +
                                     (m_Attempt < kOfferAttempts ? ". Trying again..." : ""),
                                 m_Peer, Quorvis::kLogEvent);
            // The first expiry finds m_Attempt at 1 and offers again; the second finds 2 and gives
            // up.
            if (m_Attempt < kOfferAttempts)
                Offer(nowMs);
            else
                Finish(true);
            break;
        case LINK_AWAITED:
            LogNoConnection();
            Finish(true);
            break;
        case MOVING:
            m_Server.LogSendLine(&m_Streams->log, "Stopped sending file streams: the client did not take them in time",
                                 m_Peer, Quorvis::kLogEvent);
            // The partly sent file is dropped, and the files after it are not tried.
            m_Sender.reset();
            Finish(true);
            break;
        default: break;
    }
}
