#pragma once

// The client end of the datagram protocol, shared by a program copy's session
// and the management client: its socket, sending, reading one message, waiting
// for a reply and the request-with-reply exchange.

#include "Protocol/QVAbortSignal.h"
#include "Protocol/QVMessage.h"
#include "Protocol/QVMessageQueue.h"
#include "Protocol/QVServerAddress.h"
#include "Protocol/QuorvisCommon.h"
#include "Utils/Error.h"
#include "Utils/NonCopyable.h"
#include "Utils/TDeleterHelper.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class QuorvisClientSocket;

class QuorvisClientBase : public QuorvisCommon, public NonCopyable
{
public:
    explicit QuorvisClientBase(const QVServerAddress& server);
    virtual ~QuorvisClientBase();

    // Makes the socket when there is none (nothing is sent: "connected" means
    // the socket exists). False when the server cannot be resolved or the socket
    // cannot be made.
    virtual bool Connect();
    // The same, with why it failed: Error(18, 302) whose detail is "Host "name" not
    // found", that the name server did not answer, or the socket's own words. No
    // error when the socket exists.
    Error TryConnect();
    // Closes and frees the socket; the queue stays. Always true.
    virtual bool Disconnect();
    bool IsConnected() const;

    // Sends tag and arguments as one datagram to the server. Returns the packed
    // length, or 0 when not connected, when the socket layer failed, or when the
    // message would not fit one datagram (it is never cut). On 0, failure (when
    // given) says why: TryConnect's error, or Error(18, 309) whose detail names the
    // request's length and the datagram's limit in bytes, or the socket's own words.
    int SendMessage(const std::string& tag, const std::vector<std::string>& arguments, Error* failure = nullptr);
    // Reads at most one datagram without waiting; only the server's address and
    // port are listened to. Returns the bytes taken when message now holds a
    // message from the server, else 0. A datagram longer than the protocol's
    // limit is refused whole, never read cut short.
    int ReceiveMessage(QVMessage& message);
    // The oldest queued message, else one read from the socket.
    bool GetNextMessage(QVMessage& message);
    // True at once when a message is queued; otherwise waits up to the time-out
    // for a datagram (0 looks without waiting). False once aborted.
    bool HasPendingMessage(int timeoutSeconds);
    // Waits up to the seconds for a message with the reply tag, reading each
    // datagram as it comes; every other message read meanwhile is queued. 0
    // seconds reads nothing. False without the reply, and at once when aborted.
    bool WaitForReply(const std::string& replyTag, unsigned seconds, std::vector<std::string>* replyArguments);
    // How a reply wait ended.
    enum ReplyWait
    {
        REPLY_CAME,      // arguments hold the reply's
        REPLY_REFUSED,   // a reply with the tag came too long to read; refusal says so
        REPLY_TIMED_OUT, // nothing with the tag by the deadline
        REPLY_CANCELLED, // Abort was called
    };
    // WaitForReply until a deadline of the millisecond clock (GetMillisecondClock).
    ReplyWait AwaitReply(const std::string& replyTag, uint64_t deadlineMs, std::vector<std::string>& arguments,
                         std::string& refusal);
    // A new socket on a new local port in place of the one there is (the queue
    // stays), so that replies to earlier requests, late or repeated, go to the old
    // port and are never read. Fails as TryConnect does.
    Error RenewSocket();
    // Sends and waits for the reply. Stale replies of that tag are dropped first.
    // Error(18, 302) when not connected, (18, 309) when not sent, (18, 326)
    // without a reply.
    Error SendRequest(const std::string& tag, const std::vector<std::string>& arguments, const std::string& replyTag,
                      std::vector<std::string>& replyArguments, int seconds);
    // Makes the (unconnected) stream socket of the existing client socket.
    void EnsureStreamSocket();

    // Thread-safe, from any thread, at any time: every request running on this
    // client ends as soon as its wait wakes (at once, well within 100 ms), and
    // every one started later ends before it sends, each with Cancelled(). For
    // good: an aborted client answers nothing again. Used to close a program
    // that must not wait for a server.
    void Abort();
    bool IsAborted() const { return m_Abort.IsRaised(); }
    // Error(18, 309) whose detail is "The request was cancelled".
    static Error Cancelled();
    // Waits until the descriptor is ready for the poll events, the millisecond
    // clock (GetMillisecondClock) reaches deadlineMs, or Abort is called.
    QVAbortSignal::Wait WaitReady(int descriptor, short events, uint64_t deadlineMs) const
    {
        return m_Abort.WaitReady(descriptor, events, deadlineMs);
    }
    // The same wait for the framed stream transfer.
    StreamWaiter& GetStreamWaiter() { return m_Abort.GetStreamWaiter(); }
    // Error(18, 302) for a host no look-up found: "Host "name" not found".
    static Error HostNotFound(const std::string& host);
    // Error(18, 302) for a host the name server gave no answer for (it may exist):
    // "The name server did not answer for "name"".
    static Error NameServerSilent(const std::string& host);
    // Error(18, code) for a request that got no answer, marked so (Error::IsNoAnswer):
    // its detail names the server and the wait ("No answer from 10.0.0.5:7312 within
    // 5 s"); for a request that changes something (changes), the server may have
    // carried it out all the same, and the detail says so.
    Error NoAnswer(int32_t code, int seconds, bool changes = false) const;

    const std::string& GetServerHost() const { return m_ServerHost; }
    int GetServerPort() const { return m_ServerPort; }
    // Null while not connected.
    QuorvisClientSocket* GetClientSocket() const { return m_Socket.GetObject(); }
    QVMessageQueue& GetMessageQueue() { return m_Queue; }

private:
    // Reads every datagram already waiting: those with the tag are dropped,
    // the others queued.
    void DropStaleReplies(const std::string& replyTag);
    bool HasDatagramWaiting();

    std::string m_ServerHost;
    int m_ServerPort;
    TDeleterHelper<QuorvisClientSocket> m_Socket;
    QVMessageQueue m_Queue;
    QVAbortSignal m_Abort;
    // The tag and whole length of the last datagram from the server refused as too
    // long; the tag is empty when none was since the last reply wait began.
    std::string m_RefusedTag;
    size_t m_RefusedLength = 0;
};
