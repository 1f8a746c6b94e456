#pragma once

// The server: its settings, datagram socket, clients, log and the state of the
// classroom relay. Everything it does runs on the run loop's thread, one Step at
// a time. Times handed around inside are server times: whole seconds since the
// object was made.

#include "Projects/Quorvis/Server/QVClientList.h"
#include "Projects/Quorvis/Server/QuorvisClassroomRelay.h"
#include "Projects/Quorvis/Server/QuorvisDatagramBatch.h"
#include "Projects/Quorvis/Server/QuorvisHeldStarts.h"
#include "Projects/Quorvis/Server/QuorvisLogLimiter.h"
#include "Projects/Quorvis/Server/QuorvisLogger.h"
#include "Projects/Quorvis/Server/QuorvisOwner.h"
#include "Projects/Quorvis/Server/QuorvisRequestBudget.h"
#include "Projects/Quorvis/Server/QuorvisRequests.h"
#include "Protocol/QVMessage.h"
#include "Protocol/QVMessageTags.h"
#include "Protocol/QVServerVariables.h"
#include "Protocol/QuorvisCommon.h"
#include "Protocol/QuorvisSettings.h"
#include "Utils/Error.h"
#include "Utils/TOwnedPtr.h"

#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <poll.h>
#include <random>
#include <string>
#include <vector>

class Preferences;
class SimpleUDPSocket;

class Quorvis : public QuorvisCommon
{
public:
    // The constructor's port argument that means "the port of the settings".
    static constexpr int kPortFromSettings = -1;
    // Log levels: ordinary events, and the frequent poll traffic.
    // Lines written at every verbosity.
    static constexpr int kLogAlways = 0;
    static constexpr int kLogEvent = 1;
    static constexpr int kLogPoll = 2;
    // The server's protocol: the lowest client version it accepts and the one it reports.
    static constexpr int kServerProtocol = QVProtocol::kProtocolVersion;
    // Datagrams handled in one go before the loop looks at the clock again.
    static constexpr int kMaxDatagramsPerRead = 256;
    // The socket's receive buffer: room for a burst of thousands of session starts
    // or poll answers arriving between two reads.
    static constexpr int kReceiveBufferBytes = 4 * 1024 * 1024;
    // The largest UDP payload over IPv4.
    static constexpr size_t kMaxReceivedDatagram = 65507;

    Quorvis(QuorvisOwner* owner, int echo, int port);
    virtual ~Quorvis();
    Quorvis(const Quorvis&) = delete;
    Quorvis& operator=(const Quorvis&) = delete;

    // No error, (18, 313) without access lists, (18, 314) when the socket cannot be bound.
    Error Initialise();
    // Polls (when running), then the waiting datagrams (at most
    // kMaxDatagramsPerRead), then the relay's deadlines.
    void Step();
    // One turn of the run loop between steps: waits up to the milliseconds (less
    // when a status reply or a transfer is due sooner) in one poll on the datagram
    // socket and everything the relay waits on, then serves what is ready. A
    // signal ends the wait early.
    void Serve(int milliseconds);
    // Waits up to the milliseconds for a datagram on the socket: true when one waits.
    bool WaitForDatagram(int milliseconds);
    // Handles the datagrams waiting now, at most kMaxDatagramsPerRead, so that a
    // flood cannot hold off the polls and time-outs of the next step.
    void ReadWaitingDatagrams();
    // Port, access lists and the heading of the log's columns.
    std::string GetStatusText() const;
    // Closes every client, the stream link and the datagram socket.
    Error Shutdown();

    // Whole seconds since the object was made.
    int GetServerTime() const;

    // Message intake. ReadDatagram looks once without waiting: the datagram's length,
    // 0 for a datagram that gave no message, kNothingWaiting when none waits.
    static constexpr int kNothingWaiting = -1;
    int ReadDatagram(QVMessage& out);
    bool ReceiveMessage(QVMessage& out);
    // The access gate: client dispatch, then management dispatch, by the sender's
    // address. local: the server's address the datagram came to (0 when not known).
    void HandleMessage(const QVMessage& message, uint32_t local = 0);
    // Bytes sent; 0 without a socket, negative when the socket layer failed or the
    // message does not fit one datagram. Within a step the message is only packed
    // (its bytes counted as sent) and goes out with the step's others in one call.
    // It leaves from the server's address that its peer last sent to (ReplySource).
    int SendMessage(const KNIPAddr& to, const std::string& tag, const std::vector<std::string>& arguments);
    // Sends what the step has gathered so far, from the socket in use now (before
    // it is replaced, the peers' last words go from the port they know).
    void SendGatheredNow() { FlushBatch(); }

