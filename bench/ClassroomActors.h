#pragma once

// The classroom's actors for the relay runs, each in a process of its own on a
// loopback address of its own (the stream link tells peers apart by address): a
// student that takes the files the server relays (or never answers), a teacher
// that sends them, and a prober that joins new clients one after another and
// times the answers. They speak raw UDP and TCP (TestSupport), as a program copy
// would.

#include "ChildProcess.h"

#include "TestSupport/RawTcpLink.h"
#include "TestSupport/RawUdpPeer.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <netinet/in.h>
#include <string>

namespace Bench {

// The teacher password's digest that the benchmark's server stores.
extern const char kTeacherDigest[];

// The dotted quad of an address in host order.
std::string IpText(uint32_t ip);
// The server as the raw peers address it.
TestSupport::UdpEndpoint Endpoint(const sockaddr_in& server);
// Admits the peer: its client id, 0 when it was not admitted.
int Join(TestSupport::RawUdpPeer& peer, const TestSupport::UdpEndpoint& server, const std::string& uid);
// A file's bytes: the same for the same size, different from byte to byte.
std::string Payload(size_t bytes);

// Takes the files of an offer over the connection (null when it could not be
// made), offered at that moment: true when they came whole.
using TakeOffered = std::function<bool(TestSupport::RawTcpStream* link, std::chrono::steady_clock::time_point offered)>;
// A joined student's copy until its channel is readable: polls answered, and
// each offer of files answered "ready", its connection made from the peer's
// address and handed to take, and the receipt sent. Without take no offer is
// answered.
void ServeAsStudent(TestSupport::RawUdpPeer& peer, const TestSupport::UdpEndpoint& server, int channel,
                    const TakeOffered& take);

struct JoinFigures
{
    double longestMs = 0;
    int joins = 0;
    int unanswered = 0;
};

// Joins a fresh client every intervalMs for the seconds, from 127.0.0.1 (each
// leaves again at once), and times each answer.
class JoinProbe
{
public:
    JoinProbe(const sockaddr_in& server, double seconds, int intervalMs);
    // Waits for the end: false when the process failed.
    bool Wait(JoinFigures& figures);

private:
    double m_Seconds;
    ChildProcess m_Process;
};

struct RelayFigures
{
    // The teacher's requests and how many the server accepted.
    int sent = 0;
    int accepted = 0;
    // Files the student took, and how many of them were whole (by MD5).
    int received = 0;
    int intact = 0;
    double longestSeconds = 0;
    // TransferReply "0" after an accepted request: the server said the relay failed.
    int toldFailed = 0;
};

// How the files go from the teacher to the student.
enum class RelayWay
{
    THROUGH_SERVER, // relayed by the server to a student who takes them
    TO_ABSENT,      // relayed to a student who joins, answers polls and nothing else
    DIRECT          // the same files straight to the student, past the server: the
                    // relay's load on the machine without the relay
};

// A teacher at teacherIp sending a file of bytes to a student at studentIp, again
// and again (each time once the student has the last one), until relays were sent
// (0: no limit) or Stop.
class RelayPair
{
public:
    RelayPair(const sockaddr_in& server, uint32_t teacherIp, uint32_t studentIp, size_t bytes, RelayWay way,
              int relays);
    // Waits until the student took count files, at most the milliseconds.
    bool WaitReceived(int count, int milliseconds);
    // Stops both and reads what they saw: false when a process failed. With
    // awaitFailureWord the teacher first waits (15 s at most) for the server to
    // say that a relay failed.
    bool Stop(RelayFigures& figures, bool awaitFailureWord = false);

private:
    // The socket pair between the student and the teacher (the student says its
    // id, then each file it took); this process closes its ends once both forked.
    class Link
    {
    public:
        Link();
        ~Link() { Close(); }
        Link(const Link&) = delete;
        Link& operator=(const Link&) = delete;
        void Close();
        int studentSide = -1;
        int teacherSide = -1;
    };

    Link m_Link;
    ChildProcess m_Student;
    ChildProcess m_Teacher;
    RelayFigures m_StudentSaw;
};

} // namespace Bench
