#pragma once

// The manager's end of the datagram protocol: reading and changing a running
// server's variables, starting, stopping, restarting and quitting it, closing
// and warning clients, writing into its log, downloading the log over the
// stream link and reading its status. Requests are strictly sequential: each
// holds the client mutex from before sending until its last reply is read.
//
// Trusting nothing a server sends: each request has one deadline for its whole
// exchange (named below), however the server trickles its answer; each asks
// from a socket of its own, so that no reply to an earlier request, late or
// repeated, is taken for its own; numbers are read strictly and values checked
// against their variable's type; what breaks a bound is refused with the reason.

#include "Protocol/QVMessageTags.h"
#include "Protocol/QuorvisClientBase.h"
#include "Utils/Error.h"
#include "Utils/KelString.h"
#include "Utils/Network/FrameFormat.h"
#include "Utils/TryMutex.h"

#include <cstdint>
#include <string>
#include <vector>

class QVServerStatus;
class SimpleTCPSocket;
class KNIPAddr;

namespace QVManagement {
// The deadline of a request answered by one datagram (a variable, a log request,
// the open stream link), and of close and warn, whose records come before their
// acknowledgement: a server on the network answers within it.
inline constexpr int kReplySeconds = 5;
// The log's frame: its header within kLogFrameSeconds of the request, then one
// second more for every MiB it announces (the server's own frame bound), so that a
// server that trickles bytes cannot stretch it. With the open stream link's
// acknowledgement (kReplySeconds), the connection (QVProtocol::kStreamConnectSeconds)
// and the look for why (kRefusalSeconds), a download ends within 21 s and 1 s a MiB.
inline constexpr int kLogFrameSeconds = 5;
inline constexpr FrameTimeLimit kLogFrameLimit = {kLogFrameSeconds, 1024 * 1024};
// A failed log download looks this long for the server's word on why.
inline constexpr int kRefusalSeconds = 1;
// The text a warning without one of its own carries.
inline constexpr char kDefaultWarning[] =
    "Warning, this Marovant network is shutting down now. Please save immediately";
// Time-outs below this are sent as it (the server brings them into its range);
// ports below the lowest port are sent as the lowest.
inline constexpr int kMinTimeoutSent = 1;
} // namespace QVManagement

class QuorvisManagerClient : public QuorvisClientBase
{
public:
    // The receive buffer asked for while a status reply comes: a record per client
    // in bursts from the server.
    static constexpr int kStatusReceiveBufferBytes = QVProtocol::kStatusReceiveBufferBytes;
    // A status reply that came short (datagrams lost while this machine was too
    // busy to read them) is asked for again, at most this many requests in all.
    static constexpr int kStatusAttempts = 3;

    explicit QuorvisManagerClient(const QVServerAddress& server);
    ~QuorvisManagerClient() override;

    // Waits for a running request, then closes the socket.
    bool Disconnect() override;

    // Requests. Results are category-18 errors: 309 not sent (or, for the
    // acknowledged requests, no acknowledgement, or cancelled by Abort), 302 no
    // socket or no running server, 301 no usable reply (none to a variable
    // request, or one refused: the detail says why), else the code the server
    // answered with its message and detail. The client's own failures say why in
    // their detail: the host not found or the socket's words (302), the request's
    // length and the datagram's limit, or the socket's words (309), the server
    // and the wait when no answer came.
    Error SendSetVariable(const std::vector<std::string>& arguments);
    // On success value holds the variable's value as the server sent it;
    // otherwise it is untouched.
    Error SendGetVariable(const std::vector<std::string>& arguments, std::string& value);
    Error StartServer();
    Error StopServer();
    Error RestartServer();
    Error QuitServer();
    // Selectors: client ids in decimal, "a.b.c.d" or "a.b.c.d:port"; none names
    // every client. Within kReplySeconds, however many records come before the
    // acknowledgement.
    Error CloseClients(const std::vector<std::string>& selectors);
    // An empty message sends the standard warning.
    Error WarnClients(const std::string& message, const std::vector<std::string>& selectors);
    // The same; reached: the clients the server says it warned (one record each).
    Error WarnClients(const std::string& message, const std::vector<std::string>& selectors, size_t& reached);
    // extra, when given, receives the acknowledgement's arguments after its code,
    // message and detail. A code that is no number within 32 bits is 301.
    Error SendAcknowledgedRequest(const char* tag, const std::vector<std::string>& arguments, int seconds,
                                  std::vector<std::string>* extra = nullptr);
    // Downloads the server's log from firstLine (counting from 1) on into the
    // file, byte for byte as sent (an empty log makes an empty file). The file is
    // written beside the path and takes its place only once whole: 327 with the
    // system's words when it cannot be, the file that was there left as it was.
    // The server's own code, message and detail when it says why it sent nothing
    // (it has no log file). After a failure the server is told to drop the link,
    // which it keeps otherwise (and refuses every later download).
    Error DownloadLog(const std::wstring& filePath, int firstLine);
    // The same download into memory: payload receives the server's bytes as sent
    // (the lines from firstLine on, each ended by a line feed but the last), empty
    // after a failure or when nothing came.
    Error ReceiveLog(int firstLine, std::vector<unsigned char>& payload);
    // Reads the server's status, asking the server to pace its records to the receive
    // buffer this process got (QVProtocol::StatusRecordsPerBurst). The reply must
    // start within the time-out and may pause as long between its datagrams; the
    // whole request ends within kStatusAttempts times the time-out and the header's
    // count at half that pace. A reply with fewer client records than its header
    // counts is asked for again (kStatusAttempts requests in all, each read apart),
    // and a whole reply is taken over any short one. The status then holds the
    // header and the records of the best reply, valid (1) when its header is of this
    // protocol and a running state, also when records are missing: a reply that stays
    // short is 301 saying they were lost on the way, one the server ended early is its
    // code with its message, one with records past its count is 301 with the counted
    // ones listed. A reply that breaks a bound (more records than a server holds, a
    // datagram or a reply too long, a field out of its range) is 301 with the reason
    // and leaves the status invalid; another protocol is 307 (naming a change since
    // the last read), a stopped server 302, nothing at all 302 marked no answer. The
    // status's ranges are those QVServerStatus names.
    Error GetStatus(QVServerStatus& status, int timeoutSeconds);

