/*
 * Carries the relay's stream links through one server loop, with no threads or blocking calls of
 * its own. AddPollEntries lists the descriptors to watch, ServeReady hands the results to the
 * transfers and accepts new connections, and Advance applies deadlines, places kept connections,
 * puts away what has finished and starts what waits. A connection is matched to a transfer by
 * address, so much of the ordering here keeps two transfers from awaiting the same address at
 * once. m_Transfers owns the running transfers and the held requests, while m_Waiting owns the
 * deliveries still queued. m_ManagerLink, m_PullUpload and m_Polled are plain pointers to
 * transfers and must not outlive them.
 */
#include "Projects/Quorvis/Server/QuorvisClassroomRelay.h"

#include "Projects/Quorvis/Server/Quorvis.h"
#include "Projects/Quorvis/Server/QuorvisManagerLink.h"
#include "Projects/Quorvis/Server/QuorvisRelayDelivery.h"
#include "Projects/Quorvis/Server/QuorvisRelayFolder.h"
#include "Projects/Quorvis/Server/QuorvisRelayUpload.h"
#include "Protocol/QVMessageTags.h"
#include "Utils/Network/KNException.h"
#include "Utils/Network/SimpleTCPSocket.h"
#include "Utils/ProtocolErrorCodes.h"
#include "Utils/TimeServices.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace {
// poll reports POLLERR without being asked for it. With it in the mask, an error on the listener
// also leads to an accept attempt.
const short kAcceptable = POLLIN | POLLERR;
const char kLinkBusy[] = "The stream link is busy";
const char kLinkNotOpened[] = "The stream link could not be opened";
} // namespace

// May be called before each start: an open listener is kept and true comes back at once. The
// reason is written only on failure, and m_Listener then stays empty, so a later call tries again
// from the beginning.
bool QuorvisClassroomRelay::Listen(std::string& reason)
{
    if (m_Listener.Get())
        return true;
    try
    {
        TOwnedPtr<SimpleTCPSocket> listener(new SimpleTCPSocket(m_Server.GetPort()));
        // The backlog equals the number of connections AcceptConnections takes in one turn, so a
        // full backlog can be emptied in a single pass.
        listener.Get()->Listen(static_cast<int>(kMaxOpenTransfers));
        // Accepting never waits: a connection that is gone again by the time it is
        // taken cannot hold the server's thread.
        const int descriptor = listener.Get()->GetSocket().GetDescriptor();
        // F_SETFL replaces the whole set of status flags, so the present ones are read first and
        // O_NONBLOCK is added to them.
        const int flags = ::fcntl(descriptor, F_GETFL, 0);
        if (flags < 0 || ::fcntl(descriptor, F_SETFL, flags | O_NONBLOCK) < 0)
            KN_THROW("fcntl", errno);
        // Ownership moves to the member only after the steps that can throw. IsListening therefore
        // never reports a socket that is still blocking.
        m_Listener.Reset(listener.Release());
        return true;
    }
    catch (const KNException& e)
    {
        reason = e.GetText();
        m_Server.LogText("Error opening stream link: " + reason, Quorvis::kLogEvent);
        return false;
    }
}

// For callers that need just the outcome; the other overload has already logged the reason of a
// failure.
bool QuorvisClassroomRelay::Listen()
{
    std::string reason;
    return Listen(reason);
}

bool QuorvisClassroomRelay::IsListening() const
{
    return m_Listener.Get() != nullptr;
}

// Takes what the backlog still holds before closing, so connections that are already made are
// routed or refused with a log line and do not vanish with the socket.
void QuorvisClassroomRelay::CloseListener(uint64_t nowMs)
{
    if (!m_Listener.Get())
        return;
    AcceptConnections(nowMs);
    m_Listener.Reset(nullptr);
}

// All kinds of transfer share m_Transfers, so the manager's link is told apart by its type and
// left out of the count.
size_t QuorvisClassroomRelay::GetOpenTransfers() const
{
    return static_cast<size_t>(
        std::count_if(m_Transfers.begin(), m_Transfers.end(), [](const std::unique_ptr<QuorvisRelayTransfer>& t) {
            return t->IsStarted() && !dynamic_cast<const QuorvisManagerLink*>(t.get());
        }));
}

