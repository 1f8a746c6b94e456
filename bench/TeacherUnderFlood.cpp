/*
 * Measures how many of a teacher's requests still succeed while other senders load the same
 * server. For each row a forked process admits a teacher and a student, the row's flood is
 * started, and only then are the rounds released; figures are printed once both are done. Parent
 * and child exchange three values on one channel: ready, begin, figures. WaitReady, Begin and Wait
 * must therefore be called once each and in that order, since each read takes the next value,
 * whatever it is.
 */
#include "TeacherUnderFlood.h"

#include "BenchSetup.h"
#include "ClassroomActors.h"
#include "ClassroomFlood.h"
#include "Report.h"

#include "Protocol/QVMessageTags.h"
#include "TestSupport/StrictCopy.h"
#include "TestSupport/WaitUntil.h"

#include <arpa/inet.h>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <thread>
#include <unistd.h>
#include <vector>

namespace Bench {

namespace {
using Clock = std::chrono::steady_clock;
using Strings = std::vector<std::string>;

// The floods, as a red team sent them: strangers on 200 addresses, 3,000 of the
// costliest requests a second in all (every id the same, as many as a datagram
// holds), or 100 a second from another port of the teacher's own address; each
// for 30 s, the teacher's ten rounds 2.5 s apart within it.
const int kStrangerAddresses = 200;
const int kStrangerPerSecond = 3000;
const int kNeighbourPerSecond = 100;
const double kFloodSeconds = 30;
// Rounds begun within this much of a flood count, so that their requests fall
// within it too (a round that waits out a reply's time may still run past it).
const double kCountedSeconds = 25;
// On schedule the rounds begin at 0, 2.5 and so on to 22.5 s, all inside the 25 s that count and
// the 30 s of the flood.
const int kRounds = 10;
const int kRoundIntervalMs = 2500;
const int kRequestedIds = 2037;
const int kNotifiedIds = 2040;
const int kTimeoutSeconds = 300;
// What the teacher waits for the student's notice (as long as for a reply).
const int kNoticeWaitMs = TestSupport::StrictCopy::kReplyWaitMs;
const int kReadyWaitMs = 20000;
const int kReportMarginMs = 10000;
// The actors' addresses, apart from the other parts of the benchmark.
const uint32_t kTeacherIp = 0x7F0000E4;       // 127.0.0.228
const uint32_t kStudentIp = 0x7F0000E5;       // 127.0.0.229
const uint32_t kFirstStrangerIp = 0x7F002001; // 127.0.32.1 and on
const char kTargetAnswered[] = "at least 9 of 10";

// Takes the address in host byte order, as the constants above hold it; a failed conversion gives
// an empty text.
std::string IpText(uint32_t ip)
{
    in_addr address = {htonl(ip)};
    char text[INET_ADDRSTRLEN] = {};
    return inet_ntop(AF_INET, &address, text, sizeof(text)) ? text : "";
}

void RunTeacher(const sockaddr_in& server, uint32_t teacherIp, uint32_t studentIp, const std::string& digest,
                int rounds, int intervalMs, double seconds, int channel)
{
    const TestSupport::UdpEndpoint endpoint{"127.0.0.1", ntohs(server.sin_port)};
    // Every row forks a new process against the same server, so the process id keeps its two
    // copies apart from those of earlier rows.
    const std::string uid = std::to_string(::getpid());
    TestSupport::StrictCopy teacher(endpoint, IpText(teacherIp), "bench-teacher-" + uid);
    TestSupport::StrictCopy student(endpoint, IpText(studentIp), "bench-student-" + uid);
    // The student joins first because its id is what the teacher names in each round. A failed
    // step skips the ones after it and is reported as not ready.
    const int studentId = student.Join();
    const bool ready = studentId > 0 && teacher.Join() > 0 && teacher.BecomeTeacher(digest);
    WriteValue(channel, ready);
    bool begin = false;
    // Only the arrival of the value matters; its content is not looked at. Returning here writes
    // no figures.
    if (!ready || !ReadValue(channel, begin, -1))
        return;
    // The student has to take in messages while the teacher's calls block this thread, otherwise
    // its notice count could not grow during the wait below.
    student.StartHandling();
    TeacherFigures figures;
    const Clock::time_point start = Clock::now();
    for (int round = 0; round < rounds; ++round)
    {
        // Rounds are timed from the common start, so delays do not add up. If round 2 ends at 9 s,
        // round 3, due at 7.5 s, begins at once.
        std::this_thread::sleep_until(start + std::chrono::milliseconds(round * intervalMs));
        // Tested after the sleep and before counting, so a round that would begin too late appears
        // in neither the rounds nor the successes.
        if (Clock::now() - start >= std::chrono::duration<double>(seconds))
            break;
        ++figures.rounds;
        std::vector<Strings> records;
        figures.lists += teacher.ListClients(true, false, records) == 0 ? 1 : 0;
        // Read before the request goes out, so a notice that arrives before WaitUntil starts still
        // counts. When Notify fails, the wait is skipped.
        const size_t notices = student.Notices();
        figures.notices += teacher.Notify({studentId}) &&
                                   TestSupport::WaitUntil([&] { return student.Notices() > notices; }, kNoticeWaitMs)
                               ? 1
                               : 0;
        // Each of the four figures grows by one at most per round, so figures.rounds is the full
        // score for each.
        figures.fileRequests += teacher.RequestFiles({studentId}) == 0 ? 1 : 0;
        figures.sends += teacher.SendFiles({studentId}, {{"handout", "a page of the lesson"}}) == 0 ? 1 : 0;
    }
    student.StopHandling();
    WriteValue(channel, figures);
}

// The costliest requests: every id the same, as many as a datagram holds.
Strings Costliest(const std::string& tag, int ids, bool counted)
{
    // With 3 ids and counted set, the message is the tag, "3", "1", "1", "1", "0"; without counted
    // it is the tag and the three "1".
    Strings message = {tag};
    if (counted)
        message.push_back(std::to_string(ids));
    message.insert(message.end(), static_cast<size_t>(ids), "1");
    if (counted)
        message.push_back("0");
    return message;
}

// One line of the results. The sender decides which ClassroomFlood constructor is used, if any:
// NONE reads none of the fields below it, and CLIENT does not read addresses.
struct FloodRow
{
    std::string name;
    enum Sender
    {
        NONE,      // no flood: the teacher alone
        STRANGERS, // senders that never joined
        CLIENT     // a copy that joined, without the role
    } sender;
    uint32_t firstIp;
    int addresses;
    std::vector<Strings> messages;
    int perSecond;
};
} // namespace

// The child's function captures its arguments by value, so it does not depend on the caller's
// references. Rounds and interval are also kept here, for the time limit in Wait.
TeacherRounds::TeacherRounds(const sockaddr_in& server, uint32_t teacherIp, uint32_t studentIp,
                             const std::string& digest, int rounds, int intervalMs, double seconds) :
    m_Rounds(rounds),
    m_IntervalMs(intervalMs),
    m_Process(
        [=](int channel) { RunTeacher(server, teacherIp, studentIp, digest, rounds, intervalMs, seconds, channel); })
{
}

// False covers a timeout, a failed channel and a copy that was not admitted alike.
bool TeacherRounds::WaitReady()
{
    bool ready = false;
    return ReadValue(m_Process.Channel(), ready, kReadyWaitMs) && ready;
}

// Separate from WaitReady so that the caller can bring up a flood between the admission and the
// first round.
bool TeacherRounds::Begin()
{
    return WriteValue(m_Process.Channel(), true);
}

// For ten rounds 2.5 s apart the limit is 25 s, forty reply waits and a 10 s margin. Figures alone
// are not enough: the process must also pass its own Wait.
bool TeacherRounds::Wait(TeacherFigures& figures)
{
    // A round that gets no answer waits for each of its four.
    const int longest = m_Rounds * (m_IntervalMs + 4 * TestSupport::StrictCopy::kReplyWaitMs) + kReportMarginMs;
    return ReadValue(m_Process.Channel(), figures, longest) && m_Process.Wait(kReportMarginMs);
}

// Throws when a process or a flood fails, which leaves the remaining rows unmeasured.
void MeasureTeacherUnderFloods(const std::string& binary)
{
    PrintHeading("A teacher's requests under floods it did not send: " + Grouped(kRounds) + " rounds " +
                 Fixed(kRoundIntervalMs / 1000.0, 1) + " s apart within " + Fixed(kFloodSeconds, 0) + " s of each");
    // One server serves all rows, started with the same digest the teacher later presents for its
    // role.
    ServerUnderTest server(binary, kTimeoutSeconds, kTeacherDigest);
    const Strings request = Costliest(QVTag::RequestFiles, kRequestedIds, true);
    const Strings notify = Costliest(QVTag::NotifyClients, kNotifiedIds, false);
    const std::string strangers = " from " + Grouped(kStrangerAddresses) + " addresses that are no client, " +
                                  Grouped(kStrangerPerSecond) + " a second";
    const std::string neighbour = " of the teacher's address, " + Grouped(kNeighbourPerSecond) + " a second";
    // The first row is the baseline. The last two send the same messages from the same address at
    // the same rate and differ only in whether the sender has joined.
    const FloodRow rows[] = {
        {"no flood", FloodRow::NONE, 0, 0, {}, 0},
        {"RequestFiles naming " + Grouped(kRequestedIds) + " ids" + strangers,
         FloodRow::STRANGERS,
         kFirstStrangerIp,
         kStrangerAddresses,
         {request},
         kStrangerPerSecond},
        {"NotifyClients naming " + Grouped(kNotifiedIds) + " ids" + strangers,
         FloodRow::STRANGERS,
         kFirstStrangerIp,
         kStrangerAddresses,
         {notify},
         kStrangerPerSecond},
        {"both from another port (no client)" + neighbour,
         FloodRow::STRANGERS,
         kTeacherIp,
         1,
         {request, notify},
         kNeighbourPerSecond},
        {"both from a client on another port" + neighbour,
         FloodRow::CLIENT,
         kTeacherIp,
         1,
         {request, notify},
         kNeighbourPerSecond},
    };
    for (const FloodRow& row : rows)
    {
        TeacherRounds teacher(server.Address(), kTeacherIp, kStudentIp, kTeacherDigest, kRounds, kRoundIntervalMs,
                              kCountedSeconds);
        // Admission is finished before any flood exists, so the figures show the requests alone
        // and not the joining.
        if (!teacher.WaitReady())
            throw std::runtime_error("the teacher or its student was not admitted");
        // Stays null for the row without a flood; the tests below rely on that.
        std::unique_ptr<ClassroomFlood> flood;
        if (row.sender == FloodRow::STRANGERS)
            flood.reset(new ClassroomFlood(server.Address(), row.firstIp, row.addresses, row.messages, row.perSecond,
                                           kFloodSeconds));
        else if (row.sender == FloodRow::CLIENT)
            flood.reset(
                new ClassroomFlood(server.Address(), row.firstIp, "", row.messages, row.perSecond, kFloodSeconds));
        // The flood has to be ready before Begin, or the first rounds could run on an unloaded
        // server and raise the figures.
        if (flood && !flood->WaitReady())
            throw std::runtime_error("the flood did not begin");
        TeacherFigures figures;
        if (!teacher.Begin() || !teacher.Wait(figures))
            throw std::runtime_error("the teacher's process failed");
        const double rate = flood ? flood->WaitRate() : 0;
        const std::string prefix = "teacher under flood, " + row.name + ": ";
        // The rounds actually begun, which can be fewer than kRounds when slow answers push the
        // later ones past kCountedSeconds.
        const std::string of = " of " + Grouped(figures.rounds);
        if (flood)
            PrintFigure(prefix + "datagrams sent per second", Fixed(rate, 0));
        PrintFigure(prefix + "lists answered", Grouped(figures.lists) + of, kTargetAnswered);
        PrintFigure(prefix + "notices delivered", Grouped(figures.notices) + of, kTargetAnswered);
        PrintFigure(prefix + "file requests answered", Grouped(figures.fileRequests) + of, kTargetAnswered);
        PrintFigure(prefix + "sends of files answered", Grouped(figures.sends) + of, kTargetAnswered);
    }
}

} // namespace Bench