    // States and closing clients.
    void SetState(QVServerRunState from, QVServerRunState to);
    void StopServing();

    // Whether lines of the level are written: a caller builds a costly line only then.
    bool IsLogged(int level) const { return m_Settings.GetVerbosity() >= level; }
    // The log: a line about a peer, or a text (several lines) without one. The
    // bytes written (none when the level leaves them out).
    size_t LogLine(const std::string& text, const KNIPAddr& peer, int level);
    size_t LogText(const std::string& text, int level);
    // The lines of an accepted send of files, from its acceptance to its last
    // delivery: written in full while its sender's sends keep to their share of the
    // log (QuorvisLogLimiter::AdmitPush), else only counted. OpenSendLog decides it
    // for a send of the sender's; a null send is logged as LogLine and LogText do.
    QuorvisSendLog OpenSendLog(const KNIPAddr& sender);
    void LogSendLine(const QuorvisSendLog* send, const std::string& text, const KNIPAddr& peer, int level);
    void LogSendText(const QuorvisSendLog* send, const std::string& text, int level);
    // A manager's comment: logged as LogText does, each line's text after the
    // comment label (QVLogForm), and on the console too with the prefix and the label
    // before each of its lines, so that none of them can pass for a line of the
    // server's own.
    void LogPeerText(const std::string& text, int level);
    // Lines that outside senders can repeat at will (QuorvisLogLimiter): true when
    // this one is to be written now; otherwise it is only counted. Never asked for
    // a line that names a uid, a licence or a management request.
    bool AdmitLogLine(QuorvisLogLimiter::Kind kind, const KNIPAddr& sender, int level);
    void LogLineLimited(QuorvisLogLimiter::Kind kind, const std::string& text, const KNIPAddr& peer, int level);
    // Writes the counts of repeated lines once their minute is over (at once with
    // force).
    void WriteLogRepeats(bool force);
    // Writes the held start lines of the clients that have stayed one poll
    // interval (QuorvisHeldStarts).
    void WriteHeldStarts(int now);

    // Client side of the protocol.
    void DispatchClientMessage(int now, const KNIPAddr& sender, const std::string& tag,
                               const std::vector<std::string>& arguments);
    // The program copy's own requests.
    void HandlePollAnswer(int now, const KNIPAddr& sender);
    void HandleSessionStart(int now, const KNIPAddr& sender, const std::vector<std::string>& arguments);
    void HandleExit(const KNIPAddr& sender);
    // Classroom roles and instructions.
    void HandleTeacherRequest(const KNIPAddr& sender, const std::vector<std::string>& arguments);
    void HandleTeacherRelease(const KNIPAddr& sender);
    void HandleStudentListRequest(const KNIPAddr& sender, const std::vector<std::string>& arguments);
    void HandleStudentInstruction(const KNIPAddr& sender, const std::vector<std::string>& arguments);
    void HandleNotifyRequest(const KNIPAddr& sender, const std::vector<std::string>& arguments);
    void HandleScoreName(const KNIPAddr& sender, const std::vector<std::string>& arguments);
    void PollClients(int now, uint64_t milliseconds);

    // Management side of the protocol.
    void DispatchManagementMessage(int now, const KNIPAddr& sender, const std::string& tag,
                                   const std::vector<std::string>& arguments);

    // The classroom relay, which also holds the stream link.
    QuorvisClassroomRelay& GetRelay() { return *m_Relay; }

