#include "Projects/Quorvis/Server/QuorvisClassroomRelay.h"

#include "Projects/Quorvis/Server/Quorvis.h"
#include "Projects/Quorvis/Server/QuorvisManagerLink.h"
#include "Projects/Quorvis/Server/QuorvisRelayDelivery.h"
#include "Projects/Quorvis/Server/QuorvisRelayFolder.h"
#include "Projects/Quorvis/Server/QuorvisRelayUpload.h"
#include "Protocol/ProtocolText.h"
#include "Protocol/QVMessageTags.h"
#include "Protocol/SerialiseMessage.h"
#include "Utils/Network/SimpleTCPSocket.h"
#include "Utils/ScopedLock.h"
#include "Utils/StdStringFunctions.h"
#include "Utils/TimeServices.h"

#include <algorithm>
#include <map>
#include <unordered_set>

// The deliveries of one request still under way, and the targets they failed.
struct QuorvisClassroomRelay::RequestOutcome
{
    const QuorvisRelayDelivery::Streams* streams;
    size_t pending;
    std::vector<int> failedTargets;
};

namespace {
using QVProtocol::Flag;

// Ids a warning or a log line names; the rest are counted (a datagram can name
// some 2,000, and the text stays readable).
const size_t kMostIdsNamed = 20;
// What a manager whose request was still held is told when every transfer ends.
const char kLinkClosed[] = "The stream link was closed";

std::string JoinIds(const std::vector<int>& ids)
{
    std::vector<std::string> texts;
    for (const int id : ids)
        texts.push_back(std::to_string(id));
    return Join(texts.begin(), texts.end(), std::string(", "));
}

// The first kMostIdsNamed of the ids, and how many more there are.
std::string JoinSomeIds(std::vector<int> ids)
{
    const size_t unnamed = ids.size() > kMostIdsNamed ? ids.size() - kMostIdsNamed : 0;
    ids.resize(ids.size() - unnamed);
    return JoinIds(ids) + (unnamed > 0 ? " and " + std::to_string(unnamed) + " more" : "");
}

// The ids in their order, each at its first place only. Without repeats (the
// usual request) nothing is allocated but the sorted copy.
std::vector<int32_t> FirstOfEach(const std::vector<int32_t>& ids)
{
    std::vector<int32_t> sorted(ids);
    std::sort(sorted.begin(), sorted.end());
    if (std::adjacent_find(sorted.begin(), sorted.end()) == sorted.end())
        return ids;
    std::unordered_set<int32_t> seen;
    std::vector<int32_t> first;
    for (const int32_t id : ids)
        if (seen.insert(id).second)
            first.push_back(id);
    return first;
}

std::string Outcome(bool accepted)
{
    return accepted ? "The server has accepted this request" : "The server has rejected this request";
}

// The ids once each, in the order first named.
std::vector<int> Distinct(const std::vector<int>& ids)
{
    std::vector<int> distinct;
    std::unordered_set<int> seen;
    for (const int id : ids)
        if (seen.insert(id).second)
            distinct.push_back(id);
    return distinct;
}

std::string SendFilesLine(int senderId, const std::vector<int>& targets, bool accepted)
{
    return "Client with ID " + std::to_string(senderId) +
           " has informed the server that it wants to send a file stream to the following client ID(s): " +
           JoinIds(targets) + ". " + Outcome(accepted);
}
} // namespace

QuorvisClassroomRelay::QuorvisClassroomRelay(Quorvis& server, QVClientList& clients) :
    m_Server(server),
    m_Clients(clients),
    m_Listener(nullptr)
{
}

QuorvisClassroomRelay::~QuorvisClassroomRelay() = default;

size_t QuorvisClassroomRelay::SendsUnderWay(int senderId) const
{
    size_t count = 0;
    for (const std::unique_ptr<QuorvisRelayTransfer>& transfer : m_Transfers)
        count += !transfer->IsFinished() && dynamic_cast<const QuorvisRelayUpload*>(transfer.get()) &&
                 transfer->GetSenderId() == senderId;
    for (const std::shared_ptr<RequestOutcome>& outcome : m_Outcomes)
        count += outcome->streams->senderId == senderId;
    return count;
}

