#include "Projects/Quorvis/Server/QuorvisClassroomRelay.h"

#include "Projects/Quorvis/Server/Quorvis.h"
#include "Projects/Quorvis/Server/QuorvisManagerLink.h"
#include "Projects/Quorvis/Server/QuorvisRelayDelivery.h"
#include "Projects/Quorvis/Server/QuorvisRelayFolder.h"
#include "Projects/Quorvis/Server/QuorvisRelayUpload.h"
#include "Protocol/QVMessageTags.h"
#include "Utils/Network/KNException.h"
#include "Utils/Network/SimpleTCPSocket.h"
#include "Utils/TimeServices.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace {
const short kAcceptable = POLLIN | POLLERR;
} // namespace

bool QuorvisClassroomRelay::Listen()
{
    if (m_Listener.Get())
        return true;
    try
    {
        TOwnedPtr<SimpleTCPSocket> listener(new SimpleTCPSocket(m_Server.GetPort()));
        listener.Get()->Listen(static_cast<int>(kMaxOpenTransfers));
        // Accepting never waits: a connection that is gone again by the time it is
        // taken cannot hold the server's thread.
        const int descriptor = listener.Get()->GetSocket().GetDescriptor();
        const int flags = ::fcntl(descriptor, F_GETFL, 0);
        if (flags < 0 || ::fcntl(descriptor, F_SETFL, flags | O_NONBLOCK) < 0)
            KN_THROW("fcntl", errno);
        m_Listener.Reset(listener.Release());
        return true;
    }
    catch (const KNException& e)
    {
        m_Server.LogText(std::string("Error opening stream link: ") + e.GetText(), Quorvis::kLogEvent);
        return false;
    }
}

bool QuorvisClassroomRelay::IsListening() const
{
    return m_Listener.Get() != nullptr;
}

size_t QuorvisClassroomRelay::GetOpenTransfers() const
{
    return static_cast<size_t>(
        std::count_if(m_Transfers.begin(), m_Transfers.end(),
                      [](const std::unique_ptr<QuorvisRelayTransfer>& t) { return !t->IsFinished(); }));
}

void QuorvisClassroomRelay::OpenManagerLink(const KNIPAddr& manager)
{
    // A link under way is left alone; the manager's wait for the acknowledgement
    // runs out.
    if (HasManagerLink() || !MayOpen(manager, "open-stream-link request") || !Listen())
        return;
    // Only the manager that asked may connect, and the wait is bounded.
    std::unique_ptr<QuorvisManagerLink> link(new QuorvisManagerLink(m_Server, manager, GetMillisecondClock()));
    m_ManagerLink = link.get();
    m_Transfers.push_back(std::move(link));
    m_Server.SendMessage(manager, QVTag::Acknowledgement, {});
}

bool QuorvisClassroomRelay::HasManagerLink() const
{
    return m_ManagerLink && !m_ManagerLink->IsFinished();
}

void QuorvisClassroomRelay::SendToManager(std::vector<unsigned char> bytes)
{
    if (HasManagerLink())
        m_ManagerLink->Send(std::move(bytes), GetMillisecondClock());
}

void QuorvisClassroomRelay::CloseManagerLink()
{
    if (HasManagerLink())
        m_ManagerLink->Abandon(false);
}

void QuorvisClassroomRelay::AddPollEntries(std::vector<pollfd>& entries)
{
    m_Polled.clear();
    for (const std::unique_ptr<QuorvisRelayTransfer>& transfer : m_Transfers)
    {
        const short events = transfer->IsFinished() ? 0 : transfer->GetEvents();
        if (events == 0 || transfer->GetDescriptor() < 0)
            continue;
        entries.push_back({transfer->GetDescriptor(), events, 0});
        m_Polled.push_back(transfer.get());
    }
    m_ListenerPolled = m_Listener.Get() != nullptr;
    if (m_ListenerPolled)
        entries.push_back({m_Listener.Get()->GetSocket().GetDescriptor(), POLLIN, 0});
}