// Queues the request as a held transfer and lets StartWaiting look at it at once, so it may be
// answered before this call returns. A refusal already known travels with the link and waits its
// turn like a request that can be granted, because its answer also makes the manager connect.
void QuorvisClassroomRelay::OpenManagerLink(const KNIPAddr& manager, const std::string& refusal,
                                            const std::string& reason)
{
    // A link or request of the same manager under way is left alone; the manager's
    // wait for the acknowledgement runs out.
    size_t held = 0;
    for (const std::unique_ptr<QuorvisRelayTransfer>& transfer : m_Transfers)
    {
        if (transfer->IsFinished() || !dynamic_cast<const QuorvisManagerLink*>(transfer.get()))
            continue;
        if (transfer->GetPeer() == manager)
            return;
        // The comparison adds 1 or 0: only requests still waiting for their turn count towards the
        // limit, not a link already started.
        held += transfer->GetState() == QuorvisRelayTransfer::WAITING_TURN;
    }
    // Beyond the limit the request is logged and dropped without an acknowledgement.
    if (held >= kMaxWaitingLinkRequests)
    {
        m_Server.LogLine("Refused the open-stream-link request: " + std::to_string(held) + " requests wait", manager,
                         Quorvis::kLogEvent);
        return;
    }
    const uint64_t now = GetMillisecondClock();
    m_Transfers.emplace_back(
        new QuorvisManagerLink(m_Server, manager, now + kAnswerHoldMs, QuorvisManagerLink::Refusal{refusal, reason}));
    StartWaiting(now);
}

// Called by StartWaiting once nothing stands in the link's way. The listener must be open before
// the acknowledgement goes out, since the manager connects on receiving it. Both refusals return
// before m_ManagerLink is set, so that pointer is given only to a link that was started.
void QuorvisClassroomRelay::StartManagerLink(QuorvisManagerLink& link, uint64_t nowMs)
{
    const QuorvisManagerLink::Refusal& refusal = link.GetRefusal();
    if (!refusal.message.empty())
    {
        RefuseManagerLink(link, refusal.message, refusal.reason, true);
        return;
    }
    std::string reason;
    if (!Listen(reason))
    {
        RefuseManagerLink(link, kLinkNotOpened, reason, true);
        return;
    }
    // Only the manager that asked may connect, and the wait is bounded.
    link.Start(nowMs);
    m_ManagerLink = &link;
    // An empty argument list is the granting answer; RefuseManagerLink sends a code, a message and
    // a reason under the same tag.
    m_Server.SendMessage(link.GetPeer(), QVTag::Acknowledgement, {});
}

void QuorvisClassroomRelay::RefuseManagerLink(QuorvisManagerLink& link, const std::string& message,
                                              const std::string& reason, bool answerable)
{
    m_Server.LogLine("Refused the open-stream-link request: " + message + (reason.empty() ? "" : " (" + reason + ")"),
                     link.GetPeer(), Quorvis::kLogEvent);
    // A manager connects whatever the acknowledgement says: while a transfer awaits
    // a connection from its address, that connection would be taken for its peer's.
    if (answerable)
        m_Server.SendMessage(link.GetPeer(), QVTag::Acknowledgement,
                             {std::to_string(PROTOCOL_NO_REPLY), message, reason});
    // The link is not erased here, because StartWaiting is still going through m_Transfers by
    // index. PutAwayFinished removes it later.
    link.Abandon(false);
}

// The pointer can still name a finished link until PutAwayFinished clears it, so being set is not
// enough.
bool QuorvisClassroomRelay::HasManagerLink() const
{
    return m_ManagerLink && !m_ManagerLink->IsFinished();
}

bool QuorvisClassroomRelay::HasManagerLink(const KNIPAddr& manager) const
{
    return HasManagerLink() && m_ManagerLink->GetPeer() == manager;
}

// Takes ownership in either case: without a running link the log is destroyed when the call
// returns.
void QuorvisClassroomRelay::SendToManager(std::unique_ptr<QuorvisLogDownload> log)
{
    if (HasManagerLink())
        m_ManagerLink->Send(std::move(log), GetMillisecondClock());
}

void QuorvisClassroomRelay::CloseManagerLink()
{
    if (HasManagerLink())
        m_ManagerLink->Abandon(false);
}