void QuorvisClassroomRelay::HandleSendFiles(const KNIPAddr& sender, const std::vector<std::string>& arguments)
{
    QVClientInfo* const entry = m_Clients.FindByAddress(sender);
    if (!entry)
        return;
    const int senderId = entry->m_ClientId;
    const bool isTeacher = entry->m_IsTeacher;

    const SendFilesRequest parsed = ParseSendFiles(arguments);
    // A target named twice is one delivery.
    std::vector<int> targets = Distinct(parsed.targets);
    const bool answerToRequest = parsed.answerToRequest;

    // The flag counts only from the holder whose file request was just accepted;
    // its files then go to that requester alone.
    const bool answeringHolder = answerToRequest && m_AnsweringHolderId != 0 && senderId == m_AnsweringHolderId;
    const int requesterId = m_AnsweringRequesterId;
    if (answerToRequest && senderId == m_AnsweringHolderId)
        m_AnsweringHolderId = m_AnsweringRequesterId = 0;
    if (answeringHolder)
        targets.assign(1, requesterId);

    const bool permitted = parsed.wellFormed && (isTeacher || answeringHolder);
    const bool withinShare = SendsUnderWay(senderId) < kSenderShare;
    if (permitted && withinShare)
    {
        // Answered once its turn comes: at once, unless another transfer awaits a
        // connection from the sender's address or the transfers are taken.
        QuorvisRelayUpload::Request upload;
        upload.senderId = senderId;
        upload.targets = targets;
        upload.value = parsed.value;
        upload.names = parsed.names;
        upload.answerToRequest = answerToRequest;
        upload.log = m_Server.OpenSendLog(sender);
        const uint64_t now = GetMillisecondClock();
        m_Transfers.emplace_back(
            new QuorvisRelayUpload(m_Server, sender, std::move(upload), MakeFolder(), now + kAnswerHoldMs));
        // The next holder is asked once this one's files are in: its upload would
        // otherwise wait behind this one's where they share an address, and its
        // answer be refused while its holder waits for it.
        if (answeringHolder)
            m_PullUpload = static_cast<const QuorvisRelayUpload*>(m_Transfers.back().get());
        StartWaiting(now);
    }
    else
    {
        // A refused request is logged as a repeatable one: a client cannot fill the log with them.
        if (m_Server.AdmitLogLine(QuorvisLogLimiter::TRANSFER_REFUSED, sender, Quorvis::kLogEvent))
        {
            m_Server.LogLine("Processing Send File To Clients message from teacher client", sender, Quorvis::kLogEvent);
            m_Server.LogLine(SendFilesLine(senderId, targets, false), sender, Quorvis::kLogEvent);
            if (permitted)
                m_Server.LogLine("Refused the send-files request: the sender has " + std::to_string(kSenderShare) +
                                     " sends under way",
                                 sender, Quorvis::kLogEvent);
        }
        m_Server.SendMessage(sender, QVTag::TransferReply, {Flag(false)});
        if (answeringHolder)
            TellRequesterFailed(senderId, requesterId);
    }

    // The pending requests go on after a holder's answer; a forged flag moves nothing.
    if (answerToRequest && (answeringHolder || isTeacher))
        RequestFilesFromHolders();
}

void QuorvisClassroomRelay::StartUpload(QuorvisRelayUpload& upload, uint64_t nowMs)
{
    const QuorvisRelayUpload::Request& request = upload.GetRequest();
    // Its deliveries would wait behind the sender's others: refused while its sender
    // still awaits the answer, not once its files are in. Only the sender's own
    // count against its share: no one sender can fill the room of all.
    const size_t own = DeliveriesToCome(request.senderId);
    if (own + request.targets.size() > kSenderWaitingShare)
    {
        RefuseUpload(upload, std::to_string(own) + " of the sender's deliveries wait for their turn");
        return;
    }
    const size_t coming = DeliveriesToCome();
    if (coming + request.targets.size() > kMaxWaitingDeliveries)
    {
        RefuseUpload(upload, std::to_string(coming) + " deliveries wait for their turn");
        return;
    }
    std::string reason;
    if (!Listen(reason))
    {
        RefuseUpload(upload, "the stream link cannot be opened: " + reason);
        return;
    }
    m_Server.LogSendLine(&request.log, "Processing Send File To Clients message from teacher client", upload.GetPeer(),
                         Quorvis::kLogEvent);
    m_Server.LogSendLine(&request.log, SendFilesLine(request.senderId, request.targets, true), upload.GetPeer(),
                         Quorvis::kLogEvent);
    m_Server.SendMessage(upload.GetPeer(), QVTag::TransferReply, {Flag(true)});
    upload.Start(nowMs);
}

size_t QuorvisClassroomRelay::DeliveriesToCome() const
{
    return DeliveriesToCome(0);
}

size_t QuorvisClassroomRelay::DeliveriesToCome(int senderId) const
{
    // The targets of an upload under way (or over and not yet relayed) count
    // whether or not they are clients still when its files are in (most will be).
    size_t count = senderId == 0 ? m_Waiting.GetCount() : m_Waiting.GetCount(senderId);
    for (const std::unique_ptr<QuorvisRelayTransfer>& transfer : m_Transfers)
    {
        if (senderId != 0 && transfer->GetSenderId() != senderId)
            continue;
        if (const QuorvisRelayUpload* upload = dynamic_cast<const QuorvisRelayUpload*>(transfer.get()))
            count += upload->IsStarted() || (upload->IsFinished() && !upload->WasRefused())
                         ? upload->GetRequest().targets.size()
                         : 0;
        else if (dynamic_cast<const QuorvisRelayDelivery*>(transfer.get()))
            count += transfer->GetState() == QuorvisRelayTransfer::WAITING_TURN;
    }
    return count;
}