void QuorvisClassroomRelay::ServeReady(const pollfd* entries, size_t count)
{
    const uint64_t now = GetMillisecondClock();
    const size_t polled = std::min(count, m_Polled.size());
    // The transfers first: a connection accepted below may reuse the number of
    // one closed here, and must not be taken for it.
    for (size_t i = 0; i < polled; ++i)
    {
        QuorvisRelayTransfer* const transfer = m_Polled[i];
        if (entries[i].revents != 0 && !transfer->IsFinished() && transfer->GetDescriptor() == entries[i].fd)
            transfer->OnReady(entries[i].revents, now);
    }
    if (m_ListenerPolled && count > polled && (entries[polled].revents & kAcceptable) != 0 && m_Listener.Get() &&
        m_Listener.Get()->GetSocket().GetDescriptor() == entries[polled].fd)
        AcceptConnections(now);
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
        const int descriptor = ::accept4(m_Listener.Get()->GetSocket().GetDescriptor(),
                                         reinterpret_cast<sockaddr*>(&peer), &size, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (descriptor < 0 && (errno == EINTR || errno == ECONNABORTED))
            continue;
        if (descriptor < 0)
            return;
        OwnedDescriptor connection(descriptor);
        const KNIPAddr from(ntohl(peer.sin_addr.s_addr), ntohs(peer.sin_port));
        if (peer.sin_family != AF_INET)
            continue;
        RouteConnection(std::move(connection), from, nowMs);
    }
}

QuorvisRelayTransfer* QuorvisClassroomRelay::TransferAwaiting(uint32_t address) const
{
    QuorvisRelayTransfer* chosen = nullptr;
    for (const std::unique_ptr<QuorvisRelayTransfer>& transfer : m_Transfers)
        if (!transfer->IsFinished() && transfer->WantsConnection(address) &&
            (!chosen || transfer->GetLinkAwaitedSince() >= chosen->GetLinkAwaitedSince()))
            chosen = transfer.get();
    return chosen;
}

void QuorvisClassroomRelay::RouteConnection(OwnedDescriptor connection, const KNIPAddr& from, uint64_t nowMs)
{
    const uint32_t address = from.GetAddress();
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
        std::any_of(m_Transfers.begin(), m_Transfers.end(), [address](const std::unique_ptr<QuorvisRelayTransfer>& t) {
            return !t->IsFinished() && t->MayConnectSoon(address);
        });
    if (answerPending && m_Kept.size() < kMaxOpenTransfers)
    {
        m_Kept.push_back({std::move(connection), from, nowMs + kAnswerWaitMs});
        return;
    }
    Refuse(from);
}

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

void QuorvisClassroomRelay::PlaceKeptConnections(uint64_t nowMs)
{
    std::vector<KeptConnection> kept;
    kept.swap(m_Kept);
    for (KeptConnection& entry : kept)
    {
        const uint32_t address = entry.from.GetAddress();
        if (QuorvisRelayTransfer* const chosen = TransferAwaiting(address))
        {
            chosen->TakeConnection(std::move(entry.connection), nowMs);
            continue;
        }
        const bool answerPending = std::any_of(m_Transfers.begin(), m_Transfers.end(),
                                               [address](const std::unique_ptr<QuorvisRelayTransfer>& t) {
                                                   return !t->IsFinished() && t->MayConnectSoon(address);
                                               });
        if (answerPending && nowMs < entry.deadline)
            m_Kept.push_back(std::move(entry));
        else
            Refuse(entry.from);
    }
}

void QuorvisClassroomRelay::Advance()
{
    const uint64_t now = GetMillisecondClock();
    for (size_t i = 0; i < m_Transfers.size(); ++i)
    {
        QuorvisRelayTransfer* const transfer = m_Transfers[i].get();
        if (!transfer->IsFinished() && transfer->GetDeadline() != 0 && now >= transfer->GetDeadline())
            transfer->OnDeadline(now);
    }
    if (m_Asking && now >= m_AskedDeadline)
        FileRequestAnswered(false, false);
    PlaceKeptConnections(now);
    PutAwayFinished();
    StartWaitingDeliveries(now);
    PutAwayFinished();
    FreeFolders();
    const bool listenerNeeded =
        std::any_of(m_Transfers.begin(), m_Transfers.end(),
                    [](const std::unique_ptr<QuorvisRelayTransfer>& t) { return t->NeedsListener(); });
    if (!listenerNeeded)
        m_Listener.Reset(nullptr);
}