// Appends one entry for each transfer with something to wait for, then one for the listener.
// m_Polled keeps the transfers in the same order, which is how ServeReady finds them again. With
// transfers on descriptors 7 and 9 and a listener on 5, the entries are 7, 9, 5, m_Polled has two
// elements and the listener is at index 2.
void QuorvisClassroomRelay::AddPollEntries(std::vector<pollfd>& entries)
{
    m_Polled.clear();
    for (const std::unique_ptr<QuorvisRelayTransfer>& transfer : m_Transfers)
    {
        // A transfer that wants no events is left out, not added with 0: poll would still report
        // errors and hang-ups for it and could wake the loop again and again.
        const short events = transfer->IsFinished() ? 0 : transfer->GetEvents();
        if (events == 0 || transfer->GetDescriptor() < 0)
            continue;
        entries.push_back({transfer->GetDescriptor(), events, 0});
        m_Polled.push_back(transfer.get());
    }
    // Remembered because the listener may be opened or closed before ServeReady runs, which must
    // know whether an entry was added for it.
    m_ListenerPolled = m_Listener.Get() != nullptr;
    if (m_ListenerPolled)
        entries.push_back({m_Listener.Get()->GetSocket().GetDescriptor(), POLLIN, 0});
}

// Expects the entries to begin with the first one AddPollEntries added, in unchanged order. No
// transfer in m_Polled may be destroyed between the two calls, since the pointers are used without
// a further lookup.
void QuorvisClassroomRelay::ServeReady(const pollfd* entries, size_t count)
{
    const uint64_t now = GetMillisecondClock();
    const size_t polled = std::min(count, m_Polled.size());
    // The transfers first: a connection accepted below may reuse the number of
    // one closed here, and must not be taken for it.
    for (size_t i = 0; i < polled; ++i)
    {
        QuorvisRelayTransfer* const transfer = m_Polled[i];
        // Serving an earlier transfer may have finished this one or changed its descriptor. The
        // comparison drops an event that was reported for the old descriptor.
        if (entries[i].revents != 0 && !transfer->IsFinished() && transfer->GetDescriptor() == entries[i].fd)
            transfer->OnReady(entries[i].revents, now);
    }
    if (m_ListenerPolled && count > polled && (entries[polled].revents & kAcceptable) != 0 && m_Listener.Get() &&
        m_Listener.Get()->GetSocket().GetDescriptor() == entries[polled].fd)
        AcceptConnections(now);
    // Forgetting the list makes a second call without fresh entries do nothing.
    m_Polled.clear();
    m_ListenerPolled = false;
}

void QuorvisClassroomRelay::AcceptConnections(uint64_t nowMs)
{
    // As many as the backlog holds, and no more in one turn.
    for (size_t taken = 0; taken < kMaxOpenTransfers && m_Listener.Get(); ++taken)
    {
        sockaddr_in peer = {};
        socklen_t size = sizeof(peer);
        // On Linux an accepted socket does not inherit O_NONBLOCK from the listener, so it is
        // asked for here. SOCK_CLOEXEC keeps the descriptor out of programs the server may
        // execute.
        const int descriptor = ::accept4(m_Listener.Get()->GetSocket().GetDescriptor(),
                                         reinterpret_cast<sockaddr*>(&peer), &size, SOCK_CLOEXEC | SOCK_NONBLOCK);
        // Neither error says that the backlog is empty, so the next connection is tried. The
        // attempt still counts towards the limit, which keeps the loop finite.
        if (descriptor < 0 && (errno == EINTR || errno == ECONNABORTED))
            continue;
        // The usual end is an empty backlog, which a non-blocking listener reports as an error.
        // Other errors also end the turn.
        if (descriptor < 0)
            return;
        // Put under an owner before any further step, so no path below has to close it by hand.
        OwnedDescriptor connection(descriptor);
        const KNIPAddr from(ntohl(peer.sin_addr.s_addr), ntohs(peer.sin_port));
        if (peer.sin_family != AF_INET)
            continue;
        RouteConnection(std::move(connection), from, nowMs);
    }
}

QuorvisRelayTransfer* QuorvisClassroomRelay::TransferAwaiting(uint32_t address) const
{
    // One at most: the relay starts no second transfer that awaits a connection
    // from an address while one does.
    for (const std::unique_ptr<QuorvisRelayTransfer>& transfer : m_Transfers)
        if (!transfer->IsFinished() && transfer->WantsConnection(address))
            return transfer.get();
    return nullptr;
}