void QuorvisClassroomRelay::RefuseUpload(QuorvisRelayUpload& upload, const std::string& reason)
{
    const KNIPAddr& sender = upload.GetPeer();
    if (m_Server.AdmitLogLine(QuorvisLogLimiter::TRANSFER_REFUSED, sender, Quorvis::kLogEvent))
    {
        const QuorvisRelayUpload::Request& request = upload.GetRequest();
        m_Server.LogLine("Processing Send File To Clients message from teacher client", sender, Quorvis::kLogEvent);
        m_Server.LogLine(SendFilesLine(request.senderId, request.targets, false), sender, Quorvis::kLogEvent);
        m_Server.LogLine("Refused the send-files request: " + reason, sender, Quorvis::kLogEvent);
    }
    m_Server.SendMessage(sender, QVTag::TransferReply, {Flag(false)});
    // A holder's answer to a file request: its requester hears that no file comes.
    const QuorvisRelayUpload::Request& request = upload.GetRequest();
    if (request.answerToRequest)
        for (const int target : request.targets)
            TellRequesterFailed(request.senderId, target);
    upload.Refuse();
}

std::shared_ptr<QuorvisRelayFolder> QuorvisClassroomRelay::MakeFolder()
{
    return std::shared_ptr<QuorvisRelayFolder>(new QuorvisRelayFolder, [this](QuorvisRelayFolder* folder) {
        m_Freeing.push_back(std::unique_ptr<QuorvisRelayFolder>(folder));
    });
}

void QuorvisClassroomRelay::FreeFolders()
{
    if (!m_Freeing.empty() && m_Freeing.front()->Shrink(kFreedBytesPerTurn))
        m_Freeing.erase(m_Freeing.begin());
}

void QuorvisClassroomRelay::Relay(const QuorvisRelayUpload& upload)
{
    if (upload.WasRefused())
        return;
    const QuorvisRelayUpload::Request& request = upload.GetRequest();
    // An upload that brought nothing has nothing to offer.
    if (upload.GetFiles().empty())
    {
        m_Server.LogSendText(&request.log,
                             "No file stream arrived from client with ID " + std::to_string(request.senderId) +
                                 ": nothing relayed",
                             Quorvis::kLogEvent);
        if (!upload.HasFailed())
            return;
        if (request.answerToRequest)
            for (const int targetId : request.targets)
                TellRequesterFailed(request.senderId, targetId);
        else
            WarnSender(request.senderId, request.targets, "the server did not receive them", &request.log);
        return;
    }
    std::shared_ptr<QuorvisRelayDelivery::Streams> streams = std::make_shared<QuorvisRelayDelivery::Streams>();
    streams->senderId = request.senderId;
    streams->value = request.value;
    streams->answerToRequest = request.answerToRequest;
    streams->folder = upload.GetFolder();
    streams->files = upload.GetFiles();
    streams->names = upload.GetFileNames();
    streams->digests = upload.GetDigests();
    streams->log = request.log;
    std::shared_ptr<RequestOutcome> outcome =
        std::make_shared<RequestOutcome>(RequestOutcome{streams.get(), 0, std::vector<int>()});
    // Ids without a client are skipped; each target gets its own delivery, and
    // they run side by side.
    for (const int targetId : request.targets)
    {
        const QVClientInfo* const target = m_Clients.FindById(targetId);
        if (!target)
            continue;
        m_Waiting.Add(std::unique_ptr<QuorvisRelayDelivery>(
            new QuorvisRelayDelivery(m_Server, target->m_Address, targetId, streams)));
        ++outcome->pending;
    }
    if (outcome->pending > 0)
        m_Outcomes.push_back(outcome);
}

void QuorvisClassroomRelay::DeliveryOver(const QuorvisRelayDelivery& delivery)
{
    const QuorvisRelayDelivery::Streams& streams = delivery.GetStreams();
    const auto found = std::find_if(m_Outcomes.begin(), m_Outcomes.end(),
                                    [&](const std::shared_ptr<RequestOutcome>& o) { return o->streams == &streams; });
    if (found == m_Outcomes.end())
        return;
    RequestOutcome& outcome = **found;
    // A pulled file that did not reach its requester is declined to it at once; a
    // teacher's send is warned about once all its targets are through.
    if (delivery.HasFailed() && streams.answerToRequest)
        TellRequesterFailed(streams.senderId, delivery.GetTargetId());
    else if (delivery.HasFailed())
        outcome.failedTargets.push_back(delivery.GetTargetId());
    if (--outcome.pending > 0)
        return;
    if (!outcome.failedTargets.empty())
        WarnSender(streams.senderId, outcome.failedTargets, std::string(), &streams.log);
    m_Outcomes.erase(found);
}

void QuorvisClassroomRelay::TellRequesterFailed(int holderId, int requesterId, const std::string& why)
{
    const QVClientInfo* const requester = m_Clients.FindById(requesterId);
    if (!requester)
        return;
    m_Server.SendMessage(requester->m_Address, QVTag::FileRequestRejected, {std::to_string(holderId)});
    m_Server.LogLine("Client with ID " + std::to_string(requesterId) + " has been told that the file stream(s) of " +
                         "client with ID " + std::to_string(holderId) + " did not reach it" +
                         (why.empty() ? std::string() : " (" + why + ")"),
                     requester->m_Address, Quorvis::kLogEvent);
}

