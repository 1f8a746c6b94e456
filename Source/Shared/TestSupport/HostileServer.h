#pragma once

// A management server that cannot be trusted, for testing what a manager (the
// command line, the control panel, the management client) does with it. It
// answers as the real server does (a FakeQuorvisServer with its FakeManagement,
// and a status answer of its own made of clients it makes up) until a test asks
// it to misbehave; each misbehaviour is one call, and they combine:
//
//     TestSupport::HostileServer server;          // on a free port of 127.0.0.1
//     server.LateReplies(5300);                   // every reply just past a 5 s wait
//     ... point the manager at server.AddressText() ...
//
// Misbehaviours that stream (endless records, a trickling frame) run on threads of
// their own, so the server keeps answering meanwhile; a later request of the same
// kind ends the stream before it, and the destructor ends them all.

#include "TestSupport/FakeManagement.h"
#include "TestSupport/FakeQuorvisServer.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace TestSupport {

// One client of the made-up status answer, as a status record carries it.
struct StatusClient
{
    std::string id;
    std::string uid = "NOID";
    std::string address;
    std::string connectedSeconds = "60";
    std::string nextPoll = "70";
    std::string lastResponse = "55";
    std::string machineId = "NOID";
    std::string teacher = "0";
    std::string computerName = "NOID";
    std::string userName = "NOID";
};

// The status record of a client: its tag and its ten fields in the wire's order.
std::vector<std::string> StatusRecord(const StatusClient& client);

class HostileServer
{
public:
    // Text with the escape sequences a terminal obeys: it retitles the window,
    // clears the screen and colours what follows.
    static const char kHostileText[];
    // A status reply's made-up clients at first.
    static constexpr int kDefaultClients = 3;

    HostileServer();
    ~HostileServer();
    HostileServer(const HostileServer&) = delete;
    HostileServer& operator=(const HostileServer&) = delete;

    // "127.0.0.1:port": where a manager is pointed.
    std::string AddressText() const { return m_Server.AddressText(); }
    FakeQuorvisServer& Server() { return m_Server; }
    FakeManagement& Management() { return m_Management; }

    // The status answer: clients 1 to count at 127.0.0.2 (a header that counts
    // them, a record each, the end marker); its uptime and version text.
    void SetStatusClients(int count);
    void SetStatusUptime(const std::string& uptime);
    void SetStatusVersion(const std::string& version);
    std::vector<StatusClient>& StatusClients() { return m_Clients; }

    // Misbehaviours.
    // Status: after the header, records of ever new clients as fast as the socket
    // takes them, never the end marker.
    void EndlessStatusRecords();
    // Close and warn: records as fast as the socket takes them, never the
    // acknowledgement.
    void EndlessCloseRecords();
    // The status reply without its header.
    void OmitStatusHeader();
    // The status header's client count as this text ("2147483648").
    void StatusCount(const std::string& text);
    // Numbers at the ends of 32 bits: the uptime 2147483647, each record's last
    // answer -2147483648.
    void ExtremeStatusNumbers();
    // The log's frame: its header announcing length bytes, then one byte every
    // intervalMs.
    void TrickleLogFrame(int intervalMs, uint32_t length = 64);
    // The log link carries these bytes in place of the log's frame, all at once, and
    // stays open (a page of another protocol, a damaged or over-long frame).
    void LogLinkBytes(const std::string& bytes);
    // The bytes of a frame of the payload (for LogLinkBytes, to spoil).
    static std::string LogFrame(const std::string& payload);
    static std::string BigEndian(uint32_t value);
    // Every reply sent delayMs late (5300: just past a manager's 5 s wait).
    void LateReplies(int delayMs);
    // Every reply sent count times.
    void RepeatReplies(int count);
    // Every reply longer than a datagram may be (over 4096 bytes): a variable's
    // value grows by access patterns, anything else by its last text.
    void OversizedReplies();
    // Every reply without its last argument.
    void TruncatedReplies();
    // Every variable holds a value of another type: PORT "abc", TIMEOUT "-5",
    // VERBOSITY "9", IDENTIFY_RECONNECTING_CLIENTS "yes", ALLOWED_CLIENTS "40658"
    // (a port), the other lists texts that are no patterns.
    void WrongTypedValues();
    // Every acknowledgement's result code is this text ("4294967296", "OK?").
    void AcknowledgementCode(const std::string& code);
    // kHostileText in every text a manager shows: the version, each client's
    // unique id, address and names, every variable's value, and the message and
    // detail of every acknowledgement that carries a result, whose code then says
    // the request failed (301).
    void HostileTexts();

private:
    // How every reply is changed and delivered.
    struct Conduct
    {
        int delayMs = 0;
        int repeat = 1;
        bool oversized = false;
        bool truncated = false;
        bool hostileTexts = false;
        bool acknowledgementCode = false;
        std::string code;
    };
    struct Delayed
    {
        std::chrono::steady_clock::time_point due;
        UdpEndpoint to;
        std::string bytes;
    };

    bool Filter(const UdpEndpoint& to, const std::vector<std::string>& message);
    std::vector<std::string> Changed(std::vector<std::string> message, const Conduct& conduct) const;
    void OnStatus(const Datagram& d);
    void OnCloseOrWarn(const Datagram& d);
    void OnOpenStreamLink(const Datagram& d);
    void OnSendLog(const Datagram& d);
    // Runs the stream on a thread of its own until the server goes or a later
    // stream of the same kind starts (stream: until it returns or keepGoing() is false).
    void Stream(std::atomic<unsigned>& generation, std::function<void(const std::function<bool()>& keepGoing)> stream);
    void SendLater();

    FakeQuorvisServer m_Server;
    FakeManagement m_Management;

    mutable std::mutex m_Mutex;
    Conduct m_Conduct;
    std::vector<StatusClient> m_Clients;
    std::string m_Uptime = "120";
    std::string m_Version = "Quorvis 7.1 (hostile)";
    std::string m_Count;
    bool m_EndlessStatus = false;
    bool m_OmitHeader = false;
    int m_TrickleMs = 0;
    uint32_t m_TrickleLength = 0;
    bool m_SendLogBytes = false;
    std::string m_LogBytes;
    std::unique_ptr<RawTcpStream> m_Link;

    std::atomic<bool> m_Stop{false};
    std::atomic<unsigned> m_StatusStreams{0};
    std::atomic<unsigned> m_CloseStreams{0};
    std::atomic<unsigned> m_LogStreams{0};
    std::vector<std::thread> m_Streams;
    std::deque<Delayed> m_Delayed;
    std::condition_variable m_DelayedChanged;
    std::thread m_Sender;
};

} // namespace TestSupport
