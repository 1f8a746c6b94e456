#pragma once

// The classroom relay: file streams a sender passes to other clients through the
// server, the teacher's requests for files that students hold, and the stream
// link (TCP on the server's port) those streams and a manager's log pass over.
// It runs on the server's thread and never waits: every transfer is a state
// machine (QuorvisRelayTransfer) that the run loop moves on through Serve, the
// answers it awaits reach it through the server's ordinary intake (by tag and
// sender), and its waits are deadlines. Several transfers run at once; the one
// listening socket hands each connection to the transfer that awaits one from
// the connection's IPv4 address. At most one transfer awaits a connection from an
// address at a time (nothing on the wire tells two apart): a later one waits its
// turn, a delivery with its offer, a request with its answer (held no longer than
// its sender waits for it, then refused).
//
// Only an awaited reply goes to a peer: a sender whose files did not reach every
// target is told by a Warning, a requester by FileRequestRejected, both of which
// a copy takes whenever they come.
//
// A copy answers every offer it reads, in turn, however late: the relay keeps the
// offers each target owes answers to and takes an answer for the oldest of them
// (made where the copy is now). No new offer goes to a target while it owes
// answers to another delivery's offers (an answer to an old offer would be taken
// for it), and an answer to an offer whose delivery is over is taken and its
// connection refused.
//
// A transfer follows its client: a delivery whose target's copy started its session
// again goes to where the copy is now, and a transfer whose client left while its
// connection is awaited ends at once, as a failure.
//
// What one sender may take is its own share, never the others': its transfers
// open, its sends under way and its deliveries waiting for their turn are bounded
// per sender (a client entry), and the senders' waiting deliveries take turns
// (QuorvisRelayQueue), so that another teacher's send is taken and passes however
// many clients and sends the first one has.

#include "Projects/Quorvis/Server/QuorvisLogLimiter.h"
#include "Projects/Quorvis/Server/QuorvisRelayOccupancy.h"
#include "Projects/Quorvis/Server/QuorvisRelayQueue.h"
#include "Protocol/GetFileRequestList.h"
#include "Protocol/QVMessageTags.h"
#include "Utils/Network/FrameFormat.h"
#include "Utils/Network/KNIPAddr.h"
#include "Utils/OwnedDescriptor.h"
#include "Utils/TOwnedPtr.h"
#include "Utils/TryMutex.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <poll.h>
#include <string>
#include <unordered_map>
#include <vector>

class Quorvis;
class QuorvisLogDownload;
class QuorvisManagerLink;
class QuorvisRelayDelivery;
class QuorvisRelayFolder;
class QuorvisRelayTransfer;
class QuorvisRelayUpload;
class QVClientList;
class SimpleTCPSocket;