void QuorvisClassroomRelay::WarnSender(int senderId, const std::vector<int>& targets, const std::string& reason,
                                       const QuorvisSendLog* send)
{
    // A warning, which a copy takes whenever it comes: the answer to its request
    // went long ago, and another would be taken for the answer to its next one.
    const QVClientInfo* const sender = m_Clients.FindById(senderId);
    if (!sender)
        return;
    const std::string ids = JoinSomeIds(Distinct(targets));
    m_Server.SendMessage(sender->m_Address, QVTag::Warning,
                         {"Your files did not reach the client(s) with ID " + ids +
                          (reason.empty() ? std::string() : " (" + reason + ")") + "."});
    m_Server.LogSendLine(send,
                         "Client with ID " + std::to_string(senderId) +
                             " has been warned that its file stream(s) did not reach client ID(s) " + ids,
                         sender->m_Address, Quorvis::kLogEvent);
}

void QuorvisClassroomRelay::HandleStreamsReady(const KNIPAddr& sender, const std::vector<std::string>& arguments)
{
    // Looked up by the sender: anyone can send this message, as often as it likes;
    // only a client's answers to offers it was made count, each once. A copy keeps
    // what it read over a new start of its session, so its answers follow it.
    const QVClientInfo* const target = m_Clients.FindByAddress(sender);
    const auto owed = target ? m_Owed.find(target->m_ClientId) : m_Owed.end();
    if (owed == m_Owed.end())
        return;
    // The oldest offer made where the copy is now; else one it was made before it
    // started its session again (kept over, or lost with its socket).
    std::deque<OwedOffer>& offers = owed->second.offers;
    const uint64_t key = QVClientList::AddressKey(sender);
    auto answered =
        std::find_if(offers.begin(), offers.end(), [key](const OwedOffer& offer) { return offer.sentTo == key; });
    if (answered == offers.end())
        answered = offers.begin();
    const uint64_t serial = answered->serial;
    offers.erase(answered);
    if (offers.empty())
        m_Owed.erase(owed);
    ++m_HoldsChanged;
    const uint64_t now = GetMillisecondClock();
    const auto awaiting = m_AnswerAwaited.find(target->m_ClientId);
    if (awaiting != m_AnswerAwaited.end() && awaiting->second->GetSerial() == serial &&
        awaiting->second->AwaitsAnswerFrom(sender))
    {
        QuorvisRelayDelivery* const delivery = awaiting->second;
        m_AnswerAwaited.erase(awaiting);
        delivery->OnAnswer(sender, arguments, now);
        return;
    }
    // The answer to an offer whose delivery is over (or went elsewhere): its files
    // go to nobody. A ready target connects at once; that connection is refused,
    // and no other transfer may take a connection from its address meanwhile
    // (nothing tells the two apart), so one that awaits one now fails.
    const bool ready = !arguments.empty() && ProtocolNumber(arguments[0]) != 0;
    m_Server.LogLine(std::string("Took the client's answer to an offer whose delivery is over") +
                         (ready ? "; its stream link will be refused" : ""),
                     sender, Quorvis::kLogEvent);
    if (!ready || !m_Listener.Get())
        return;
    const uint32_t address = sender.GetAddress();
    for (const std::unique_ptr<QuorvisRelayTransfer>& transfer : m_Transfers)
        if (transfer->IsStarted() && transfer->AwaitsConnection() && transfer->GetPeer().GetAddress() == address)
            transfer->Fail("a stream link from its address may be another client's");
    m_Strays.push_back({address, now + kStreamLinkWaitMs});
    ++m_HoldsChanged;
}

void QuorvisClassroomRelay::OfferMade(QuorvisRelayDelivery& delivery, uint64_t nowMs)
{
    OwedAnswers& owed = m_Owed[delivery.GetTargetId()];
    owed.offers.push_back({delivery.GetSerial(), QVClientList::AddressKey(delivery.GetPeer())});
    owed.expires = nowMs + kOwedAnswerWaitMs;
    m_AnswerAwaited[delivery.GetTargetId()] = &delivery;
}

bool QuorvisClassroomRelay::OwesAnswers(uint32_t address) const
{
    return std::any_of(m_Owed.begin(), m_Owed.end(), [&](const std::pair<const int, OwedAnswers>& owed) {
        const QVClientInfo* const target = m_Clients.FindById(owed.first);
        return target && target->m_Address.GetAddress() == address;
    });
}

void QuorvisClassroomRelay::GatherOwedHolds()
{
    // Offers made where a client is now: it will answer them. Those made before it
    // started its session again may have gone with its socket, and hold no one else.
    m_OwedHolds.clear();
    for (const auto& owed : m_Owed)
    {
        const QVClientInfo* const target = m_Clients.FindById(owed.first);
        if (!target)
            continue;
        const uint64_t key = QVClientList::AddressKey(target->m_Address);
        if (std::none_of(owed.second.offers.begin(), owed.second.offers.end(),
                         [key](const OwedOffer& offer) { return offer.sentTo == key; }))
            continue;
        const auto held = m_OwedHolds.emplace(target->m_Address.GetAddress(), owed.first);
        if (!held.second)
            held.first->second = kSeveralOwe;
    }
}

