#pragma once

// A program copy as one written from the protocol's description would behave, for
// tests of what the server (or a fake of it) sends: it reads as StrictReader does
// (replies awaited by tag from the socket, everything else put aside and never
// searched, strangers and unknown tags dropped, nothing drained) and handles each
// message the way a copy's session does, one at a time, oldest put-aside first:
// it answers polls, keeps its own view of its id, role and freeze from what the
// server told it, and as a recipient answers a file offer and connects to the
// stream link at once. Its requests wait for their replies as such a copy does.
//
// Results of requests are the protocol's codes (ProtocolErrorCode) as such a copy
// reports them: 0 done, 309 refused or not sent, 321 no reply to a file transfer or
// a refused list.
//
// All operations of one copy run one at a time (a background handler, when
// started, takes turns with the test's requests); the view may be read from any
// thread.

#include "TestSupport/RawTcpLink.h"
#include "TestSupport/StrictReader.h"

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace TestSupport {

// One file on the stream link: its display name and its bytes.
struct StrictStream
{
    std::string name;
    std::string payload;
};

// Files that reached the copy: one announcement, every stream of it received whole.
struct StrictDelivery
{
    int senderId = 0;
    std::string value;
    bool requested = false;
    std::vector<StrictStream> streams;
};

class StrictCopy : public StrictReader
{
public:
    // The protocol's waits for a stream link's frame and for a PING answer.
    static constexpr int kFrameWaitMs = 30000;
    static constexpr int kPingWaitMs = 2000;
    static constexpr int kPingTries = 3;
    // What the copy sends of itself.
    static constexpr char kVersion[] = "7.1";
    static constexpr char kFeature[] = "Marovant";
    // A background handler's longest look at the socket before it lets a request in.
    static constexpr int kBackgroundTurnMs = 20;
    // Notice codes of the copy's session (what its owner would be told).
    static constexpr int kNoNotice = -1;
    static constexpr int kNoticeClosed = 0;
    static constexpr int kNoticeDuplicateId = 2;
    static constexpr int kNoticeReplyRefused = 3;
    static constexpr int kNoticeProtocol = 5;
    static constexpr int kNoticeNotRunning = 6;

    // A copy on ip (a free port) of the server; uid empty travels as "NOID".
    explicit StrictCopy(const UdpEndpoint& server, const std::string& ip = "127.0.0.1",
                        const std::string& uid = std::string());
    ~StrictCopy() override;

    // Session.
    void SetMachineId(const std::string& machineId);
    // The id the next start carries: a copy that comes back with the id it was
    // given (from a socket opened anew), or starts its session anew with 0.
    void SetClientId(int clientId);
    // Sends the start message with the id the copy holds (0 before its first).
    bool SendStart();
    // SendStart, then handles messages until the server answered the start
    // (acceptance, refusal or closing notice): the id, 0 when not accepted.
    int Join(int timeoutMs = kReplyWaitMs);
    bool Exit();

    // Handling, as the copy's owner calls it: the oldest message put aside, else
    // the next one from the socket within timeoutMs, handled. True when a message
    // was taken (also one the copy drops); taken receives it.
    bool HandleNext(int timeoutMs, Datagram* taken = nullptr);
    // Handles messages until done() holds (true) or timeoutMs passed (false).
    bool HandleUntil(const std::function<bool()>& done, int timeoutMs);
    // A barrier: asks for PING (everything the server sent before the answer is put
    // aside meanwhile), then handles everything put aside. False without an answer.
    bool Settle(int timeoutMs = kReplyWaitMs);
    // Handles messages on a thread of its own until StopHandling (or destruction),
    // taking turns with the test's requests.
    void StartHandling();
    void StopHandling();

    // Requests. Request sends the message and waits for the reply tag; the reply's
    // strings (tag first), empty when none came.
    std::vector<std::string> Request(const std::string& tag, const std::vector<std::string>& arguments,
                                     const std::string& replyTag, int timeoutMs = kReplyWaitMs);
    // Up to three PINGs of two seconds: true when one was answered.
    bool Ping();
    // Sends the digest; the answer comes later as a message the copy handles.
    bool RequestTeacherRole(const std::string& digest);
    // RequestTeacherRole, then handles messages until granted or refused: the role.
    bool BecomeTeacher(const std::string& digest, int timeoutMs = kReplyWaitMs);
    // True when the server released the role (the copy's flag is then cleared).
    bool ReleaseTeacherRole();
    // 0 with the records (seven fields each), 321 for a refusal ("-1"), 309 else.
    int ListClients(bool students, bool teachers, std::vector<std::vector<std::string>>& records);
    // True when the server answered that it carried the instruction out.
    bool Freeze(int clientId, const std::string& text = std::string());
    bool Unfreeze(int clientId);
    bool Notify(const std::vector<int>& clientIds);
    bool SendScoreName(const std::string& name);
    // Sends the files to the clients over the stream link once the server agrees.
    int SendFiles(const std::vector<int>& clientIds, const std::vector<StrictStream>& files,
                  const std::string& value = "0", bool requested = false);
    int RequestFiles(const std::vector<int>& clientIds, const std::string& value = "0");
    // 0 with the count the server cancelled, 309 without an answer.
    int StopRequestedFiles(long long& count);

    // Behaviour. A recipient (the default) answers a file offer with 1 and connects
    // at once; otherwise it answers 0. A copy with an offer answers a file request
    // with 1 and sends the file to the requester; without one it answers 0.
    // Polls are answered unless switched off.
    void SetRecipient(bool recipient);
    void SetOffer(const StrictStream& file);
    void ClearOffer();
    void SetAnswerPolls(bool answer);
    // A sender whose program takes this long to read each file before its frame
    // goes out (connected already), as a large file takes.
    void SetReadingTime(int milliseconds);

    // The copy's own view, from what it was told.
    int ClientId() const;
    bool IsTeacher() const;
    bool IsFrozen() const;
    std::string FreezeMessage() const;
    // The last notice of its session (kNoNotice when none).
    int LastNotice() const;
    std::vector<std::string> Warnings() const;
    size_t Notices() const;
    std::vector<StrictDelivery> Deliveries() const;
    // Holders that declined the copy's file requests.
    std::vector<int> Rejections() const;
    // Every message handled (or dropped by the handling), in order.
    std::vector<Datagram> Handled() const;
    size_t CountHandled(const std::string& tag) const;

private:
    using Handler = void (StrictCopy::*)(const std::vector<std::string>& arguments);
    static const std::map<std::string, Handler>& Handlers();

    void OnPoll(const std::vector<std::string>& arguments);
    void OnSessionReply(const std::vector<std::string>& arguments);
    void OnWarning(const std::vector<std::string>& arguments);
    void OnDuplicateId(const std::vector<std::string>& arguments);
    void OnClosingNotice(const std::vector<std::string>& arguments);
    void OnTeacherGranted(const std::vector<std::string>& arguments);
    void OnTeacherRefused(const std::vector<std::string>& arguments);
    void OnFreezeNotice(const std::vector<std::string>& arguments);
    void OnNotice(const std::vector<std::string>& arguments);
    void OnStreamsComing(const std::vector<std::string>& arguments);
    void OnFileRequest(const std::vector<std::string>& arguments);
    void OnFileRequestRejected(const std::vector<std::string>& arguments);
    void SetNotice(int code);
    // The stream link from the copy's own address; null when refused.
    std::unique_ptr<RawTcpStream> ConnectStreamLink() const;

    std::recursive_mutex m_Session;
    mutable std::mutex m_ViewMutex;
    std::string m_Uid;
    std::string m_MachineId;
    int m_ClientId = 0;
    bool m_Teacher = false;
    bool m_Frozen = false;
    std::string m_FreezeMessage;
    int m_LastNotice = kNoNotice;
    std::vector<std::string> m_Warnings;
    size_t m_Notices = 0;
    std::vector<StrictDelivery> m_Deliveries;
    std::vector<int> m_Rejections;
    std::vector<Datagram> m_Handled;
    bool m_Recipient = true;
    bool m_AnswerPolls = true;
    int m_ReadingMs = 0;
    std::unique_ptr<StrictStream> m_Offer;

    std::atomic<bool> m_StopHandling{false};
    std::thread m_Handler;
};

} // namespace TestSupport
