#pragma once

// The manager's end of the datagram protocol: reading and changing a running
// server's variables, starting, stopping, restarting and quitting it, closing
// and warning clients, writing into its log, downloading the log over the
// stream link and reading its status. Requests are strictly sequential: each
// holds the client mutex from before sending until its last reply is read.

#include "Protocol/QVMessageTags.h"
#include "Protocol/QVReceiveBatch.h"
#include "Protocol/QuorvisClientBase.h"
#include "Utils/Error.h"
#include "Utils/KelString.h"
#include "Utils/Network/FrameFormat.h"
#include "Utils/TryMutex.h"

#include <string>
#include <vector>

class QVServerStatus;
class SimpleTCPSocket;
class KNIPAddr;

namespace QVManagement {
// Waits of the management requests.
inline constexpr int kReplySeconds = 5;
inline constexpr int kLogFrameSeconds = 5;
// The log's whole frame: its header within kLogFrameSeconds, then one more second for
// every MiB it announces, so that a server that trickles bytes cannot stretch it.
inline constexpr FrameTimeLimit kLogFrameLimit = {kLogFrameSeconds, 1024 * 1024};
// A failed log download looks this long for the server's word on why.
inline constexpr int kRefusalSeconds = 1;
// After a close or warn acknowledgement, one more look of this length.
inline constexpr int kAfterAcknowledgementSeconds = 1;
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
    // A status reply is read this many datagrams at a time: four of the server's bursts.
    static constexpr int kStatusBatchSlots = 4 * QVProtocol::kStatusRecordsPerBurst;

    explicit QuorvisManagerClient(const QVServerAddress& server);
    ~QuorvisManagerClient() override;

    // Waits for a running request, then closes the socket.
    bool Disconnect() override;

    // Requests. Results are category-18 errors: 309 not sent (or, for the
    // acknowledged requests, no acknowledgement), 302 no socket, 301 no usable
    // reply to a variable request, else the code the server answered with its
    // message and detail. The client's own failures say why in their detail: the
    // host not found or the socket's words (302), the request's length and the
    // datagram's limit, or the socket's words (309), the server and the wait when
    // no answer came.
    Error SendSetVariable(const std::vector<std::string>& arguments);
    // On success value holds the variable's value; otherwise it is untouched.
    Error SendGetVariable(const std::vector<std::string>& arguments, std::string& value);
    Error StartServer();
    Error StopServer();
    Error RestartServer();
    Error QuitServer();
    // Selectors: client ids in decimal, "a.b.c.d" or "a.b.c.d:port"; none names
    // every client.
    Error CloseClients(const std::vector<std::string>& selectors);
    // An empty message sends the standard warning.
    Error WarnClients(const std::string& message, const std::vector<std::string>& selectors);
    // extra, when given, receives the acknowledgement's arguments after its code,
    // message and detail.
    Error SendAcknowledgedRequest(const char* tag, const std::vector<std::string>& arguments, int seconds,
                                  std::vector<std::string>* extra = nullptr);
    // Downloads the server's log from firstLine (counting from 1) on into the
    // file. An empty log succeeds and writes no file; 327 when the file cannot be
    // written; the server's own code, message and detail when it says why it
    // sent nothing (it has no log file). After a failure the server is told to drop the link, which it keeps
    // otherwise (and refuses every later download).
    Error DownloadLog(const std::wstring& filePath, int firstLine);
    // The same download into memory: payload receives the server's bytes as sent
    // (the lines from firstLine on, each ended by a line feed but the last), empty
    // after a failure or when nothing came.
    Error ReceiveLog(int firstLine, std::vector<unsigned char>& payload);
    // Reads the server's status; each wait for the next reply lasts up to the
    // time-out. A reply with fewer client records than its header counts is 301
    // (the detail says how many came) and leaves the status invalid; so is a
    // reply the server ends early with a code of its own (its message says why).
    Error GetStatus(QVServerStatus& status, int timeoutSeconds);

    // Wrappers: one request each, no lock of their own.
    Error SetVariable(const std::string& name, const std::string& value);
    Error SetVariableValues(const std::string& name, const std::vector<std::string>& values);
    Error GetVariable(const std::string& name, std::string& value);
    // The two digests are MD5Hex texts of the passwords as typed; the password
    // itself never travels.
    bool SetTeacherPassword(const std::string& currentDigest, const std::string& newDigest, bool& wrongPassword);
    bool SetIdentifyReconnectingClients(bool on);
    bool SetManagerAccessList(const std::vector<std::wstring>& patterns, bool blocked);
    bool SetClientAccessList(const std::vector<std::wstring>& patterns, bool blocked);
    bool SetPort(int port);
    bool SetTimeout(int seconds);
    bool SetVerbosity(int verbosity);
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
    // -1 when the request fails or the value is not all decimal digits.
    int GetPort();
    int GetTimeout();
    int GetVerbosity();
    Error LogStatus();
    // Reopens the log empty, then writes the status into it.
    Error ClearLog();
    Error LogMark();
    Error LogComment(const std::string& text);

private:
    Error SendCommand(const char* tag);
    // Connects the log's stream link within the stream's connect time; Abort ends the wait.
    Error ConnectStream(SimpleTCPSocket& stream, const KNIPAddr& server);
    Error SendRecordedRequest(const char* tag, const std::vector<std::string>& arguments);
    // Drops every reply of the tags already queued or waiting on the socket, so
    // a late reply to an earlier request is never taken for this one's.
    void DrainStaleReplies(const std::vector<std::string>& tags);
    int GetNumberVariable(const std::string& name);
    // The status reply's reading: the receive buffer it asks for, the one it got,
    // and the batches read until the reply's end (or a wait that runs out).
    using StatusBatch = QVReceiveBatch<kStatusBatchSlots>;
    void EnlargeReceiveBuffer();
    int ReceiveBufferBytes();
    Error ReadStatusReply(QVServerStatus& status, int timeoutSeconds);
    Error ReadListVariable(int variable, std::vector<std::wstring>& patterns);
    Error WriteListVariable(int variable, const std::vector<std::wstring>& patterns);

    TryMutex m_ClientMutex;
};

// "1:01:06", "-0:00:10", "10 days 12 h": the time spans of the client list.
Kel::String FormatTimeSpan(int seconds);