const char* QuorvisClassroomRelay::WhyHeldForAnswers(const QuorvisRelayTransfer& transfer) const
{
    const uint32_t address = transfer.GetPeer().GetAddress();
    if (std::any_of(m_Strays.begin(), m_Strays.end(), [address](const StrayLink& s) { return s.address == address; }))
        return "a connection for an answer to an earlier offer is still to come from this address";
    const auto held = m_OwedHolds.find(address);
    if (held == m_OwedHolds.end())
        return nullptr;
    const QuorvisRelayDelivery* const delivery = dynamic_cast<const QuorvisRelayDelivery*>(&transfer);
    if (held->second != kSeveralOwe && delivery && delivery->GetTargetId() == held->second)
        return nullptr;
    return "a client at this address owes answers to earlier offers";
}

bool QuorvisClassroomRelay::RefuseStray(const KNIPAddr& from)
{
    const auto stray = std::find_if(m_Strays.begin(), m_Strays.end(),
                                    [&from](const StrayLink& s) { return s.address == from.GetAddress(); });
    if (stray == m_Strays.end())
        return false;
    m_Strays.erase(stray);
    ++m_HoldsChanged;
    m_Server.LogLine("Refused the stream link of an answer to an offer whose delivery is over", from,
                     Quorvis::kLogEvent);
    return true;
}

void QuorvisClassroomRelay::ForgetOwedAnswers(uint64_t nowMs)
{
    for (auto owed = m_Owed.begin(); owed != m_Owed.end();)
    {
        const int targetId = owed->first;
        if (m_Clients.FindById(targetId) && nowMs < owed->second.expires)
        {
            ++owed;
            continue;
        }
        owed = m_Owed.erase(owed);
        ++m_HoldsChanged;
        // Offered now, they could be answered by an answer to one of those offers.
        bool gaveUp = false;
        auto giveUp = [&](QuorvisRelayDelivery& delivery) {
            if (!delivery.IsWaitingForAnswersOwed() || delivery.GetTargetId() != targetId || delivery.IsFinished())
                return;
            m_Server.LogLine("Gave up relaying file(s) to client with ID " + std::to_string(targetId) +
                                 ": it has not answered earlier offers within " +
                                 std::to_string(kOwedAnswerWaitSeconds) + " s",
                             delivery.GetPeer(), Quorvis::kLogEvent);
            delivery.Abandon(true);
            gaveUp = true;
        };
        for (const std::unique_ptr<QuorvisRelayTransfer>& transfer : m_Transfers)
            if (QuorvisRelayDelivery* const delivery = dynamic_cast<QuorvisRelayDelivery*>(transfer.get()))
                giveUp(*delivery);
        m_Waiting.ForEach(giveUp);
        if (gaveUp)
            PutAwayEndedWaiting();
    }
    const size_t strays = m_Strays.size();
    m_Strays.erase(
        std::remove_if(m_Strays.begin(), m_Strays.end(), [nowMs](const StrayLink& s) { return nowMs >= s.deadline; }),
        m_Strays.end());
    m_HoldsChanged += strays != m_Strays.size();
}

bool QuorvisClassroomRelay::WaitsForAnswersOwed(QuorvisRelayDelivery& delivery)
{
    // Its own offers do not count: an answer to any of them is an answer to it.
    // It fails when those made where its target is now are not answered in time;
    // those made before its target started its session again may have gone with
    // the copy's socket, and it only waits for them.
    const auto owed = m_Owed.find(delivery.GetTargetId());
    bool here = false;
    bool before = false;
    if (owed != m_Owed.end())
    {
        const uint64_t key = QVClientList::AddressKey(delivery.GetPeer());
        for (const OwedOffer& offer : owed->second.offers)
            if (offer.serial != delivery.GetSerial())
                (offer.sentTo == key ? here : before) = true;
    }
    delivery.SetWaitingForAnswersOwed(here);
    return here || before;
}

bool QuorvisClassroomRelay::FollowTarget(QuorvisRelayDelivery& delivery)
{
    const QVClientInfo* const target = m_Clients.FindById(delivery.GetTargetId());
    if (!target)
    {
        m_Server.LogLine("Client with ID " + std::to_string(delivery.GetTargetId()) +
                             " has left: its file stream(s) are not relayed",
                         delivery.GetPeer(), Quorvis::kLogEvent);
        delivery.Abandon(true);
        return false;
    }
    if (target->m_Address != delivery.GetPeer())
    {
        m_Server.LogLine("Client with ID " + std::to_string(delivery.GetTargetId()) +
                             " started its session again from " + target->m_Address.GetText(true) +
                             ": its file stream(s) are offered there",
                         delivery.GetPeer(), Quorvis::kLogEvent);
        delivery.Follow(target->m_Address);
    }
    return true;
}