// The order of the checks decides who gets the connection. RefuseStray comes first, so a
// connection it claims cannot reach a transfer that awaits the same address. Then come the
// transfer awaiting it, one that keeps a spare, and the kept list; what is left is refused.
void QuorvisClassroomRelay::RouteConnection(OwnedDescriptor connection, const KNIPAddr& from, uint64_t nowMs)
{
    const uint32_t address = from.GetAddress();
    if (RefuseStray(from))
        return;
    if (QuorvisRelayTransfer* const chosen = TransferAwaiting(address))
    {
        chosen->TakeConnection(std::move(connection), nowMs);
        return;
    }
    for (const std::unique_ptr<QuorvisRelayTransfer>& transfer : m_Transfers)
    {
        if (!transfer->IsFinished() && transfer->KeepsSpareConnection(address))
        {
            transfer->KeepSpareConnection(std::move(connection));
            return;
        }
    }
    // A target connects as soon as it has answered: its answer may still wait to be read.
    const bool answerPending =
        OwesAnswers(address) ||
        std::any_of(m_Transfers.begin(), m_Transfers.end(), [address](const std::unique_ptr<QuorvisRelayTransfer>& t) {
            return !t->IsFinished() && t->MayConnectSoon(address);
        });
    // Kept connections are bounded twice, in total and for each address, so that one address is
    // held to its own share of the list.
    const size_t keptFromAddress = static_cast<size_t>(std::count_if(
        m_Kept.begin(), m_Kept.end(), [address](const KeptConnection& k) { return k.from.GetAddress() == address; }));
    if (answerPending && m_Kept.size() < kMaxOpenTransfers && keptFromAddress < kKeptPerAddress)
    {
        m_Kept.push_back({std::move(connection), from, nowMs + kAnswerWaitMs});
        return;
    }
    Refuse(from);
}

// Writes only the log line, worded by whether an unfinished transfer has this peer address. The
// connection stays with the caller, whose owning object goes out of scope afterwards.
void QuorvisClassroomRelay::Refuse(const KNIPAddr& from)
{
    // Only the peer a transfer awaits may connect, and only once.
    const uint32_t address = from.GetAddress();
    const bool peerOfTransfer =
        std::any_of(m_Transfers.begin(), m_Transfers.end(), [address](const std::unique_ptr<QuorvisRelayTransfer>& t) {
            return !t->IsFinished() && t->GetPeer().GetAddress() == address;
        });
    m_Server.LogLineLimited(QuorvisLogLimiter::STREAM_LINK_REFUSED,
                            peerOfTransfer ? "Refused a second stream link connection"
                                           : "Refused stream link connection from an unexpected address",
                            from, Quorvis::kLogEvent);
}

// Tries the kept connections again, since answers read in the meantime may have made a transfer
// await one of them. The list is swapped into a local one, so entries that must wait on can be put
// back into m_Kept during the loop, in their old order.
void QuorvisClassroomRelay::PlaceKeptConnections(uint64_t nowMs)
{
    std::vector<KeptConnection> kept;
    kept.swap(m_Kept);
    for (KeptConnection& entry : kept)
    {
        const uint32_t address = entry.from.GetAddress();
        if (RefuseStray(entry.from))
            continue;
        if (QuorvisRelayTransfer* const chosen = TransferAwaiting(address))
        {
            chosen->TakeConnection(std::move(entry.connection), nowMs);
            continue;
        }
        const bool answerPending =
            OwesAnswers(address) || std::any_of(m_Transfers.begin(), m_Transfers.end(),
                                                [address](const std::unique_ptr<QuorvisRelayTransfer>& t) {
                                                    return !t->IsFinished() && t->MayConnectSoon(address);
                                                });
        // The deadline is the one set on arrival and is not extended. An entry with deadline 5000
        // is kept at 4999 and refused at 5000, or earlier once no answer is pending from its
        // address.
        if (answerPending && nowMs < entry.deadline)
            m_Kept.push_back(std::move(entry));
        else
            Refuse(entry.from);
    }
}

