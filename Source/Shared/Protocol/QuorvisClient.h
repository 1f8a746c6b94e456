#pragma once

// The session of one program copy with the server: it announces the copy,
// learns its client id, answers polls, passes the server's notices to its
// callbacks and says goodbye. It also carries the classroom requests, server
// discovery and the file streams.

#include "Gui/GuiServices/DiskFile.h"
#include "Protocol/QVClassroomClient.h"
#include "Protocol/QVFileStream.h"
#include "Protocol/QuorvisClientBase.h"
#include "Protocol/QuorvisClientCallback.h"
#include "Utils/Error.h"
#include "Utils/KelString.h"
#include "Utils/TryMutex.h"

#include <cstdint>
#include <string>
#include <vector>

class QuorvisClient : public QuorvisClientBase
{
public:
    // feature: the program feature the copy reports; version: its program version
    // (for example "7.1"); uniqueId: empty travels as "NOID"; protocolVersion
    // decides which fields the start message carries (5000 in this system).
    QuorvisClient(QuorvisClientCallback* callback, const QVServerAddress& server, const std::string& feature,
                  const std::string& version, const std::string& uniqueId, int protocolVersion);
    // As above with the default feature.
    QuorvisClient(QuorvisClientCallback* callback, const QVServerAddress& server, const std::string& version,
                  const std::string& uniqueId, int protocolVersion);
    ~QuorvisClient() override;

    // Callbacks: not owned; each registered once, in registration order.
    void AddCallback(QuorvisClientCallback* callback);
    void AddCallbacks(const std::vector<QuorvisClientCallback*>& callbacks);
    void RemoveCallback(QuorvisClientCallback* callback);
    std::vector<QuorvisClientCallback*> GetCallbacks() const;

    int32_t GetClientId() const { return m_ClientId; }
    const std::string& GetVersion() const { return m_Version; }
    const std::string& GetFeature() const { return m_Feature; }
    const std::string& GetUniqueId() const { return m_UniqueId; }
    int GetProtocolVersion() const { return m_ProtocolVersion; }
    // The millisecond clock modulo 100000 when the object was made.
    uint32_t GetClientNumber() const { return m_ClientNumber; }
    const std::string& GetMachineId() const { return m_MachineId; }
    void SetMachineId(const std::string& machineId) { m_MachineId = machineId; }
    const std::string& GetComputerName() const { return m_ComputerName; }
    void SetComputerName(const std::string& computerName) { m_ComputerName = computerName; }

    bool IsTeacher() const { return m_TeacherFlag == 1; }
    bool IsFrozen() const { return m_Frozen; }
    Kel::String GetFreezeMessage() const { return m_FreezeMessage; }

    // The start message's arguments, in the order they are sent.
    std::vector<std::string> BuildSessionStart() const;
    // Sends SessionStart; does not wait. Error(18, 302) unless it was sent.
    Error SendAlive();
    // Waits up to the time-out for one server message and handles it; true when
    // a message was handled.
    bool ProcessNextMessage(int timeoutSeconds);
    // Reads a SessionReply's arguments.
    Error ReadSessionReply(const std::vector<std::string>& arguments, bool& accepted);
    // Looks for one message without waiting and reports an answer to
    // SessionStart as an error value instead of callbacks.
    Error CheckSessionReply(bool& accepted, int32_t& clientId, Error& serverError);
    // Sends PollAnswer and raises OnPolled.
    void AnswerPoll(const std::vector<std::string>& pollArguments);
    // Sends Exit; no answer is awaited. Error(18, 302) unless it was sent.
    Error SendExit();
    // Up to three PING requests of 2 seconds each: Error(18, 302) when not
    // connected, (18, 326) without an answer.
    Error Ping();

    // Classroom requests.
    // Sends the digest (never the password itself); the answer arrives later.
    Error RequestTeacherPrivilege(const std::string& passwordDigest);
    Error ReleaseTeacherPrivilege();
    Error GetClientList(bool students, bool teachers, std::vector<QVClassroomClient>& out);
    Error FreezeClient(int32_t clientId, const Kel::String& message);
    Error UnfreezeClient(int32_t clientId);
    Error FreezeClients(const std::vector<int32_t>& clientIds, const Kel::String& message);
    Error UnfreezeClients(const std::vector<int32_t>& clientIds);
    Error FreezeAllStudents(const Kel::String& message);
    Error UnfreezeAllStudents();
    Error NotifyClients(const std::vector<int32_t>& clientIds);
    Error SendScoreName(const Kel::String& name);

    // Broadcasts one PING2 to the address and port and collects, for the given
    // seconds, the answers of servers whose protocol range holds 5000, each as
    // "a.b.c.d(port)". Raises KNException when the target cannot be resolved or
    // the socket cannot be made.
    static std::vector<std::string> DiscoverServers(const Kel::String& address, int port, unsigned seconds);
    static std::vector<std::string> DiscoverServers(const std::string& address, int port, unsigned seconds);

    // File streams, sent through the server over the stream link. Results:
    // Error(18, 321) when the server did not answer the transfer in time, (18,
    // 309) when it refused or the link failed.
    Error SendFileStreams(const std::vector<int32_t>& clientIds, const QVFileStreamList& streams, int32_t value,
                          bool requested);
    // Files that do not exist are left out; each is shown under its own name.
    Error SendFilesToClients(const std::vector<int32_t>& clientIds, const DiskFileList& files, int32_t value);
    Error SendFileToClients(const std::vector<int32_t>& clientIds, const DiskFile& file, int32_t value,
                            const Kel::String& displayName);
    // The answer to a file request: one stream to the requester.
    Error SendRequestedFile(int32_t requesterId, const DiskFile& file, int32_t value, const Kel::String& displayName);
    // Asks the holders for a file; they answer through the server later.
    Error RequestFilesFromClients(const std::vector<int32_t>& clientIds, int32_t value);
    // Cancels the pending file requests; count is how many the server dropped.
    Error StopRequestedFiles(unsigned long& count);

    // File streams: a StreamsComing or a FileRequest read by ProcessNextMessage.
    Error ReceiveFileStreams(int32_t senderId, const std::vector<Kel::String>& names, int32_t value, bool requested);
    void HandleFileRequest(int32_t requesterId, int32_t value);

private:
    Error StudentRequest(int32_t clientId, bool freeze, const Kel::String& message);
    void HandleSessionReply(const QVMessage& message);
    void HandleClosing(int noticeCode);
    bool HandleFreezeNotice(const QVMessage& message);
    bool HandleStreamsComing(const QVMessage& message);
    bool HandleFileRequestMessage(const QVMessage& message);

    std::vector<QuorvisClientCallback*> m_Callbacks;
    std::string m_Feature;
    std::string m_Version;
    int32_t m_ClientId;
    uint32_t m_ClientNumber;
    std::string m_MachineId;
    std::string m_ComputerName;
    std::string m_UniqueId;
    int m_ProtocolVersion;
    int32_t m_TeacherFlag;
    bool m_Frozen;
    Kel::String m_FreezeMessage;
    mutable TryMutex m_CallbackMutex;
};