void QuorvisClassroomRelay::FollowClients()
{
    for (const std::unique_ptr<QuorvisRelayTransfer>& transfer : m_Transfers)
    {
        // Only a transfer that holds its peer's address for a connection: one whose
        // bytes flow goes on whoever left meanwhile.
        if (!transfer->IsStarted() || !transfer->AwaitsConnection())
            continue;
        if (QuorvisRelayUpload* const upload = dynamic_cast<QuorvisRelayUpload*>(transfer.get()))
        {
            if (!m_Clients.FindById(upload->GetSenderId()))
                upload->Fail("its sender left");
        }
        else if (QuorvisRelayDelivery* const delivery = dynamic_cast<QuorvisRelayDelivery*>(transfer.get()))
        {
            const QVClientInfo* const target = m_Clients.FindById(delivery->GetTargetId());
            if (!target)
                delivery->Fail("its client left");
            // An offer unanswered goes where the copy is now; a copy that answered
            // connects from where it answered.
            else if (target->m_Address != delivery->GetPeer() &&
                     delivery->GetState() == QuorvisRelayTransfer::ANSWER_AWAITED)
                FollowTarget(*delivery);
        }
    }
}

void QuorvisClassroomRelay::ForgetAnswerAwaited(const QuorvisRelayTransfer& transfer)
{
    const QuorvisRelayDelivery* const delivery = dynamic_cast<const QuorvisRelayDelivery*>(&transfer);
    if (!delivery)
        return;
    const auto found = m_AnswerAwaited.find(delivery->GetTargetId());
    if (found != m_AnswerAwaited.end() && found->second == delivery)
        m_AnswerAwaited.erase(found);
}

void QuorvisClassroomRelay::HandleStreamReceipt(const KNIPAddr& sender, const std::vector<std::string>& arguments)
{
    // Only a client is sent streams: a receipt from anyone else is no news.
    if (!m_Clients.FindByAddress(sender))
    {
        m_Server.LogLineLimited(QuorvisLogLimiter::STRANGER_REQUEST,
                                "Ignored a stream receipt from a sender that is no client", sender, Quorvis::kLogEvent);
        return;
    }
    if (arguments.size() == 2 && ProtocolNumber(arguments[0]) != 0)
        m_Server.LogLineLimited(QuorvisLogLimiter::RECEIPT_CONFIRMED,
                                "Client has confirmed receipt of " + std::to_string(ProtocolNumber(arguments[1])) +
                                    " file stream(s)",
                                sender, Quorvis::kLogEvent);
    else
        m_Server.LogLineLimited(QuorvisLogLimiter::RECEIPT_FAILED, "Client has failed to receive file stream(s)",
                                sender, Quorvis::kLogEvent);
}

void QuorvisClassroomRelay::HandleRequestFiles(const KNIPAddr& sender, const std::vector<std::string>& arguments)
{
    QVClientInfo* const entry = m_Clients.FindByAddress(sender);
    const RequestFilesRequest parsed = ParseRequestFiles(arguments);
    if (!entry || !parsed.present)
        return;
    const int senderId = entry->m_ClientId;
    // Each holder once: those that are clients now are filed; each of the others is
    // declined at once, as it would be when its turn came (a copy learns of every
    // holder that will not send), and only counted in the request's one log line.
    std::vector<int32_t> holders;
    std::vector<int32_t> absent;
    for (const int32_t id : FirstOfEach(parsed.holders))
        (m_Clients.FindById(id) ? holders : absent).push_back(id);
    bool accepted = parsed.wellFormed && entry->m_IsTeacher && !parsed.holders.empty();
    bool full = false;
    if (accepted && !holders.empty())
    {
        full = !AddFileRequests(senderId, parsed.value, holders);
        accepted = !full;
    }
    // Limited per sender like every line a peer can repeat at will; built only when written.
    if (m_Server.AdmitLogLine(accepted ? QuorvisLogLimiter::FILE_REQUEST : QuorvisLogLimiter::TRANSFER_REFUSED, sender,
                              Quorvis::kLogEvent))
    {
        std::string request =
            "Client with ID " + std::to_string(senderId) +
            " has informed the server that it wants to receive a file stream from the following client(s): " +
            JoinIds(std::vector<int>(holders.begin(), holders.end())) + ". " + Outcome(accepted);
        if (!absent.empty())
            request += " (no client now: " + JoinSomeIds(std::vector<int>(absent.begin(), absent.end())) + ")";
        if (full)
            request +=
                " (its pending requests would pass " + std::to_string(GetFileRequestList::kMaxPerRequester) + ")";
        m_Server.LogLine(request, sender, Quorvis::kLogEvent);
    }
    m_Server.SendMessage(sender, QVTag::TransferReply, {Flag(accepted)});
    if (!accepted)
        return;
    for (const int32_t id : absent)
        m_Server.SendMessage(sender, QVTag::FileRequestRejected, {std::to_string(id)});
    RequestFilesFromHolders();
}