    // Management requests. A status reply's header and first burst of records go
    // out at once, the rest in later bursts (SendDueStatusRecords).
    // Arguments: the manager's protocol version (not read), then optionally its receive
    // buffer's bytes, which set the reply's pace; one that is no number, or none, gets
    // the largest bursts.
    void SendStatusReply(int now, const KNIPAddr& sender, const std::vector<std::string>& arguments);
    // Sends the next burst of every status reply in flight whose time came.
    void SendDueStatusRecords();
    // The milliseconds a caller may wait before SendDueStatusRecords has work:
    // wantedMs, or less while a status reply is in flight.
    int LimitWait(int wantedMs) const;
    std::vector<int> SelectClients(const std::vector<std::string>& selectors);
    void KickSelectedClients(const KNIPAddr& sender, const std::vector<std::string>& selectors);
    void WarnSelectedClients(const KNIPAddr& sender, const std::string& message,
                             const std::vector<std::string>& selectors);
    // A manager's open-stream-link request: the link carries only the log, so
    // without a log file the request is refused there, where the manager awaits
    // its acknowledgement (code 301, why, and the system's reason).
    void OpenLogLink(const KNIPAddr& sender);
    // What a kick and a warn share: each client the selectors name is acted on once,
    // the manager told of it by a record before, then given the end marker.
    void ActOnSelectedClients(const KNIPAddr& sender, const std::vector<std::string>& selectors,
                              const std::function<void(QVClientInfo&)>& act);
    // The log from firstLine on (numbered on through a rotation) over the stream
    // link; a first line past the end gives an empty frame. A log that cannot be
    // read by now closes the link without a frame (logged).
    void SendLogData(const KNIPAddr& sender, int firstLine);
    void GetVariable(const KNIPAddr& sender, const std::vector<std::string>& arguments);
    void SetVariable(const KNIPAddr& sender, const std::vector<std::string>& arguments);
    static void AppendErrorArgs(const Error& error, std::vector<std::string>& arguments);

    QVServerRunState GetState() const { return m_State; }
    uint16_t GetPort() const { return m_Port; }
    bool IsInitialised() const { return m_Initialised; }
    // Read-only: clients change through the messages the server handles, settings
    // through SetVariable (and the settings store the constructor reads).
    const QVClientList& GetClients() const { return m_Clients; }
    const QuorvisSettings& GetSettings() const { return m_Settings; }
    QuorvisLogger& GetLogger() { return *m_Logger.Get(); }
    SimpleUDPSocket* GetUDPSocket() const { return m_UDPSocket.Get(); }
    void SetEchoToConsole(int echo) { m_EchoToConsole = echo; }

private:
    // The server listens on every address, and a peer takes answers only from the
    // address it sent to: the socket is asked to tell where each datagram came to
    // (and given its receive buffer). False, logged, when it cannot be.
    bool PrepareSocket(SimpleUDPSocket& socket);
    // The local address a message to the peer leaves from: the one the datagram being
    // handled came to when it is the peer's, else the one a client entry or a manager
    // last sent to; 0 (the system picks) when not known.
    uint32_t ReplySource(const KNIPAddr& to) const;
    // Remembers the address a manager's request came to, for the answers that go
    // later (a status reply's bursts, a held link request's answer).
    void RememberManagerSource(const KNIPAddr& manager, uint32_t local);
    // Admits a parsed session start (HandleSessionStart parses it): the admission steps
    // below, in their order. A step that answers the sender ends the admission.
    void AddClient(int now, const KNIPAddr& sender, const SessionStart& start);
    void LogAddRequest(const KNIPAddr& sender, const SessionStart& start);
    // A protocol the server does not take: one closing notice, however many checks fail.
    bool RefuseOtherProtocol(const KNIPAddr& sender, const SessionStart& start);
    // A copy that starts again takes its entry over, found by its machine id (while
    // reconnecting clients are identified) or by the client id it held; only when the
    // sender's uid or IPv4 address is the entry's. True when it did.
    bool RejoinByMachineId(int now, const KNIPAddr& sender, const SessionStart& start);
    bool RejoinById(int now, const KNIPAddr& sender, const SessionStart& start);
    // A second copy with a uid another entry holds.
    void RefuseSecondUidHolder(const KNIPAddr& sender, const SessionStart& start);
    // A copy that starts again from the address and port of its entry takes it over:
    // one sender never holds more than one entry.
    void RestartAtSenderEntry(int now, const KNIPAddr& sender, const SessionStart& start, QVClientInfo& entry);
    void AddNewClient(int now, const KNIPAddr& sender, const SessionStart& start);
    // What a take-over took from an entry, for its copy to be told.
    struct DroppedRoles
    {
        bool teacher = false;
        bool frozen = false;
    };
    // The entry when the sender may take it over, else null (also for null). Taken
    // over, it answers at the sender's address and port, as the start's client number,
    // heard now. It keeps its role and freeze only when the copy comes back with the
    // entry's id from the entry's IPv4 address, from the entry's port or with the
    // entry's uid; otherwise they end, and dropped says which of them it held.
    QVClientInfo* TakeOverEntry(QVClientInfo* entry, int now, const KNIPAddr& sender, const SessionStart& start,
                                DroppedRoles& dropped);
    // The acceptance of a take-over, then a teacher refusal and an unfreezing notice
    // for what it dropped.
    void AcceptTakeOver(const QVClientInfo& entry, const DroppedRoles& dropped);
    // Whether the list takes a new entry from the sender: not when its address
    // holds its share or the list is full (each logged, with its reason).
    bool HasRoomFor(const KNIPAddr& sender);
    // Whether a classroom request may go on: the allowance of its sender's entry
    // (null for a stranger) and the pool it draws on hold something
    // (QuorvisRequestBudget). One that may not is logged (limited) and dropped before
    // any of its work; one that may is charged its cost by the caller.
    bool AdmitClassroomRequest(QuorvisRequestBudget::Allowance* entry, QuorvisRequestBudget::Pool pool,
                               const KNIPAddr& sender, const std::string& tag);
    // Before a client leaves: whether the lines of its leaving are written. Not
    // for a client whose start lines are held and that leaves within one poll
    // interval of its start (it is only counted); a held client that stayed
    // longer has its start lines written first.
    bool IsDepartureLogged(const QVClientInfo& entry, int now);
    // The lines of a held start, written late.
    void WriteHeldStart(const QVClientInfo& entry, int startedAt);
    // Closes the clients with a closing notice each.
    void KickClient(QVClientInfo* record);
    void KickAllClients();
    // The store the settings live in (the machine half of the application's
    // settings), and writing the settings back to it.
    Preferences* GetSettingsStore();
    bool SaveSettings();

