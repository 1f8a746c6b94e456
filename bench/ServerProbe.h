#pragma once

// Watches the server while it is loaded, from 127.0.0.1: a PING at a fixed
// interval from a socket of its own, keeping the longest gap between two answers;
// and, beside it, a status request read to its end marker. A control target (a
// raw echo loop) is pinged the same way: its gaps are the machine's own, what the
// scheduler and other programs add to the server's.

#include "BenchSockets.h"

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

namespace Bench {

struct ProbeFigures
{
    // The longest time between two answers (or from the start or to the end of
    // the watch); about the interval while the target keeps up.
    double longestGapMs = 0;
    long long sent = 0;
    long long answered = 0;
};

struct StatusReply
{
    bool headerCame = false;
    // The client count the header gives; -1 without a header.
    int headerCount = -1;
    // For each record, the index of the simulated client it lists (-1: another address).
    std::vector<int> recordClients;
    bool endCame = false;
    // From the request to the end marker, or to the last datagram without one.
    double seconds = 0;
    // Datagrams the kernel dropped on the manager's socket meanwhile.
    unsigned long drops = 0;
    bool requested = false;

    // Header, every record it announced and the end marker came.
    bool Complete() const { return headerCame && endCame && static_cast<int>(recordClients.size()) == headerCount; }
};

// What one watch saw of the server and of the control target.
struct Watch
{
    ProbeFigures server;
    ProbeFigures control;
};

class ServerProbe
{
public:
    // A PING goes out this often.
    static constexpr int kIntervalMs = 10;

    ServerProbe(const sockaddr_in& server, const sockaddr_in& control);

    // Pings for the seconds. With a status, its request goes out statusAfterSeconds
    // into the watch and its reply is read beside the pings (see FinishStatus).
    Watch Run(double seconds, StatusReply* status = nullptr, double statusAfterSeconds = 0);
    // Pings as long as going() holds (asked between two pings), for the seconds at most.
    Watch RunWhile(const std::function<bool()>& going, double seconds);
    // Sends a status request and pings until its end marker came or the seconds
    // ran out; the pinging meanwhile goes into watch.
    StatusReply AskStatus(double timeoutSeconds, Watch& watch);
    // Reads on a status reply asked for by Run until its end marker came or the
    // seconds since its request ran out.
    void FinishStatus(double timeoutSeconds, StatusReply& status, Watch& watch);

private:
    using Clock = std::chrono::steady_clock;

    struct Pinged
    {
        Pinged(const sockaddr_in& address, ProbeFigures& out);
        sockaddr_in to;
        UdpSocket socket;
        ProbeFigures& figures;
        Clock::time_point lastAnswer;
    };

    // Pings until the deadline; with a status, sends its request at requestAt (when
    // not sent yet) and ends early at its end marker when stopAtEnd; with going,
    // ends early once it no longer holds.
    void Pump(Clock::time_point deadline, StatusReply* status, Clock::time_point requestAt, bool stopAtEnd,
              Watch& watch, const std::function<bool()>& going = {});
    void SendStatusRequest(StatusReply& status);
    void TakeStatusDatagram(const std::string& bytes, StatusReply& status);

    sockaddr_in m_Server;
    sockaddr_in m_Control;
    UdpSocket m_Manager;
    ReceiveBatch m_Answers;
    ReceiveBatch m_StatusDatagrams;
    Clock::time_point m_StatusStart;
    unsigned long m_DropsBefore = 0;
};

} // namespace Bench
