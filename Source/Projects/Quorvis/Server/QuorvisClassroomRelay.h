#pragma once

// The classroom relay: file streams a teacher sends to students through the
// server, the teacher's requests for files students hold, and the stream link
// (TCP on the server's port) those streams and the management's log transfers
// pass over. It runs on the server's thread; its waits keep the server serving
// its datagram socket (Quorvis::WaitServing).

#include "Protocol/GetFileRequestList.h"
#include "Utils/TOwnedPtr.h"
#include "Utils/TryMutex.h"

#include <cstdint>
#include <string>
#include <vector>

class KNIPAddr;
class Quorvis;
class QVClientInfo;
class QVClientList;
class SimpleTCPSocket;

class QuorvisClassroomRelay
{
public:
    // The longest the relay waits for a peer to connect to its stream link.
    static constexpr int kStreamLinkWaitSeconds = 30;

    // Neither the server nor its client list is owned; both outlive the relay.
    QuorvisClassroomRelay(Quorvis& server, QVClientList& clients);
    ~QuorvisClassroomRelay();
    QuorvisClassroomRelay(const QuorvisClassroomRelay&) = delete;
    QuorvisClassroomRelay& operator=(const QuorvisClassroomRelay&) = delete;

    // A client's send-files request: the streams are taken in over the link and
    // offered to each target in turn.
    void HandleSendFiles(const KNIPAddr& sender, const std::vector<std::string>& arguments);
    // A target's word on the streams it was sent: only logged.
    void HandleStreamReceipt(const KNIPAddr& sender, const std::vector<std::string>& arguments);
    // A teacher's request for files that other clients hold: filed, then put to
    // the holders one after another until one accepts.
    void HandleRequestFiles(const KNIPAddr& sender, const std::vector<std::string>& arguments);
    // Drops the sender's own pending file requests; the reply counts them (and
    // its one under way). A sender with none gets 0 and a limited log line.
    void HandleStopRequestedFiles(const KNIPAddr& sender);

    // The stream link. Open makes a new link bound to the server's port (a link
    // held before is closed); KNException when the socket cannot be made or bound.
    void OpenStreamLink();
    // Opens the link and listens (backlog 1); false, logged, when that fails (any
    // link held before stays as it was).
    bool OpenListeningStreamLink();
    // Waits at most timeoutSeconds for the connection from the expected peer's
    // IPv4 address (any port); connections from other addresses are refused. The
    // connection becomes the held link (true). When none came in time, the link
    // is closed and the wait logged (false).
    bool AcceptStreamLinkPeer(const KNIPAddr& expected, int timeoutSeconds = kStreamLinkWaitSeconds);
    void CloseStreamLink();
    // The held link, listening or connected; null when none is held.
    SimpleTCPSocket* GetStreamLink() const { return m_StreamLink.Get(); }

private:
    void SendFileStreams(int senderId, const QVClientInfo& target, const std::vector<std::string>& files, int value,
                         const std::vector<std::string>& names, bool answerToRequest);
    void AddFileRequests(int requesterId, int value, const std::vector<int32_t>& holderIds);
    // Puts the pending requests to their holders until one accepts: true when
    // requests remain after it.
    bool RequestFilesFromHolders();

    Quorvis& m_Server;
    QVClientList& m_Clients;
    TOwnedPtr<SimpleTCPSocket> m_StreamLink;
    TryMutex m_StreamLinkMutex;
    TryMutex m_FileRequestsMutex;
    // A request is being put to its holder (RequestFilesFromHolders runs), and
    // whose request it is.
    bool m_FileRequestsBusy = false;
    int m_BusyRequesterId = 0;
    GetFileRequestList m_FileRequests;
    // The holder whose file request was accepted last and the client it sends to:
    // only its send-files request may carry the answer-to-request flag.
    int m_AnsweringHolderId = 0;
    int m_AnsweringRequesterId = 0;
};