bool QuorvisClassroomRelay::AddFileRequests(int requesterId, int value, const std::vector<int32_t>& holderIds)
{
    ScopedLock lock(m_FileRequestsMutex);
    return m_FileRequests.Add(requesterId, value, holderIds);
}

void QuorvisClassroomRelay::RequestFilesFromHolders()
{
    // One request is put to its holder at a time; its answer, or its deadline,
    // brings the next (FileRequestOver). A holder that accepted sends first: the end
    // of the upload its send-files request starts, or the request's deadline, brings
    // the next (another acceptance meanwhile would leave its files refused and its
    // requester untold).
    while (!m_Asking && m_AnsweringHolderId == 0 && !m_PullUpload)
    {
        std::unique_ptr<GetFileRequest> request;
        {
            ScopedLock lock(m_FileRequestsMutex);
            request = m_FileRequests.TakeFirst();
        }
        if (!request)
            return;
        m_Asked = *request;
        const QVClientInfo* const holder = m_Clients.FindById(m_Asked.m_HolderId);
        if (!holder)
        {
            FileRequestOver(false, false);
            continue;
        }
        m_AskedHolder = holder->m_Address;
        m_Server.SendMessage(m_AskedHolder, QVTag::FileRequest,
                             {std::to_string(m_Asked.m_RequesterId), std::to_string(m_Asked.m_Value)});
        m_Asking = true;
        m_AskedDeadline = GetMillisecondClock() + kAnswerWaitMs;
    }
}

void QuorvisClassroomRelay::HandleFileRequestAnswer(const KNIPAddr& sender, const std::vector<std::string>& arguments)
{
    if (m_Asking && sender == m_AskedHolder)
        FileRequestAnswered(true, !arguments.empty() && ProtocolNumber(arguments[0]) != 0);
}

void QuorvisClassroomRelay::FileRequestAnswered(bool answered, bool accepted)
{
    FileRequestOver(answered, accepted);
    // A holder that accepted sends its files first; its send-files request moves the rest on.
    if (!accepted)
        RequestFilesFromHolders();
}

void QuorvisClassroomRelay::FileRequestOver(bool answered, bool accepted)
{
    m_Asking = false;
    if (accepted)
    {
        m_AnsweringHolderId = m_Asked.m_HolderId;
        m_AnsweringRequesterId = m_Asked.m_RequesterId;
        m_AnsweringDeadline = GetMillisecondClock() + kHolderSendWaitMs;
    }
    const std::string outcome = accepted   ? " has accepted request to send a file to client ID "
                                : answered ? " has rejected request to send a file to client ID "
                                           : " has failed to receive request to send a file to client ID ";
    const QVClientInfo* const requester = m_Clients.FindById(m_Asked.m_RequesterId);
    if (!requester)
        return;
    const KNIPAddr address = requester->m_Address;
    m_Server.LogLine("Client ID " + std::to_string(m_Asked.m_HolderId) + outcome +
                         std::to_string(m_Asked.m_RequesterId),
                     address, Quorvis::kLogEvent);
    if (!accepted)
        m_Server.SendMessage(address, QVTag::FileRequestRejected, {std::to_string(m_Asked.m_HolderId)});
}

void QuorvisClassroomRelay::HolderSendOverdue()
{
    const int holderId = m_AnsweringHolderId;
    const int requesterId = m_AnsweringRequesterId;
    m_AnsweringHolderId = m_AnsweringRequesterId = 0;
    // Its send-files request, should it still come, is refused: the requester has
    // been told that nothing comes.
    TellRequesterFailed(holderId, requesterId,
                        "it sent nothing within " + std::to_string(kHolderSendWaitSeconds) + " s of accepting");
    RequestFilesFromHolders();
}

void QuorvisClassroomRelay::EndFileRequests(const std::string& reason)
{
    // Each requester's holders, the one asked or awaited first.
    std::map<int, std::vector<int>> ended;
    if (m_Asking)
        ended[m_Asked.m_RequesterId].push_back(m_Asked.m_HolderId);
    if (m_AnsweringHolderId != 0)
        ended[m_AnsweringRequesterId].push_back(m_AnsweringHolderId);
    m_Asking = false;
    m_AnsweringHolderId = m_AnsweringRequesterId = 0;
    m_PullUpload = nullptr;
    {
        ScopedLock lock(m_FileRequestsMutex);
        while (const std::unique_ptr<GetFileRequest> request = m_FileRequests.TakeFirst())
            ended[request->m_RequesterId].push_back(request->m_HolderId);
    }
    // As many datagrams as the list held entries (kMaxPerRequester a requester at most).
    for (const auto& requester : ended)
    {
        const QVClientInfo* const entry = m_Clients.FindById(requester.first);
        if (!entry)
            continue;
        for (const int holderId : requester.second)
            m_Server.SendMessage(entry->m_Address, QVTag::FileRequestRejected, {std::to_string(holderId)});
        m_Server.LogLine("Client with ID " + std::to_string(requester.first) +
                             " has been told that its file request(s) to client ID(s) " +
                             JoinSomeIds(requester.second) + " ended (" + reason + ")",
                         entry->m_Address, Quorvis::kLogEvent);
    }
}