// One turn of the relay's housekeeping. Deadlines come first, so transfers they end are put away
// in the same turn, and the listener is judged last, when it is known what has started.
void QuorvisClassroomRelay::Advance()
{
    const uint64_t now = GetMillisecondClock();
    FollowClients();
    for (size_t i = 0; i < m_Transfers.size(); ++i)
    {
        QuorvisRelayTransfer* const transfer = m_Transfers[i].get();
        // A deadline of 0 means none. Held requests are not started yet, so their deadlines are
        // left to StartWaiting, which refuses them with a reason.
        if (transfer->IsStarted() && transfer->GetDeadline() != 0 && now >= transfer->GetDeadline())
            transfer->OnDeadline(now);
    }
    if (m_Asking && now >= m_AskedDeadline)
        FileRequestAnswered(false, false);
    if (m_AnsweringHolderId != 0 && now >= m_AnsweringDeadline)
        HolderSendOverdue();
    if (!m_Owed.empty() || !m_Strays.empty())
        ForgetOwedAnswers(now);
    if (HasManagerLink() && m_ManagerLink->IsPreparing())
        m_ManagerLink->Prepare(now);
    PlaceKeptConnections(now);
    // Finished transfers go before StartWaiting counts what is occupied, so their places can be
    // given away in this turn. The second pass removes what ended while StartWaiting ran, such as
    // a refused request.
    PutAwayFinished();
    StartWaiting(now);
    PutAwayFinished();
    FreeFolders();
    // Also while connections that answers owed may bring can come: they are then
    // taken and refused, not turned away unseen, and never taken for another's.
    const bool listenerNeeded =
        !m_Strays.empty() || !m_Owed.empty() ||
        std::any_of(m_Transfers.begin(), m_Transfers.end(),
                    [](const std::unique_ptr<QuorvisRelayTransfer>& t) { return t->NeedsListener(); });
    if (!listenerNeeded)
        CloseListener(now);
}

// Moves the finished transfers into a local list before acting on them. The follow-up calls can
// then change m_Transfers without disturbing the loop, and the objects live until the function
// returns.
void QuorvisClassroomRelay::PutAwayFinished()
{
    std::vector<std::unique_ptr<QuorvisRelayTransfer>> finished;
    for (std::unique_ptr<QuorvisRelayTransfer>& transfer : m_Transfers)
        if (transfer->IsFinished())
            finished.push_back(std::move(transfer));
    // A moved-from unique_ptr is null, so a list of A, null, C becomes A, C. The order is kept,
    // and StartWaiting relies on it to serve held requests in the order they came.
    m_Transfers.erase(std::remove(m_Transfers.begin(), m_Transfers.end(), nullptr), m_Transfers.end());
    bool pullUploadOver = false;
    for (const std::unique_ptr<QuorvisRelayTransfer>& transfer : finished)
    {
        ForgetAnswerAwaited(*transfer);
        // The plain pointers are cleared here, before the objects they name are destroyed with the
        // local list.
        if (transfer.get() == m_ManagerLink)
            m_ManagerLink = nullptr;
        if (transfer.get() == m_PullUpload)
        {
            m_PullUpload = nullptr;
            pullUploadOver = true;
        }
        if (const QuorvisRelayUpload* upload = dynamic_cast<const QuorvisRelayUpload*>(transfer.get()))
            Relay(*upload);
        else if (const QuorvisRelayDelivery* delivery = dynamic_cast<const QuorvisRelayDelivery*>(transfer.get()))
            DeliveryOver(*delivery);
    }
    // The holder's files are in (or will not come): the next holder's turn.
    if (pullUploadOver)
        RequestFilesFromHolders();
}