    // Wrappers: one request each, no lock of their own.
    Error SetVariable(const std::string& name, const std::string& value);
    Error SetVariableValues(const std::string& name, const std::vector<std::string>& values);
    // The value is checked against the variable's type and range
    // (VariableValueProblem): one that is not is 301 with the reason, and value is
    // left untouched.
    Error GetVariable(const std::string& name, std::string& value);
    // The two digests are MD5Hex texts of the passwords as typed; the password
    // itself never travels. The server answers 320 (PROTOCOL_WRONG_PASSWORD) when the
    // current digest is not the one it keeps.
    Error SetTeacherPassword(const std::string& currentDigest, const std::string& newDigest);
    bool SetTeacherPassword(const std::string& currentDigest, const std::string& newDigest, bool& wrongPassword);
    bool SetIdentifyReconnectingClients(bool on);
    bool SetManagerAccessList(const std::vector<std::wstring>& patterns, bool blocked);
    bool SetClientAccessList(const std::vector<std::wstring>& patterns, bool blocked);
    bool SetPort(int port);
    bool SetTimeout(int seconds);
    bool SetVerbosity(int verbosity);
    // False also when the value could not be read: ReadIdentifyReconnectingClients
    // tells the two apart.
    bool GetIdentifyReconnectingClients();
    // Appends the patterns the list does not hold yet; a failed request changes
    // nothing.
    void GetManagerAccessList(bool blocked, std::vector<std::wstring>& patterns);
    void GetClientAccessList(bool blocked, std::vector<std::wstring>& patterns);
    // The reporting forms of the list requests above (manager: the manager lists,
    // else the client lists): a read appends as they do; a list too long for one
    // datagram is not sent (309).
    Error ReadAccessList(bool manager, bool blocked, std::vector<std::wstring>& patterns);
    Error WriteAccessList(bool manager, bool blocked, const std::vector<std::wstring>& patterns);
    // The reporting forms of the four setters above, with the same values sent.
    Error WriteIdentifyReconnectingClients(bool on);
    Error WritePort(int port);
    Error WriteTimeout(int seconds);
    Error WriteVerbosity(int verbosity);
    // -1 when the request fails or the value is not of its variable's type.
    int GetPort();
    int GetTimeout();
    int GetVerbosity();
    // The reporting forms of the four getters: on success the value, checked as
    // GetVariable checks it; otherwise the reason, and the value untouched, so that
    // a caller shows "unknown" rather than a default.
    Error ReadPort(int& port);
    Error ReadTimeout(int& seconds);
    Error ReadVerbosity(int& verbosity);
    Error ReadIdentifyReconnectingClients(bool& on);
    Error LogStatus();
    // Reopens the log empty, then writes the status into it.
    Error ClearLog();
    Error LogMark();
    Error LogComment(const std::string& text);

private:
    // Every request begins alike: nothing once aborted, then a socket of its own
    // and none of the reply tags' messages put aside by earlier requests.
    Error BeginRequest(const std::vector<std::string>& replyTags);
    // Whether a request changes something on the server: if it got no answer, the
    // server may have carried it out all the same.
    enum Effect
    {
        READS,
        CHANGES,
    };
    // The wait for the reply by the deadline: no error when it came; refused
    // (301), cancelled, or no answer within the seconds (noAnswerCode, marked
    // Error::IsNoAnswer) otherwise.
    Error AwaitAnswer(const std::string& replyTag, uint64_t deadlineMs, int seconds, int32_t noAnswerCode,
                      Effect effect, std::vector<std::string>& reply);
    // Begins, sends and awaits the reply within the seconds.
    Error Exchange(const char* tag, const std::vector<std::string>& arguments, const std::string& replyTag, int seconds,
                   int32_t noAnswerCode, Effect effect, std::vector<std::string>& reply);
    Error SendCommand(const char* tag);
    // acted, when given: the records that came before the acknowledgement.
    Error SendRecordedRequest(const char* tag, const std::vector<std::string>& arguments, size_t* acted = nullptr);
    // Connects the log's stream link within the stream's connect time; Abort ends the wait.
    Error ConnectStream(SimpleTCPSocket& stream, const KNIPAddr& server);
    Error ReadNumberVariable(int variable, int& number);
    // The status reply's reading: the receive buffer it asks for, the one it got,
    // and the attempts.
    void EnlargeReceiveBuffer();
    int ReceiveBufferBytes();
    Error ReadStatus(QVServerStatus& status, int timeoutSeconds);
    Error ReadListVariable(int variable, std::vector<std::wstring>& patterns);
    Error WriteListVariable(int variable, const std::vector<std::wstring>& patterns);

    TryMutex m_ClientMutex;
    // The protocol of the last status header read (0 before one), so that a server
    // that changes its protocol between two reads is named as such.
    int32_t m_LastProtocol = 0;
};

// "1:01:06", "-0:00:10", "10 days 12 h": the time spans of the client list.
Kel::String FormatTimeSpan(int seconds);
