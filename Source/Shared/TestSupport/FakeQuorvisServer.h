#pragma once

// A scripted stand-in for the Quorvis server, as its clients see it: it answers
// the program copies' messages the way the real server does (admission, polls,
// exit, teacher role, client lists, freeze relay, notices, discovery) and the
// managers' requests (status, variables, close and warn, log marks, start and
// stop) from a thread of its own on a real UDP socket, records everything it
// receives, and lets a test replace or silence the answer to any tag.
//
// Not covered: the TCP stream link (the file relay and the log transfer):
// SendFiles and RequestFiles only get their TransferReply, OpenStreamLinkRequest
// and SendLogRequest no answer; a test scripts those with Script().

#include "Protocol/QVServerVariables.h"
#include "TestSupport/RawUdpPeer.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace TestSupport {

struct FakeClientEntry
{
    int id = 0;
    UdpEndpoint address;
    std::string version, feature, uid, machineId, computerName, userName, scoreName;
    int protocol = 0;
    long long clientNumber = 0;
    bool teacher = false;
    bool frozen = false;
    std::chrono::steady_clock::time_point lastHeard;
    std::chrono::steady_clock::time_point nextPoll;
};

class FakeQuorvisServer
{
public:
    // A handler gets each received message of its tag instead of the default
    // answer. It runs on the server thread with the server's lock held (the
    // lock is recursive: the handler may call every method of the server).
    using Handler = std::function<void(FakeQuorvisServer&, const Datagram&)>;

    // Binds to ip and port (0: a free port) and starts serving at once.
    // ip "0.0.0.0" also receives broadcasts to 127.255.255.255.
    explicit FakeQuorvisServer(const std::string& ip = "127.0.0.1", uint16_t port = 0);
    ~FakeQuorvisServer();
    FakeQuorvisServer(const FakeQuorvisServer&) = delete;
    FakeQuorvisServer& operator=(const FakeQuorvisServer&) = delete;

    uint16_t Port() const { return m_Peer.Port(); }
    // Where a client sends to: the bound address (127.0.0.1 when bound to any).
    UdpEndpoint Endpoint() const;
    // "127.0.0.1:port", the text a client's server address is made from.
    std::string AddressText() const;

    // Server state and settings.
    void SetRunning(bool running); // SERVER_RUNNING or SERVER_CONFIGURING
    QVServerRunState GetState() const;
    void SetPasswordDigest(const std::string& digest); // empty: the role is refused
    void SetIdentifyReconnectingClients(bool on);
    // The arguments of PING and PING2 answers (lowest, highest and anything more).
    void SetPingAnswer(const std::vector<std::string>& arguments);
    // Extra answers sent, each as its own datagram, after the normal PING2 answer.
    void SetExtraPing2Answers(const std::vector<std::vector<std::string>>& answers);
    // Senders the filter refuses get no answer at all (access control).
    void SetAccessFilter(std::function<bool(const UdpEndpoint&)> admit);
    // The same for the management requests.
    void SetManagerFilter(std::function<bool(const UdpEndpoint&)> admit);
    // Server variables by name, as GetVariableRequest reads them.
    std::string GetVariable(const std::string& name) const;
    // True once a QuitServerRequest or RestartServerRequest arrived.
    bool QuitRequested() const;
    bool RestartRequested() const;
    // Polls every entry every intervalMs and drops an entry silent for
    // timeoutMs with a ClosingNotice (0 turns each off; both are off at first).
    void SetPolling(int intervalMs, int timeoutMs);

    // Scripting.
    void Script(const std::string& tag, Handler handler);
    void Silence(const std::string& tag);
    void Unscript(const std::string& tag);

    // Sending from the server's socket. SendTo passes each message through the
    // send filter first, when one is set: a filter that returns true took the
    // message (to send it itself, later, changed, or never). SendBytesTo is never
    // filtered. The filter runs on the sending thread.
    using SendFilter = std::function<bool(const UdpEndpoint& to, const std::vector<std::string>& message)>;
    void SetSendFilter(SendFilter filter);
    bool SendTo(const UdpEndpoint& to, const std::vector<std::string>& message);
    // The tag, then the arguments (as the protocol's record writers give them).
    bool SendTo(const UdpEndpoint& to, const std::string& tag, const std::vector<std::string>& arguments);
    bool SendBytesTo(const UdpEndpoint& to, const std::string& bytes);
    bool SendToClient(int clientId, const std::vector<std::string>& message);
    bool PollClient(int clientId);
    bool WarnClient(int clientId, const std::string& text);

    // What arrived, in order (refused senders included).
    std::vector<Datagram> Received() const;
    size_t CountReceived(const std::string& tag) const;
    // Waits for the count-th (1-based) message of the tag; copies it to out.
    bool WaitForMessage(const std::string& tag, Datagram* out, int timeoutMs, size_t count = 1) const;
    std::vector<FakeClientEntry> Clients() const;
    bool FindClient(int clientId, FakeClientEntry& out) const;
    bool WaitForClientCount(size_t count, int timeoutMs) const;
    int SecondsSinceStart() const;

private:
    void Run();
    void Handle(const Datagram& d);
    void HandleDefault(const Datagram& d, const std::string& tag, const std::vector<std::string>& args);
    void HandleSessionStart(const UdpEndpoint& from, const std::vector<std::string>& args);
    void HandleListClients(FakeClientEntry& c, const std::vector<std::string>& args);
    void HandleStudentRequest(FakeClientEntry& c, const std::vector<std::string>& args);
    void HandleSendFiles(FakeClientEntry& c, const std::vector<std::string>& args);
    void HandleRequestFiles(FakeClientEntry& c, const std::vector<std::string>& args);
    bool HandleManager(const Datagram& d, const std::string& tag, const std::vector<std::string>& args);
    void HandleSetVariable(const UdpEndpoint& from, const std::vector<std::string>& args);
    void HandleCloseOrWarn(const UdpEndpoint& from, const std::vector<std::string>& selectors, bool warn,
                           const std::string& text);
    void CloseAllClients();
    void PollTick();
    FakeClientEntry* FindByAddress(const UdpEndpoint& a);
    FakeClientEntry* FindById(int id);
    std::chrono::steady_clock::time_point Now() const { return std::chrono::steady_clock::now(); }

    RawUdpPeer m_Peer;
    mutable std::recursive_mutex m_Mutex;
    mutable std::condition_variable_any m_Changed;
    std::atomic<bool> m_Stop{false};
    std::thread m_Thread;

    std::chrono::steady_clock::time_point m_Start;
    QVServerRunState m_State = SERVER_RUNNING;
    bool m_QuitRequested = false;
    bool m_RestartRequested = false;
    std::map<std::string, std::string> m_Variables;
    std::string m_PasswordDigest;
    bool m_IdentifyReconnecting = false;
    std::vector<std::string> m_PingAnswer;
    std::vector<std::vector<std::string>> m_ExtraPing2Answers;
    std::function<bool(const UdpEndpoint&)> m_Admit;
    std::function<bool(const UdpEndpoint&)> m_AdmitManager;
    int m_PollIntervalMs = 0;
    int m_TimeoutMs = 0;
    std::map<std::string, Handler> m_Scripts;
    mutable std::mutex m_FilterMutex;
    SendFilter m_SendFilter;
    std::vector<Datagram> m_Received;
    std::vector<FakeClientEntry> m_Clients;
    int m_NextClientId = 1;
};

// Atoll-like reading of a protocol number (0 when there are no digits).
long long ProtocolNumber(const std::string& text);

} // namespace TestSupport