void QuorvisClassroomRelay::HandleStopRequestedFiles(const KNIPAddr& sender)
{
    // Only the client whose requests they are stops them: a teacher, or one that
    // still has requests of its own pending. Anyone else stops nothing.
    const QVClientInfo* const entry = m_Clients.FindByAddress(sender);
    size_t count = 0;
    {
        ScopedLock lock(m_FileRequestsMutex);
        if (entry)
            count = m_FileRequests.RemoveRequester(entry->m_ClientId);
        if (entry && m_Asking && m_Asked.m_RequesterId == entry->m_ClientId)
            ++count;
    }
    if (count == 0 && !(entry && entry->m_IsTeacher))
        m_Server.LogLineLimited(QuorvisLogLimiter::STRANGER_REQUEST,
                                "Refused to stop requested files: the sender has asked for none", sender,
                                Quorvis::kLogEvent);
    else
        m_Server.LogLineLimited(QuorvisLogLimiter::STOP_REQUEST,
                                "Client has asked server to stop sending it requested files", sender,
                                Quorvis::kLogEvent);
    m_Server.SendMessage(sender, QVTag::StopRequestedFilesReply, {std::to_string(count)});
}

template <typename Pick>
void QuorvisClassroomRelay::EndTransfers(const std::string& reason, Pick pick)
{
    // Each sender is warned once, for every target its files did not reach: the
    // deliveries that failed before and those ended now.
    std::map<int, std::vector<int>> missed;
    for (const std::shared_ptr<RequestOutcome>& outcome : m_Outcomes)
        for (const int target : outcome->failedTargets)
            missed[outcome->streams->senderId].push_back(target);
    for (const std::unique_ptr<QuorvisRelayTransfer>& transfer : m_Transfers)
    {
        if (transfer->IsFinished() || !pick(*transfer))
            continue;
        const bool waiting = transfer->GetState() == QuorvisRelayTransfer::WAITING_TURN;
        if (QuorvisRelayUpload* upload = dynamic_cast<QuorvisRelayUpload*>(transfer.get()))
        {
            // A held request is still awaited: it is answered.
            if (waiting)
            {
                RefuseUpload(*upload, reason);
                continue;
            }
            const QuorvisRelayUpload::Request& request = upload->GetRequest();
            for (const int target : request.targets)
                if (request.answerToRequest)
                    TellRequesterFailed(request.senderId, target);
                else
                    missed[request.senderId].push_back(target);
        }
        else if (QuorvisRelayDelivery* delivery = dynamic_cast<QuorvisRelayDelivery*>(transfer.get()))
        {
            const QuorvisRelayDelivery::Streams& streams = delivery->GetStreams();
            if (streams.answerToRequest)
                TellRequesterFailed(streams.senderId, delivery->GetTargetId());
            else
                missed[streams.senderId].push_back(delivery->GetTargetId());
        }
        else if (QuorvisManagerLink* link = dynamic_cast<QuorvisManagerLink*>(transfer.get()))
        {
            if (waiting)
            {
                RefuseManagerLink(*link, kLinkClosed, reason, true);
                continue;
            }
        }
        transfer->End(reason);
    }
    // The deliveries still waiting for their turn, and those that ended while they
    // waited and were not put away yet (their failure not yet told).
    m_Waiting.ForEach([&](QuorvisRelayDelivery& delivery) {
        if (delivery.IsFinished() && !delivery.HasFailed())
            return;
        const QuorvisRelayDelivery::Streams& streams = delivery.GetStreams();
        if (streams.answerToRequest)
            TellRequesterFailed(streams.senderId, delivery.GetTargetId());
        else
            missed[streams.senderId].push_back(delivery.GetTargetId());
    });
    m_Waiting.Clear();
    for (const auto& sender : missed)
        WarnSender(sender.first, sender.second, reason);
    // The pulls are the classroom's too: their holders will not be asked again.
    EndFileRequests(reason);
    // From the socket in use now: a port change says it from the port the clients know.
    m_Server.SendGatheredNow();
    m_Outcomes.clear();
    m_Kept.clear();
    m_Owed.clear();
    m_Strays.clear();
    if (m_ManagerLink && m_ManagerLink->IsFinished())
        m_ManagerLink = nullptr;
    m_Transfers.erase(std::remove_if(m_Transfers.begin(), m_Transfers.end(),
                                     [this](const std::unique_ptr<QuorvisRelayTransfer>& t) {
                                         if (!t->IsFinished())
                                             return false;
                                         ForgetAnswerAwaited(*t);
                                         return true;
                                     }),
                      m_Transfers.end());
}

void QuorvisClassroomRelay::EndAll(const std::string& reason)
{
    EndTransfers(reason, [](const QuorvisRelayTransfer&) { return true; });
    CloseListener(GetMillisecondClock());
}

void QuorvisClassroomRelay::EndClassroom(const std::string& reason)
{
    EndTransfers(reason, [](const QuorvisRelayTransfer& t) { return !dynamic_cast<const QuorvisManagerLink*>(&t); });
}