class QuorvisClassroomRelay
{
public:
    // The longest the relay waits for an answer, and for a peer to connect.
    static constexpr int kAnswerWaitSeconds = 5;
    static constexpr int kStreamLinkWaitSeconds = 30;
    static constexpr uint64_t kAnswerWaitMs = kAnswerWaitSeconds * 1000ull;
    static constexpr uint64_t kStreamLinkWaitMs = kStreamLinkWaitSeconds * 1000ull;
    // One file stream or log on the stream link must pass whole within 30 seconds,
    // plus a second for every MiB of it: a peer that trickles or stops reading
    // cannot hold a transfer for longer.
    static constexpr FrameTimeLimit kFrameLimit = {QVProtocol::kStreamFrameSeconds, 1024 * 1024};
    // Bytes of the files of relays that are over freed in one turn: freeing a large
    // file at once would hold the loop up for milliseconds (about one per 4 MB).
    static constexpr uint64_t kFreedBytesPerTurn = 4 * 1024 * 1024;
    // Bytes one transfer moves in one turn of the run loop, so that a fast link
    // cannot keep the loop from its datagrams (all transfers' turns together take
    // a few milliseconds). A file's are read and written in one call each: a
    // block of a file being sent (FileFrameSource) holds them.
    static constexpr size_t kBytesPerTurn = 128 * 1024;
    // Transfers open at once (the uploads and the deliveries to their targets;
    // a manager's log link is not one of them): each holds a connection and, while
    // it sends, a file. Beyond it a delivery waits for its turn and a send-files
    // request is held (then refused). It is also the listening socket's backlog.
    static constexpr size_t kMaxOpenTransfers = 32;
    // One sender's share of them (its uploads and the deliveries of its files),
    // so that the others are left three quarters; and the sends of one sender
    // whose relay is not over (each keeps its files until its last delivery).
    static constexpr size_t kSenderShare = 8;
    // How long a request's answer is held while its turn has not come: a copy and
    // a manager wait 5 s for it, which their ticks of 1/60 s make about 4.2 s, so
    // the answer (a refusal at the latest) reaches them while they still wait.
    static constexpr uint64_t kAnswerHoldMs = 3000;
    // Managers' open-stream-link requests waiting for their turn at once: each
    // waits at most kAnswerHoldMs, and a manager's link goes one at a time.
    static constexpr size_t kMaxWaitingLinkRequests = 32;
    // Connections from one address kept aside for a target whose answer to its
    // offer has not been read: its own connection and one more, so that one
    // client cannot use up the room kept for all.
    static constexpr size_t kKeptPerAddress = 2;
    // One sender's deliveries waiting for their turn (and those its uploads under
    // way will make): two sends to as many targets as one datagram can name (some
    // 1,000 ids). Each waits for the sender's deliveries before it (up to 10 s each
    // for a target that does not answer); a send that would pass it is refused.
    static constexpr size_t kSenderWaitingShare = 2048;
    // The same over all senders, which bounds the memory they take: the shares of
    // eight senders at once, so that no one sender comes near it.
    static constexpr size_t kMaxWaitingDeliveries = 8 * kSenderWaitingShare;
    // The waiting deliveries are looked at again whenever a transfer starts, takes
    // its connection or ends, or an answer owed comes or is given up; and at least
    // this often, for the targets that left or moved meanwhile.
    static constexpr uint64_t kWaitingLookMs = 1000;
    // How long a holder that accepted a file request has to send its files (its
    // send-files request), as long as a peer has to connect: then its requester
    // hears that they do not come, and the next request is put to its holder.
    static constexpr int kHolderSendWaitSeconds = kStreamLinkWaitSeconds;
    static constexpr uint64_t kHolderSendWaitMs = kHolderSendWaitSeconds * 1000ull;
    // How long after its last offer a target's answers to earlier offers are
    // awaited, as long as a link is: meanwhile it is offered nothing new and its
    // address awaits no other connection. Then they are forgotten (a copy busy that
    // long is taken to answer them no more), and the deliveries that waited for
    // them fail: offered now, they might be answered by one of those answers.
    static constexpr int kOwedAnswerWaitSeconds = kStreamLinkWaitSeconds;
    static constexpr uint64_t kOwedAnswerWaitMs = kOwedAnswerWaitSeconds * 1000ull;

    // Neither the server nor its client list is owned; both outlive the relay.
    QuorvisClassroomRelay(Quorvis& server, QVClientList& clients);
    ~QuorvisClassroomRelay();
    QuorvisClassroomRelay(const QuorvisClassroomRelay&) = delete;
    QuorvisClassroomRelay& operator=(const QuorvisClassroomRelay&) = delete;

    // A client's send-files request: accepted, the streams are taken in over the
    // link and then offered to each target.
    void HandleSendFiles(const KNIPAddr& sender, const std::vector<std::string>& arguments);
    // A target's answer to an offer: the answer to the oldest offer it owes one to,
    // taken by that offer's delivery while it awaits it; one to an offer whose
    // delivery is over is taken and its connection refused; dropped when the sender
    // owes no answer.
    void HandleStreamsReady(const KNIPAddr& sender, const std::vector<std::string>& arguments);
    // A holder's answer to a file request: taken while it is awaited from the sender.
    void HandleFileRequestAnswer(const KNIPAddr& sender, const std::vector<std::string>& arguments);
    // A target's word on the streams it was sent: only logged.
    void HandleStreamReceipt(const KNIPAddr& sender, const std::vector<std::string>& arguments);
    // A teacher's request for files that other clients hold: filed, then put to
    // the holders one after another: the next once the one before has declined, or
    // its upload of the file it accepted to send is over.
    void HandleRequestFiles(const KNIPAddr& sender, const std::vector<std::string>& arguments);
    // Drops the sender's own pending file requests; the reply counts them (and
    // its one under way). A sender with none gets 0 and a limited log line.
    void HandleStopRequestedFiles(const KNIPAddr& sender);

