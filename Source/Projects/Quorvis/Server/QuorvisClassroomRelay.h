#pragma once

// The classroom relay: file streams a sender passes to other clients through the
// server, the teacher's requests for files that students hold, and the stream
// link (TCP on the server's port) those streams and a manager's log pass over.
// It runs on the server's thread and never waits: every transfer is a state
// machine (QuorvisRelayTransfer) that the run loop moves on through Serve, the
// answers it awaits reach it through the server's ordinary intake (by tag and
// sender), and its waits are deadlines. Several transfers run at once; the one
// listening socket hands each connection to the transfer that awaits one from
// the connection's IPv4 address.

#include "Protocol/GetFileRequestList.h"
#include "Protocol/QVMessageTags.h"
#include "Utils/Network/FrameFormat.h"
#include "Utils/Network/KNIPAddr.h"
#include "Utils/OwnedDescriptor.h"
#include "Utils/TOwnedPtr.h"
#include "Utils/TryMutex.h"

#include <cstdint>
#include <memory>
#include <poll.h>
#include <string>
#include <vector>

class Quorvis;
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
    // cannot keep the loop from its datagrams.
    static constexpr size_t kBytesPerTurn = 64 * 1024;
    // Transfers open at once (the uploads, the deliveries to their targets and the
    // managers' links): each holds a connection and, while it sends, a file. A
    // send-files or open-stream-link request beyond it is refused; deliveries
    // beyond it wait for their turn. It is also the listening socket's backlog.
    static constexpr size_t kMaxOpenTransfers = 32;

    // Neither the server nor its client list is owned; both outlive the relay.
    QuorvisClassroomRelay(Quorvis& server, QVClientList& clients);
    ~QuorvisClassroomRelay();
    QuorvisClassroomRelay(const QuorvisClassroomRelay&) = delete;
    QuorvisClassroomRelay& operator=(const QuorvisClassroomRelay&) = delete;

    // A client's send-files request: accepted, the streams are taken in over the
    // link and then offered to each target.
    void HandleSendFiles(const KNIPAddr& sender, const std::vector<std::string>& arguments);
    // A target's answer to an offer, and a holder's answer to a file request: taken
    // by the transfer that awaits it from that sender, dropped otherwise.
    void HandleStreamsReady(const KNIPAddr& sender, const std::vector<std::string>& arguments);
    void HandleFileRequestAnswer(const KNIPAddr& sender, const std::vector<std::string>& arguments);
    // A target's word on the streams it was sent: only logged.
    void HandleStreamReceipt(const KNIPAddr& sender, const std::vector<std::string>& arguments);
    // A teacher's request for files that other clients hold: filed, then put to
    // the holders one after another until one accepts.
    void HandleRequestFiles(const KNIPAddr& sender, const std::vector<std::string>& arguments);
    // Drops the sender's own pending file requests; the reply counts them (and
    // its one under way). A sender with none gets 0 and a limited log line.
    void HandleStopRequestedFiles(const KNIPAddr& sender);

    // A manager's open-stream-link request: the link awaits its connection, and the
    // acknowledgement goes out. Ignored while a manager's link is open, and (logged)
    // when no more transfers may open or the link cannot listen.
    void OpenManagerLink(const KNIPAddr& manager);
    // Whether a manager's link is open (awaiting its connection or connected).
    bool HasManagerLink() const;
    // Sends the bytes over the manager's link as one frame, after which it closes.
    void SendToManager(std::vector<unsigned char> bytes);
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
    // Ends every transfer at once (links closed, each logged with the reason) and
    // the pending file requests.
    void EndAll(const std::string& reason);

    // Transfers open now (started or waiting for their turn).
    size_t GetOpenTransfers() const;
    // Whether the relay listens on the stream link.
    bool IsListening() const;

private:
    // Listening on the stream link: opened for the first transfer that needs it,
    // closed when none does. False (logged) when the socket cannot be made.
    bool Listen();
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
    void StartWaitingDeliveries(uint64_t nowMs);
    void PutAwayFinished();
    void Relay(const QuorvisRelayUpload& upload);
    void DeliveryOver(const QuorvisRelayDelivery& delivery);
    // Tells the client that asked for a relay that it failed.
    void TellFailed(int senderId, int targetId, bool answerToRequest);
    bool MayOpen(const KNIPAddr& requester, const char* request);

    // False, with nothing filed, when the requester's pending requests would pass
    // the list's bound.
    bool AddFileRequests(int requesterId, int value, const std::vector<int32_t>& holderIds);
    // Puts the next pending request to its holder unless one is under way.
    void RequestFilesFromHolders();
    // The file request under way is over: answered (accepted or not) or not. Over
    // logs it and tells the requester; Answered also puts the next one to its
    // holder unless this one was accepted.
    void FileRequestOver(bool answered, bool accepted);
    void FileRequestAnswered(bool answered, bool accepted);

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
    std::vector<std::unique_ptr<QuorvisRelayTransfer>> m_Transfers;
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
    // sender is told when any failed.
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
    // only its send-files request may carry the answer-to-request flag.
    int m_AnsweringHolderId = 0;
    int m_AnsweringRequesterId = 0;
};
