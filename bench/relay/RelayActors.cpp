/*
 * Runs each actor's body in a child process and passes its results to the parent over one channel.
 * Messages are untagged values, so each side must read them in the order the other writes them. A
 * student writes its id, then its outcome; a teacher writes its readiness, reads the count and
 * ids, then writes its start time and success. The wrapper classes at the end are the parent's
 * half of that exchange.
 */
#include "RelayActors.h"

#include "ClassroomActors.h"

#include "Protocol/QVMessageTags.h"
#include "TestSupport/RawTcpLink.h"
#include "TestSupport/RawUdpPeer.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <memory>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace Bench {

namespace {
const int kAnswerWaitMs = 5000;
// The longest pause in a frame a student waits out.
const int kFrameWaitMs = 60000;
// A student's reads: as a program copy's buffer would be, larger than a piece.
const size_t kReadBytes = 256 * 1024;
const char kFileName[] = "relay-bench.mvt";

struct TeacherSent
{
    int64_t startNs;
    int ok;
};

// A negative wait has no limit. A closed connection also counts as readable, so the read that
// follows is what tells data from the end.
bool Readable(int fd, int milliseconds)
{
    pollfd entry = {fd, POLLIN, 0};
    return ::poll(&entry, 1, milliseconds) > 0;
}

// Reads the frame from the connection and compares every byte with the one sent.
StudentOutcome TakeFrame(int fd, const std::string& frame)
{
    StudentOutcome outcome;
    bool same = true;
    std::vector<char> buffer(kReadBytes);
    // A close, an error or too long a pause ends the loop early, and the outcome then holds the
    // bytes counted so far.
    while (outcome.bytes < frame.size() && Readable(fd, kFrameWaitMs))
    {
        const ssize_t got = ::recv(fd, buffer.data(), buffer.size(), 0);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        const size_t count = static_cast<size_t>(got);
        const size_t comparable = std::min<size_t>(count, frame.size() - outcome.bytes);
        // Bytes past the frame's end count as a mismatch, and the length test comes first so that
        // memcmp never reads beyond the frame. With 900 of 1000 bytes taken and 200 more read,
        // comparable is 100, so same turns false and bytes becomes 1100.
        same = same && comparable == count && std::memcmp(buffer.data(), frame.data() + outcome.bytes, count) == 0;
        outcome.bytes += count;
    }
    outcome.doneNs = MonotonicNanoseconds();
    outcome.whole = same && outcome.bytes == frame.size();
    return outcome;
}

void RunStudent(RelayKind kind, const sockaddr_in& relay, uint32_t ip, const std::string& frame, int channel)
{
    const TestSupport::UdpEndpoint to = Endpoint(relay);
    if (kind == RelayKind::PLAIN)
    {
        const std::unique_ptr<TestSupport::RawTcpStream> link =
            TestSupport::RawTcpStream::Connect(to.ip, to.port, IpText(ip));
        WriteValue(channel, link ? 0 : -1);
        if (link)
            WriteValue(channel, TakeFrame(link->Descriptor(), frame));
        return;
    }
    TestSupport::RawUdpPeer peer(IpText(ip));
    const int id = Join(peer, to, "bench-relay-student-" + std::to_string(::getpid()));
    // A failed join is sent as -1, which keeps 0 for a plain connection.
    WriteValue(channel, id > 0 ? id : -1);
    ServeAsStudent(peer, to, channel, [&](TestSupport::RawTcpStream* link, std::chrono::steady_clock::time_point) {
        const StudentOutcome outcome = link ? TakeFrame(link->Descriptor(), frame) : StudentOutcome();
        WriteValue(channel, outcome);
        return outcome.whole != 0;
    });
}

void RunTeacher(RelayKind kind, const sockaddr_in& relay, uint32_t ip, const std::string& frame, int channel)
{
    const TestSupport::UdpEndpoint to = Endpoint(relay);
    TestSupport::RawUdpPeer peer(IpText(ip));
    // The plain relay needs neither step. For the server the role is asked for only after a join,
    // and an empty answer means not ready.
    const bool ready =
        kind == RelayKind::PLAIN ||
        (Join(peer, to, "bench-relay-teacher-" + std::to_string(::getpid())) > 0 &&
         !peer.Ask({QVTag::TakeTeacherRole, kTeacherDigest}, to, QVTag::TeacherGranted, kAnswerWaitMs).empty());
    WriteValue(channel, static_cast<int>(ready));
    int count = 0;
    // Blocks here until Go writes the count.
    if (!ready || !ReadValue(channel, count, -1) || count < 0)
        return;
    std::vector<int> ids(static_cast<size_t>(count));
    if (count > 0 && !ReadAll(channel, ids.data(), ids.size() * sizeof(int), -1))
        return;
    // The clock is read before the request, so the server's time includes agreeing on the
    // transfer. ok stays 0 for the early return below.
    TeacherSent sent = {MonotonicNanoseconds(), 0};
    if (kind == RelayKind::SERVER)
    {
        // For ids 7 and 9 the fields are SendFiles, 2, 7, 9, 0, 1, relay-bench.mvt, 0.
        std::vector<std::string> request = {QVTag::SendFiles, std::to_string(count)};
        for (const int id : ids)
            request.push_back(std::to_string(id));
        request.insert(request.end(), {"0", "1", kFileName, "0"});
        const std::vector<std::string> answer = peer.Ask(request, to, QVTag::TransferReply, kAnswerWaitMs);
        if (answer.size() != 2 || answer[1] != "1")
        {
            WriteValue(channel, sent);
            return;
        }
    }
    const std::unique_ptr<TestSupport::RawTcpStream> link =
        TestSupport::RawTcpStream::Connect(to.ip, to.port, IpText(ip));
    sent.ok = link && link->SendAll(frame);
    WriteValue(channel, sent);
    // The connection stays until the benchmark ends the process.
    Readable(channel, -1);
}
} // namespace