// Gives free places to held uploads and manager links first, then to queued deliveries. Returned
// deliveries leave m_Transfers beforehand, so what is still waiting its turn there is a held
// request.
void QuorvisClassroomRelay::StartWaiting(uint64_t nowMs)
{
    QueueReturnedDeliveries();
    const bool held =
        std::any_of(m_Transfers.begin(), m_Transfers.end(), [](const std::unique_ptr<QuorvisRelayTransfer>& t) {
            return t->GetState() == QuorvisRelayTransfer::WAITING_TURN;
        });
    // Most turns nothing waits.
    if (!held && m_Waiting.IsEmpty())
        return;
    QuorvisRelayOccupancy& occupancy = m_Occupancy;
    occupancy.Gather(m_Transfers);
    if (held)
        GatherOwedHolds();
    // The held requests first, in the order they came: their senders wait for the answer.
    for (size_t i = 0; held && i < m_Transfers.size(); ++i)
    {
        QuorvisRelayTransfer* const transfer = m_Transfers[i].get();
        if (transfer->GetState() != QuorvisRelayTransfer::WAITING_TURN ||
            dynamic_cast<const QuorvisRelayDelivery*>(transfer))
            continue;
        // An empty text means nothing stands in the way. Otherwise it is the reason that a refusal
        // at the deadline passes on.
        std::string why = occupancy.WhyWaiting(*transfer);
        if (why.empty())
            if (const char* const heldFor = WhyHeldForAnswers(*transfer))
                why = heldFor;
        QuorvisRelayUpload* const upload = dynamic_cast<QuorvisRelayUpload*>(transfer);
        QuorvisManagerLink* const link = dynamic_cast<QuorvisManagerLink*>(transfer);
        // The deadline matters only while something blocks the request. One with deadline 5000
        // that is first free to start at 5200 is started, not refused.
        if (why.empty() && upload)
            StartUpload(*upload, nowMs);
        else if (why.empty() && link)
            StartManagerLink(*link, nowMs);
        else if (nowMs >= transfer->GetDeadline() && upload)
            RefuseUpload(*upload, why);
        else if (nowMs >= transfer->GetDeadline() && link)
            RefuseManagerLink(*link, link->GetRefusal().message.empty() ? kLinkBusy : link->GetRefusal().message,
                              link->GetRefusal().message.empty() ? why : link->GetRefusal().reason,
                              !occupancy.IsAwaitedFrom(link->GetPeer().GetAddress()));
        // Taken at once, so the next request in this loop already sees the place as occupied.
        if (transfer->IsStarted())
            occupancy.Take(*transfer);
    }
    // Then the deliveries, looked at again only when something that may let one
    // start has changed since (they may be thousands, most turns none can start).
    const bool changed = occupancy.GetAwaited() != m_LastLook.awaited || m_Transfers.size() != m_LastLook.transfers ||
                         m_Waiting.GetCount() != m_LastLook.waiting || m_HoldsChanged != m_LastLook.holds;
    // Without a visible change the queue is still looked at once m_NextLook has passed, which
    // catches a cause the four compared values do not show.
    if (m_Waiting.IsEmpty() || (!changed && nowMs < m_NextLook))
        return;
    if (!held)
        GatherOwedHolds();
    StartDeliveries(nowMs);
    // Gathered again because StartDeliveries has changed m_Transfers. Recording the state after
    // the look keeps the deliveries just started from counting as a change next time.
    occupancy.Gather(m_Transfers);
    m_LastLook.awaited.assign(occupancy.GetAwaited().begin(), occupancy.GetAwaited().end());
    m_LastLook.transfers = m_Transfers.size();
    m_LastLook.waiting = m_Waiting.GetCount();
    m_LastLook.holds = m_HoldsChanged;
    m_NextLook = nowMs + kWaitingLookMs;
}

void QuorvisClassroomRelay::StartDeliveries(uint64_t nowMs)
{
    QuorvisRelayOccupancy& occupancy = m_Occupancy;
    std::vector<std::unique_ptr<QuorvisRelayDelivery>> ended;
    // The senders in their turn, each sender's deliveries in the order they came,
    // each to where its target is now; none to a target that owes answers to
    // earlier offers.
    for (const int senderId : m_Waiting.GetSenders())
    {
        QuorvisRelayQueue::Deliveries& deliveries = m_Waiting.Of(senderId);
        bool served = false;
        for (std::unique_ptr<QuorvisRelayDelivery>& waiting : deliveries)
        {
            // Ends this sender's turn only; the outer loop goes on, since the next sender may
            // still have its share free.
            if (occupancy.IsFull() || occupancy.HoldsShare(senderId))
                break;
            QuorvisRelayDelivery& delivery = *waiting;
            // FollowTarget comes first because it brings the delivery to its target's present
            // place, which the other checks then judge.
            if (FollowTarget(delivery) && !WaitsForAnswersOwed(delivery) && occupancy.MayStart(delivery) &&
                !WhyHeldForAnswers(delivery))
                StartDelivery(delivery, nowMs);
            if (delivery.IsStarted())
            {
                occupancy.Take(delivery);
                // Only the owning pointer moves; the delivery object stays where it is. The null
                // left behind is erased after the loop, so the iteration stays valid.
                m_Transfers.push_back(std::move(waiting));
                served = true;
            }
            else if (delivery.IsFinished())
                ended.push_back(std::move(waiting));
        }
        deliveries.erase(std::remove(deliveries.begin(), deliveries.end(), nullptr), deliveries.end());
        if (served)
            m_Waiting.Served(senderId);
    }
    // The queue is put in order before DeliveryOver runs, so that call does not meet half-emptied
    // lists.
    m_Waiting.DropEmpty();
    for (const std::unique_ptr<QuorvisRelayDelivery>& delivery : ended)
        DeliveryOver(*delivery);
}