    QuorvisOwner* m_Owner;
    TOwnedPtr<QuorvisLogger> m_Logger;
    QVServerRunState m_State;
    QuorvisSettings m_Settings;
    TOwnedPtr<SimpleUDPSocket> m_UDPSocket;
    uint16_t m_Port;
    std::time_t m_StartTime;
    QVClientList m_Clients;
    int m_EchoToConsole;
    bool m_Initialised;

    std::unique_ptr<QuorvisClassroomRelay> m_Relay;

    // While one lives, replies are gathered and the log is not flushed line by
    // line; the last one to end sends and flushes (FlushBatch).
    class BatchScope
    {
    public:
        explicit BatchScope(Quorvis& server) : m_Server(server) { ++m_Server.m_BatchDepth; }
        ~BatchScope()
        {
            if (--m_Server.m_BatchDepth == 0)
                m_Server.FlushBatch();
        }
        BatchScope(const BatchScope&) = delete;
        BatchScope& operator=(const BatchScope&) = delete;

    private:
        Quorvis& m_Server;
    };
    // Sends the gathered replies and flushes the log file and the console.
    void FlushBatch();
    // The log's flush after a line outside a batch.
    void FlushLogOutsideBatch();

    // A status reply on its way: the clients it lists (the list keeps them while
    // it is), the time it describes and the client whose record goes next.
    struct StatusReplyInFlight
    {
        KNIPAddr to;
        int now = 0;
        std::vector<const QVClientInfo*> clients;
        size_t next = 0;
        uint64_t dueMs = 0; // when the next burst may go (GetMillisecondClock)
        // Records a burst: what the manager's receive buffer holds over a stall of its
        // reading thread (QVProtocol::StatusRecordsPerBurst).
        size_t burst = QVProtocol::kStatusRecordsPerBurst;
    };
    // The pause between bursts. At the largest bursts 10,000 records take about 80 ms,
    // and a manager that names a buffer of 4 MB or more can fall 20 ms behind the reply
    // without losing a record; one whose buffer is the system's usual limit gets 16 a
    // burst (100,000 records in about 6 s) and the same 20 ms. Between bursts the
    // server serves its clients, so a long reply takes its steps' time, not their place.
    static constexpr uint64_t kStatusBurstIntervalMilliseconds = 1;
    // Managers served at once; a new one's request replaces the oldest.
    static constexpr size_t kMaxStatusRepliesInFlight = 4;
    void SendStatusBurst(StatusReplyInFlight& reply, uint64_t nowMs);
    // Ends every status reply in flight unfinished: the server stops, or (portChanged)
    // moves to another port, where its managers would not read the rest.
    void DropStatusReplies(bool portChanged = false);
    // Tells the reply's manager that it ends here, and why.
    void EndStatusReplyEarly(const StatusReplyInFlight& reply, const char* reason);