    // A manager's open-stream-link request: once its turn comes, the link awaits
    // its connection and the acknowledgement goes out; or, with a refusal, the
    // acknowledgement carries code 301, the refusal's message and reason. One
    // manager's link is open at a time; another manager's request waits for it. A
    // request that cannot be answered in time is refused: with an acknowledgement
    // that says why, unless a transfer awaits a connection from the manager's
    // address (a manager may connect whatever it is told), then only in the log.
    // Ignored while the same manager's link or request is open.
    void OpenManagerLink(const KNIPAddr& manager, const std::string& refusal = std::string(),
                         const std::string& reason = std::string());
    // Whether a manager's link is open (awaiting its connection or connected); the
    // second form: the link the manager asked for from that address and port.
    bool HasManagerLink() const;
    bool HasManagerLink(const KNIPAddr& manager) const;
    // Sends the log over the manager's link as one frame, after which it closes;
    // the run loop's turns find the line asked for and send it.
    void SendToManager(std::unique_ptr<QuorvisLogDownload> log);
    // The manager's close request: its link closes (the classroom's go on).
    void CloseManagerLink();

    // The run loop's part. AddPollEntries appends what the relay waits on (the
    // listening socket, the transfers' connections); ServeReady acts on what the
    // poll found on them (the entries from first on, as appended, with nothing
    // else called between the two); Advance handles the deadlines that passed,
    // starts deliveries whose turn came and puts away finished transfers.
    void AddPollEntries(std::vector<pollfd>& entries);
    void ServeReady(const pollfd* entries, size_t count);
    void Advance();
    // wantedMs, or less when a deadline comes sooner.
    int LimitWait(int wantedMs) const;
    // Ends every transfer at once (links closed, each logged with the reason), and
    // the pending file requests with them. A request still held is refused; a
    // sender whose files did not reach every target is told, and so is a requester
    // of every holder that will not send now (a Warning, a FileRequestRejected:
    // they go out at once, from the socket in use now, before the clients' closing
    // notices).
    void EndAll(const std::string& reason);
    // The same for the classroom's transfers and file requests only (a stop:
    // managers' links go on).
    void EndClassroom(const std::string& reason);

    // A delivery has sent its target an offer: the target owes an answer to it.
    void OfferMade(QuorvisRelayDelivery& delivery, uint64_t nowMs);

    // Transfers open now (started, a manager's link not counted).
    size_t GetOpenTransfers() const;
    // Whether the relay listens on the stream link.
    bool IsListening() const;

private:
    // Listening on the stream link: opened for the first transfer that needs it,
    // closed when none does. False (logged) when the socket cannot be made, with
    // the system's words in reason.
    bool Listen(std::string& reason);
    bool Listen();
    // Closes the listening socket; the connections still queued on it are taken
    // first and refused with a log line each (the system would refuse them unseen).
    void CloseListener(uint64_t nowMs);
    void AcceptConnections(uint64_t nowMs);
    // Hands the connection to the transfer that awaits it, keeps it aside for one
    // whose answer is still to come, or refuses it.
    void RouteConnection(OwnedDescriptor connection, const KNIPAddr& from, uint64_t nowMs);
    // The transfer that awaits a connection from the address; null when none does.
    QuorvisRelayTransfer* TransferAwaiting(uint32_t address) const;
    // Hands the connections kept aside to the transfers that await them now, and
    // refuses those that no transfer may take any more.
    void PlaceKeptConnections(uint64_t nowMs);
    void Refuse(const KNIPAddr& from);
    // Starts the transfers whose turn came (held requests first, then deliveries,
    // each in the order they came), and refuses the held requests whose time is up.
    void StartWaiting(uint64_t nowMs);
    void StartUpload(QuorvisRelayUpload& upload, uint64_t nowMs);
    void RefuseUpload(QuorvisRelayUpload& upload, const std::string& reason);
    void StartManagerLink(QuorvisManagerLink& link, uint64_t nowMs);
    // A held manager's request refused: answered when answerable, logged either way.
    void RefuseManagerLink(QuorvisManagerLink& link, const std::string& message, const std::string& reason,
                           bool answerable);
    void StartDelivery(QuorvisRelayDelivery& delivery, uint64_t nowMs);
    // Starts the waiting deliveries whose turn came, the senders in their turn and
    // each sender's in the order they came, as far as each sender's share goes.
    void StartDeliveries(uint64_t nowMs);
    // Deliveries that went back to wait for their turn (their target's copy moved
    // to another address) wait again before their sender's others.
    void QueueReturnedDeliveries();
    // Puts away the waiting deliveries that ended while they waited (their target
    // left, or never answered earlier offers).
    void PutAwayEndedWaiting();
    // The sends of the sender whose relay is not over.
    size_t SendsUnderWay(int senderId) const;
    void PutAwayFinished();
    void Relay(const QuorvisRelayUpload& upload);
    void DeliveryOver(const QuorvisRelayDelivery& delivery);
    // Ends the transfers that the filter picks, as EndAll says.
    template <typename Pick>
    void EndTransfers(const std::string& reason, Pick pick);
    // Tells the requester of a pulled file that it did not arrive; why, when
    // given, goes into the log line.
    void TellRequesterFailed(int holderId, int requesterId, const std::string& why = std::string());
    // Warns the sender (while it is a client) that its files did not reach the
    // targets, with the reason when there is one; the line is the send's, if given.
    void WarnSender(int senderId, const std::vector<int>& targets, const std::string& reason,
                    const QuorvisSendLog* send = nullptr);