// Moves deliveries that are back in the waiting state from m_Transfers to the queue. The
// dynamic_cast has proved the type, so release and static_cast pass on the same object without a
// moment in which two owners hold it.
void QuorvisClassroomRelay::QueueReturnedDeliveries()
{
    for (std::unique_ptr<QuorvisRelayTransfer>& transfer : m_Transfers)
    {
        if (transfer->GetState() != QuorvisRelayTransfer::WAITING_TURN ||
            !dynamic_cast<QuorvisRelayDelivery*>(transfer.get()))
            continue;
        ForgetAnswerAwaited(*transfer);
        m_Waiting.PutBack(
            std::unique_ptr<QuorvisRelayDelivery>(static_cast<QuorvisRelayDelivery*>(transfer.release())));
    }
    m_Transfers.erase(std::remove(m_Transfers.begin(), m_Transfers.end(), nullptr), m_Transfers.end());
}

// Does for queued deliveries what PutAwayFinished does for m_Transfers, which does not look into
// m_Waiting.
void QuorvisClassroomRelay::PutAwayEndedWaiting()
{
    std::vector<std::unique_ptr<QuorvisRelayDelivery>> ended;
    for (const int senderId : m_Waiting.GetSenders())
    {
        QuorvisRelayQueue::Deliveries& deliveries = m_Waiting.Of(senderId);
        for (std::unique_ptr<QuorvisRelayDelivery>& delivery : deliveries)
            if (delivery->IsFinished())
                ended.push_back(std::move(delivery));
        deliveries.erase(std::remove(deliveries.begin(), deliveries.end(), nullptr), deliveries.end());
    }
    m_Waiting.DropEmpty();
    for (const std::unique_ptr<QuorvisRelayDelivery>& delivery : ended)
        DeliveryOver(*delivery);
}

// The listener must be open before the delivery starts, since the target connects as soon as it
// has answered. If it cannot be opened, the delivery is abandoned and not left to wait.
void QuorvisClassroomRelay::StartDelivery(QuorvisRelayDelivery& delivery, uint64_t nowMs)
{
    const int targetId = delivery.GetTargetId();
    m_Server.LogSendText(&delivery.GetStreams().log,
                         "Relaying file(s) to client with ID " + std::to_string(targetId) + "...", Quorvis::kLogEvent);
    if (!Listen())
    {
        delivery.Abandon(true);
        return;
    }
    delivery.Start(nowMs);
}

// Shortens the loop's wait to the nearest deadline, so Advance runs when one falls due. With 1000
// wanted at time 5000, a deadline of 5300 gives 300, one of 4900 gives 0, and a deadline of 0
// changes nothing.
int QuorvisClassroomRelay::LimitWait(int wantedMs) const
{
    // Folders still to free, or a log whose line asked for is still looked for:
    // the next turn goes on at once.
    if (!m_Freeing.empty() || (HasManagerLink() && m_ManagerLink->IsPreparing()))
        return 0;
    const uint64_t now = GetMillisecondClock();
    // A negative wait, which poll would take as endless, becomes 0 here.
    uint64_t wait = wantedMs > 0 ? static_cast<uint64_t>(wantedMs) : 0;
    auto limit = [&](uint64_t deadline) {
        // The times are unsigned, so a past deadline is tested before subtracting; the difference
        // would otherwise wrap to a huge wait.
        if (deadline != 0)
            wait = std::min(wait, deadline > now ? deadline - now : 0);
    };
    for (const std::unique_ptr<QuorvisRelayTransfer>& transfer : m_Transfers)
        limit(transfer->IsFinished() ? 0 : transfer->GetDeadline());
    for (const KeptConnection& entry : m_Kept)
        limit(entry.deadline);
    for (const StrayLink& stray : m_Strays)
        limit(stray.deadline);
    for (const auto& owed : m_Owed)
        limit(owed.second.expires);
    if (m_Asking)
        limit(m_AskedDeadline);
    if (m_AnsweringHolderId != 0)
        limit(m_AnsweringDeadline);
    // The value can only have shrunk from wantedMs, so it fits an int.
    return static_cast<int>(wait);
}
