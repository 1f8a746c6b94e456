#include "ClassroomActors.h"

#include "BenchSockets.h"

#include "Protocol/QVMessageTags.h"
#include "TestSupport/RawTcpLink.h"
#include "TestSupport/RawUdpPeer.h"

#include <algorithm>
#include <arpa/inet.h>
#include <chrono>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace Bench {

const char kTeacherDigest[] = "5ebe2294ecd0e0f08eab7690d2a6ee69";

namespace {
using Clock = std::chrono::steady_clock;
using Strings = std::vector<std::string>;

// Replies a program copy waits for, and a file's frame.
const int kAnswerWaitMs = 5000;
const int kFrameWaitMs = 60000;
// An actor looks at its stop word and its socket this often.
const int kLookMs = 20;
// A relay that failed is told within two unanswered offers, and a little more.
const int kToldFailedWaitMs = 15000;
const int kReportWaitMs = 30000;
const int kJoinReportMarginMs = 10000;
const char kFileName[] = "bench.mvt";

bool Readable(int fd, int milliseconds)
{
    pollfd entry = {fd, POLLIN, 0};
    return ::poll(&entry, 1, milliseconds) > 0;
}

double Since(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

JoinFigures RunJoins(const sockaddr_in& server, double seconds, int intervalMs)
{
    const TestSupport::UdpEndpoint to = Endpoint(server);
    JoinFigures figures;
    const Clock::time_point start = Clock::now();
    for (int n = 0; Since(start) < seconds; ++n)
    {
        TestSupport::RawUdpPeer peer;
        const Clock::time_point sent = Clock::now();
        if (Join(peer, to, "bench-join-" + std::to_string(::getpid()) + "-" + std::to_string(n)) == 0)
            ++figures.unanswered;
        figures.longestMs = std::max(figures.longestMs, Since(sent) * 1000);
        ++figures.joins;
        peer.Send({QVTag::Exit}, to);
        std::this_thread::sleep_until(sent + std::chrono::milliseconds(intervalMs));
    }
    return figures;
}

// What the student tells this process: its figures after each file, and once more
// when it ends.
struct StudentWord
{
    int final;
    RelayFigures figures;
};

// The stop words: stop at once, or once the server said whether a relay failed.
const char kStop = 'S';
const char kFailureWordStop = 'F';

// Takes one frame from the link and counts it; tells the teacher.
void TakeFile(TestSupport::RawTcpStream* link, const std::string& expected, Clock::time_point start, StudentWord& word,
              int teacherSide, int channel)
{
    RelayFigures& figures = word.figures;
    std::string payload;
    const bool whole = link && link->ReceiveFrame(payload, kFrameWaitMs);
    figures.longestSeconds = std::max(figures.longestSeconds, Since(start));
    ++figures.received;
    figures.intact += whole && TestSupport::Md5Digest(payload) == expected;
    WriteValue(teacherSide, figures.received);
    WriteValue(channel, word);
}

// The student past the server: listens on its address, says the port to the
// teacher, and takes what comes until stopped.
void RunDirectStudent(uint32_t ip, const std::string& expected, StudentWord& word, int teacherSide, int channel)
{
    TestSupport::RawTcpListener listener(IpText(ip));
    WriteValue(teacherSide, static_cast<int>(listener.Port()));
    std::unique_ptr<TestSupport::RawTcpStream> link;
    while (!link && !Readable(channel, 0))
        link = listener.Accept(kLookMs);
    while (link && !Readable(channel, 0))
    {
        pollfd entries[2] = {{channel, POLLIN, 0}, {link->Descriptor(), POLLIN, 0}};
        if (::poll(entries, 2, kLookMs) > 0 && entries[1].revents != 0 && entries[0].revents == 0)
            TakeFile(link.get(), expected, Clock::now(), word, teacherSide, channel);
    }
}

// The student: joins, says its id to the teacher, then takes every offer (or none).
void RunStudent(const sockaddr_in& server, uint32_t ip, size_t bytes, RelayWay way, int teacherSide, int channel)
{
    const std::string expected = TestSupport::Md5Digest(Payload(bytes));
    StudentWord word = {0, RelayFigures()};
    if (way == RelayWay::DIRECT)
    {
        RunDirectStudent(ip, expected, word, teacherSide, channel);
        word.final = 1;
        WriteValue(channel, word);
        return;
    }
    const TestSupport::UdpEndpoint to = Endpoint(server);
    TestSupport::RawUdpPeer peer(IpText(ip));
    const int id = Join(peer, to, "bench-student-" + std::to_string(::getpid()));
    WriteValue(teacherSide, id);
    TakeOffered take = [&](TestSupport::RawTcpStream* link, Clock::time_point offered) {
        TakeFile(link, expected, offered, word, teacherSide, channel);
        return true;
    };
    ServeAsStudent(peer, to, channel, way == RelayWay::TO_ABSENT ? nullptr : take);
    word.final = 1;
    WriteValue(channel, word);
}

// The teacher: joins, takes the role, and sends the file to the student each time
// the student has the last one; then listens for the server's word on a relay
// that failed. Past the server it only connects to the student and sends.
void RunTeacher(const sockaddr_in& server, uint32_t ip, uint32_t studentIp, size_t bytes, RelayWay way, int relays,
                int studentSide, int channel)
{
    const TestSupport::UdpEndpoint to = Endpoint(server);
    TestSupport::RawUdpPeer peer(IpText(ip));
    RelayFigures figures;
    int said = 0; // the student's client id, or its port past the server
    const bool direct = way == RelayWay::DIRECT;
    if (!ReadValue(studentSide, said, kReportWaitMs) ||
        (!direct &&
         (Join(peer, to, "bench-teacher-" + std::to_string(::getpid())) == 0 ||
          peer.Ask({QVTag::TakeTeacherRole, kTeacherDigest}, to, QVTag::TeacherGranted, kAnswerWaitMs).empty())))
        throw std::runtime_error("the teacher could not join");
    const std::string frame = TestSupport::PackFrame(Payload(bytes));
    const Strings request = {QVTag::SendFiles, "1", std::to_string(said), "0", "1", kFileName, "0"};
    std::unique_ptr<TestSupport::RawTcpStream> straight;
    if (direct)
        straight = TestSupport::RawTcpStream::Connect(IpText(studentIp), static_cast<uint16_t>(said), IpText(ip));
    while (!Readable(channel, 0) && (relays == 0 || figures.sent < relays))
    {
        int received = 0;
        if (figures.accepted > 0 && !ReadValue(studentSide, received, kLookMs))
            continue;
        ++figures.sent;
        if (!direct)
        {
            const Strings answer = peer.Ask(request, to, QVTag::TransferReply, kAnswerWaitMs);
            if (answer.size() != 2 || answer[1] != "1")
                continue;
        }
        ++figures.accepted;
        std::unique_ptr<TestSupport::RawTcpStream> link =
            direct ? nullptr : TestSupport::RawTcpStream::Connect(to.ip, to.port, IpText(ip));
        TestSupport::RawTcpStream* const target = direct ? straight.get() : link.get();
        if (!target || !target->SendAll(frame))
            break;
    }
    char stop = 0;
    ReadValue(channel, stop, -1);
    const Clock::time_point start = Clock::now();
    for (TestSupport::Datagram datagram;
         stop == kFailureWordStop && Since(start) * 1000 < kToldFailedWaitMs && figures.toldFailed == 0;)
        if (peer.Receive(datagram, kLookMs) && datagram.Tag() == QVTag::Warning)
            ++figures.toldFailed;
    WriteValue(channel, figures);
}
} // namespace

std::string IpText(uint32_t ip)
{
    in_addr address = {htonl(ip)};
    char text[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &address, text, sizeof(text));
    return text;
}

TestSupport::UdpEndpoint Endpoint(const sockaddr_in& server)
{
    return {IpText(ntohl(server.sin_addr.s_addr)), ntohs(server.sin_port)};
}

int Join(TestSupport::RawUdpPeer& peer, const TestSupport::UdpEndpoint& server, const std::string& uid)
{
    const Strings reply = peer.Ask(TestSupport::SessionStartMessage(uid), server, QVTag::SessionReply, kAnswerWaitMs);
    return reply.size() == 2 ? std::stoi(reply[1]) : 0;
}

std::string Payload(size_t bytes)
{
    std::string payload(bytes, '\0');
    for (size_t i = 0; i < bytes; ++i)
        payload[i] = static_cast<char>((i * 131 + 7) % 251);
    return payload;
}

void ServeAsStudent(TestSupport::RawUdpPeer& peer, const TestSupport::UdpEndpoint& server, int channel,
                    const TakeOffered& take)
{
    while (!Readable(channel, 0))
    {
        TestSupport::Datagram datagram;
        if (!peer.Receive(datagram, kLookMs))
            continue;
        if (datagram.Tag() == QVTag::Poll)
            peer.Send({QVTag::PollAnswer}, server);
        if (datagram.Tag() != QVTag::StreamsComing || !take)
            continue;
        const Clock::time_point offered = Clock::now();
        peer.Send({QVTag::StreamsReady, "1"}, server);
        std::unique_ptr<TestSupport::RawTcpStream> link =
            TestSupport::RawTcpStream::Connect(server.ip, server.port, peer.Ip());
        const bool whole = take(link.get(), offered);
        peer.Send({QVTag::StreamReceipt, whole ? "1" : "0", "1"}, server);
    }
}

JoinProbe::JoinProbe(const sockaddr_in& server, double seconds, int intervalMs) :
    m_Seconds(seconds),
    m_Process([=](int channel) { WriteValue(channel, RunJoins(server, seconds, intervalMs)); })
{
}

bool JoinProbe::Wait(JoinFigures& figures)
{
    return ReadValue(m_Process.Channel(), figures, static_cast<int>(m_Seconds * 1000) + kJoinReportMarginMs) &&
           m_Process.Wait(kJoinReportMarginMs);
}

RelayPair::Link::Link()
{
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
        throw std::runtime_error("socketpair failed");
    studentSide = ends[0];
    teacherSide = ends[1];
}

void RelayPair::Link::Close()
{
    for (int* end : {&studentSide, &teacherSide})
    {
        if (*end >= 0)
            ::close(*end);
        *end = -1;
    }
}

RelayPair::RelayPair(const sockaddr_in& server, uint32_t teacherIp, uint32_t studentIp, size_t bytes, RelayWay way,
                     int relays) :
    m_Student([&](int channel) { RunStudent(server, studentIp, bytes, way, m_Link.teacherSide, channel); }),
    m_Teacher(
        [&](int channel) { RunTeacher(server, teacherIp, studentIp, bytes, way, relays, m_Link.studentSide, channel); })
{
    m_Link.Close();
}

bool RelayPair::WaitReceived(int count, int milliseconds)
{
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(milliseconds);
    StudentWord word = {0, m_StudentSaw};
    while (m_StudentSaw.received < count && !word.final)
    {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0 || !ReadValue(m_Student.Channel(), word, static_cast<int>(left)))
            return false;
        m_StudentSaw = word.figures;
    }
    return m_StudentSaw.received >= count;
}

bool RelayPair::Stop(RelayFigures& figures, bool awaitFailureWord)
{
    // The teacher first, and the student once it has what the teacher sent: no
    // relay is left to fail in the server after the run.
    RelayFigures teacher;
    if (!WriteValue(m_Teacher.Channel(), awaitFailureWord ? kFailureWordStop : kStop) ||
        !ReadValue(m_Teacher.Channel(), teacher, kToldFailedWaitMs + kReportWaitMs))
        return false;
    if (!awaitFailureWord)
        WaitReceived(teacher.accepted, kReportWaitMs);
    StudentWord word = {0, m_StudentSaw};
    if (!WriteValue(m_Student.Channel(), kStop))
        return false;
    while (!word.final)
        if (!ReadValue(m_Student.Channel(), word, kReportWaitMs))
            return false;
    figures = word.figures;
    figures.sent = teacher.sent;
    figures.accepted = teacher.accepted;
    figures.toldFailed = teacher.toldFailed;
    return m_Student.Wait(kReportWaitMs) && m_Teacher.Wait(kReportWaitMs);
}

} // namespace Bench