    // False, with nothing filed, when the requester's pending requests would pass
    // the list's bound.
    bool AddFileRequests(int requesterId, int value, const std::vector<int32_t>& holderIds);
    // Puts the next pending request to its holder unless one is under way: its
    // holder's answer or, once accepted, its holder's send-files request awaited.
    void RequestFilesFromHolders();
    // The file request under way is over: answered (accepted or not) or not. Over
    // logs it and tells the requester; Answered also puts the next one to its
    // holder unless this one was accepted.
    void FileRequestOver(bool answered, bool accepted);
    void FileRequestAnswered(bool answered, bool accepted);
    // The holder that accepted has not sent within kHolderSendWaitMs.
    void HolderSendOverdue();
    // Ends every pending file request (and the one under way): each requester is
    // told of each holder, and one line per requester says why.
    void EndFileRequests(const std::string& reason);
    // Deliveries waiting for their turn, and those the uploads under way will make:
    // all senders', or one sender's.
    size_t DeliveriesToCome() const;
    size_t DeliveriesToCome(int senderId) const;
    // Forgets the delivery whose answer is awaited when it is that transfer.
    void ForgetAnswerAwaited(const QuorvisRelayTransfer& transfer);

    // Transfers that await a connection follow their clients: one whose client left
    // fails at once, a delivery whose target's copy started again elsewhere goes there.
    void FollowClients();
    // A waiting delivery's target where it is now: false (the delivery failed) when
    // it left.
    bool FollowTarget(QuorvisRelayDelivery& delivery);
    // Whether the delivery must wait for answers its target owes to other
    // deliveries' offers (it fails when those made where the target is now are not
    // given in time).
    bool WaitsForAnswersOwed(QuorvisRelayDelivery& delivery);
    // Forgets the answers owed by targets that left, and those not given within
    // kOwedAnswerWaitMs of the last offer (the deliveries that waited for them
    // fail); and the refused connections that never came.
    void ForgetOwedAnswers(uint64_t nowMs);
    // Whether a target at the IPv4 address owes answers (its connection may come).
    bool OwesAnswers(uint32_t address) const;
    // Gathers where answers owed hold an address (GatherOwedHolds), then why a
    // transfer must not await a connection from its peer's address yet: a client
    // there owes answers to offers made where it is now (a delivery's own target is
    // left to WaitsForAnswersOwed), or a connection refused for such an answer is
    // still to come; null when it may.
    void GatherOwedHolds();
    const char* WhyHeldForAnswers(const QuorvisRelayTransfer& transfer) const;
    // A connection that an answer to an offer whose delivery is over brings: refused
    // (true) when one is expected from the address.
    bool RefuseStray(const KNIPAddr& from);

    // A folder for a relay's streams; once no transfer uses it, it goes to m_Freeing.
    std::shared_ptr<QuorvisRelayFolder> MakeFolder();
    // Frees a turn's share of the folders of relays that are over.
    void FreeFolders();