int64_t MonotonicNanoseconds()
{
    timespec now = {};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    // Widened before multiplying, so the product is 64-bit: 3 s and 5 ns give 3000000005.
    return static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

RelayStudent::RelayStudent(RelayKind kind, const sockaddr_in& relay, uint32_t ip, const std::string& frame) :
    m_Process([&](int channel) { RunStudent(kind, relay, ip, frame, channel); })
{
}

// Call before WaitOutcome, since the id comes first on the channel. A timeout and a failed join
// both give -1.
int RelayStudent::WaitReady(int milliseconds)
{
    int id = -1;
    return ReadValue(m_Process.Channel(), id, milliseconds) ? id : -1;
}

bool RelayStudent::WaitOutcome(StudentOutcome& outcome, int milliseconds)
{
    return ReadValue(m_Process.Channel(), outcome, milliseconds);
}

RelayTeacher::RelayTeacher(RelayKind kind, const sockaddr_in& relay, uint32_t ip, const std::string& frame) :
    m_Process([&](int channel) { RunTeacher(kind, relay, ip, frame, channel); })
{
}

bool RelayTeacher::WaitReady(int milliseconds)
{
    int ready = 0;
    return ReadValue(m_Process.Channel(), ready, milliseconds) && ready == 1;
}

// With no ids only the count 0 is written, matching the teacher, which then skips its second read.
bool RelayTeacher::Go(const std::vector<int>& studentIds)
{
    const int count = static_cast<int>(studentIds.size());
    return WriteValue(m_Process.Channel(), count) &&
           (count == 0 || WriteAll(m_Process.Channel(), studentIds.data(), studentIds.size() * sizeof(int)));
}

// startNs is left untouched on failure.
bool RelayTeacher::WaitSent(int64_t& startNs, int milliseconds)
{
    TeacherSent sent = {0, 0};
    if (!ReadValue(m_Process.Channel(), sent, milliseconds) || !sent.ok)
        return false;
    startNs = sent.startNs;
    return true;
}

} // namespace Bench