    // The closing notice to a client that is closed, and its log line.
    void SendKickNotice(const QVClientInfo& record);
    // Logs why the manager gets no lines and closes the stream link, which ends
    // its wait: nothing more is sent, since the manager awaits no reply by now.
    void RefuseLogDownload(const KNIPAddr& sender, const std::string& message, const std::string& reason);
    // "a.b.c.d (count), ...": addresses named in the log with their counts.
    static std::string NameAddresses(const std::vector<std::pair<uint32_t, uint64_t>>& counts);
    // A sender as a count line names it: its address and port, or its address from
    // several ports (port 0).
    static std::string SenderName(const KNIPAddr& sender);
    // "(time)  : ", the start of each line of a text without a peer.
    std::string TextPrefix() const;
    // label goes before each line's text; with prefixOnConsole the console gets the
    // lines as the file does.
    size_t WriteText(const std::string& text, int level, const char* label, bool prefixOnConsole);

    TOwnedPtr<Preferences> m_OwnSettingsStore;
    // Spreads the clients' polls over the seconds; seeded once.
    std::minstd_rand m_Random;
    // The full list's busiest addresses were logged (while it stays full).
    bool m_ListFullSaid = false;
    // The time-out the filed silence checks were counted with.
    int m_SilenceTimeout = 0;
    // The clients due in a poll pass (kept to spare an allocation per step).
    std::vector<QVClientInfo*> m_DueClients;
    // What a turn of Serve polls (kept to spare an allocation per turn).
    std::vector<pollfd> m_PollEntries;
    // Batched datagrams (see BatchScope), the message read into again and again, and
    // the bytes of a reply sent at once.
    int m_BatchDepth = 0;
    std::unique_ptr<QuorvisSendBatch> m_SendBatch;
    std::unique_ptr<QuorvisReceiveBatch> m_ReceiveBatch;
    QVMessage m_Received;
    unsigned char m_SendBytes[QVProtocol::kMaxDatagramBytes];
    alignas(cmsghdr) unsigned char m_SendSource[QuorvisSendBatch::kSourceBytes];
    // The datagram being handled: its sender and the local address it came to (0
    // while none is); and the local address ReadDatagram's last datagram came to.
    KNIPAddr m_HandledSender;
    uint32_t m_HandledLocal = 0;
    uint32_t m_ReadLocal = 0;
    // Managers whose answers may go later, by QVClientList::AddressKey, with the local
    // address each last sent to; the oldest is forgotten first.
    static constexpr size_t kRememberedManagers = 64;
    std::vector<std::pair<uint64_t, uint32_t>> m_ManagerSources;
    size_t m_NextManagerSource = 0;
    std::vector<StatusReplyInFlight> m_StatusReplies;
    QuorvisLogLimiter m_LogLimiter;
    // Whether the lines of the session start being handled are written now (its
    // address's budget of starts, QuorvisLogLimiter::SESSION_START).
    bool m_StartLinesWritten = true;
    QuorvisHeldStarts m_HeldStarts;
    QuorvisRequestBudget m_RequestBudget;
    std::vector<std::pair<int, int>> m_DueStarts;
    // The bytes of the datagram being read (the protocol's largest and then some,
    // so that a longer one is read whole and dropped, never cut).
    unsigned char m_ReceiveBuffer[kMaxReceivedDatagram];
};