    Quorvis& m_Server;
    QVClientList& m_Clients;
    TOwnedPtr<SimpleTCPSocket> m_Listener;
    // The folders of relays that are over, freed a step at a time (before the
    // transfers: the last transfer of a relay hands its folder here as it goes).
    std::vector<std::unique_ptr<QuorvisRelayFolder>> m_Freeing;
    // The transfers started, and the requests held until their turn.
    std::vector<std::unique_ptr<QuorvisRelayTransfer>> m_Transfers;
    // The deliveries waiting for their turn.
    QuorvisRelayQueue m_Waiting;
    // What the waiting deliveries were last looked at with, and when they are
    // looked at again whatever happens.
    struct WaitingLook
    {
        std::vector<uint32_t> awaited;
        size_t transfers = 0;
        size_t waiting = 0;
        uint64_t holds = 0;
    };
    WaitingLook m_LastLook;
    uint64_t m_NextLook = 0;
    // What the started transfers take, gathered again each time turns are given.
    QuorvisRelayOccupancy m_Occupancy{kMaxOpenTransfers, kSenderShare};
    // The transfers behind the entries of the last AddPollEntries.
    std::vector<QuorvisRelayTransfer*> m_Polled;
    bool m_ListenerPolled = false;
    // The manager's link, one of the transfers; null when none is open.
    QuorvisManagerLink* m_ManagerLink = nullptr;
    // Connections from a target that came before its answer to the offer was
    // read, in the order they came; each kept no longer than an answer is awaited.
    struct KeptConnection
    {
        OwnedDescriptor connection;
        KNIPAddr from;
        uint64_t deadline;
    };
    std::vector<KeptConnection> m_Kept;
    // Deliveries still to end, by request: when the last of a request ends, its
    // sender is warned when any failed.
    struct RequestOutcome;
    std::vector<std::shared_ptr<RequestOutcome>> m_Outcomes;

    TryMutex m_FileRequestsMutex;
    GetFileRequestList m_FileRequests;
    // The file request whose holder's answer is awaited (none while m_Asking is false).
    bool m_Asking = false;
    GetFileRequest m_Asked;
    KNIPAddr m_AskedHolder;
    uint64_t m_AskedDeadline = 0;
    // The holder whose file request was accepted last and the client it sends to:
    // only its send-files request may carry the answer-to-request flag, and it is
    // awaited until m_AnsweringDeadline (none while m_AnsweringHolderId is 0).
    int m_AnsweringHolderId = 0;
    int m_AnsweringRequesterId = 0;
    uint64_t m_AnsweringDeadline = 0;
    // The holder's upload that answers the file request accepted last: the next
    // holder is asked once it is over (null when none is under way).
    const QuorvisRelayUpload* m_PullUpload = nullptr;
    // The deliveries whose offers await an answer, by their target's client id (a
    // target takes one delivery at a time). An entry may outlive its delivery's
    // wait; it goes with the delivery.
    std::unordered_map<int, QuorvisRelayDelivery*> m_AnswerAwaited;
    // The offers each target has not answered yet, by its client id, oldest first:
    // the serial of the delivery that made each, and the address and port it went
    // to (QVClientList::AddressKey). A few at most, since no delivery is offered to a
    // target that owes answers to another's offers.
    struct OwedOffer
    {
        uint64_t serial;
        uint64_t sentTo;
    };
    struct OwedAnswers
    {
        std::deque<OwedOffer> offers;
        // When they are forgotten: kOwedAnswerWaitMs after the last offer.
        uint64_t expires = 0;
    };
    std::unordered_map<int, OwedAnswers> m_Owed;
    // Connections that answers to offers of deliveries that are over said would
    // come: refused as they come, each expected until its deadline.
    struct StrayLink
    {
        uint32_t address;
        uint64_t deadline;
    };
    std::vector<StrayLink> m_Strays;
    // Counts every answer owed that was given or given up, and every stray link
    // that came or was forgotten: an address they held may be free.
    uint64_t m_HoldsChanged = 0;
    // Where answers owed hold an address, gathered for each look at the waiting
    // transfers: the client that owes them there, or kSeveralOwe.
    static constexpr int kSeveralOwe = -1;
    std::unordered_map<uint32_t, int> m_OwedHolds;
};