void QuorvisClassroomRelay::PutAwayFinished()
{
    std::vector<std::unique_ptr<QuorvisRelayTransfer>> finished;
    for (std::unique_ptr<QuorvisRelayTransfer>& transfer : m_Transfers)
        if (transfer->IsFinished())
            finished.push_back(std::move(transfer));
    m_Transfers.erase(std::remove(m_Transfers.begin(), m_Transfers.end(), nullptr), m_Transfers.end());
    for (const std::unique_ptr<QuorvisRelayTransfer>& transfer : finished)
    {
        if (transfer.get() == m_ManagerLink)
            m_ManagerLink = nullptr;
        if (const QuorvisRelayUpload* upload = dynamic_cast<const QuorvisRelayUpload*>(transfer.get()))
            Relay(*upload);
        else if (const QuorvisRelayDelivery* delivery = dynamic_cast<const QuorvisRelayDelivery*>(transfer.get()))
            DeliveryOver(*delivery);
    }
}

void QuorvisClassroomRelay::StartWaitingDeliveries(uint64_t nowMs)
{
    size_t started = static_cast<size_t>(
        std::count_if(m_Transfers.begin(), m_Transfers.end(), [](const std::unique_ptr<QuorvisRelayTransfer>& t) {
            return !t->IsFinished() && t->GetState() != QuorvisRelayTransfer::WAITING_TURN;
        }));
    for (size_t i = 0; i < m_Transfers.size() && started < kMaxOpenTransfers; ++i)
    {
        QuorvisRelayDelivery* const delivery = dynamic_cast<QuorvisRelayDelivery*>(m_Transfers[i].get());
        if (!delivery || delivery->GetState() != QuorvisRelayTransfer::WAITING_TURN)
            continue;
        // A client takes one delivery at a time.
        const int targetId = delivery->GetTargetId();
        const bool targetBusy = std::any_of(
            m_Transfers.begin(), m_Transfers.end(), [targetId](const std::unique_ptr<QuorvisRelayTransfer>& t) {
                const QuorvisRelayDelivery* other = dynamic_cast<const QuorvisRelayDelivery*>(t.get());
                return other && other->GetTargetId() == targetId && !other->IsFinished() &&
                       other->GetState() != QuorvisRelayTransfer::WAITING_TURN;
            });
        if (targetBusy)
            continue;
        // A target that left meanwhile is skipped.
        const QVClientInfo* const target = m_Clients.FindById(targetId);
        if (!target || target->m_Address != delivery->GetPeer())
        {
            delivery->Abandon(false);
            continue;
        }
        m_Server.LogText("Relaying file(s) to client with ID " + std::to_string(targetId) + "...", Quorvis::kLogEvent);
        if (Listen())
            delivery->Start(nowMs);
        else
            delivery->Abandon(true);
        ++started;
    }
}

int QuorvisClassroomRelay::LimitWait(int wantedMs) const
{
    // Folders still to free: the next turn frees more at once.
    if (!m_Freeing.empty())
        return 0;
    const uint64_t now = GetMillisecondClock();
    uint64_t wait = wantedMs > 0 ? static_cast<uint64_t>(wantedMs) : 0;
    auto limit = [&](uint64_t deadline) {
        if (deadline != 0)
            wait = std::min(wait, deadline > now ? deadline - now : 0);
    };
    for (const std::unique_ptr<QuorvisRelayTransfer>& transfer : m_Transfers)
        limit(transfer->IsFinished() ? 0 : transfer->GetDeadline());
    for (const KeptConnection& entry : m_Kept)
        limit(entry.deadline);
    if (m_Asking)
        limit(m_AskedDeadline);
    return static_cast<int>(wait);
}

void QuorvisClassroomRelay::EndAll(const std::string& reason)
{
    for (const std::unique_ptr<QuorvisRelayTransfer>& transfer : m_Transfers)
        if (!transfer->IsFinished())
            transfer->End(reason);
    m_Transfers.clear();
    m_Kept.clear();
    m_Outcomes.clear();
    m_ManagerLink = nullptr;
    m_Listener.Reset(nullptr);
}
