// The real program against outsiders, a local user and a full disk: where its log
// may go, what a full disk leaves of it, what the log limiter lets a decoy hide,
// how many entries one address may hold, and who may stop a teacher's requests.
#include "Projects/Quorvis/Server/Tests/ProgramTestFixture.h"

#include "TestSupport/StrictCopy.h"
#include "TestSupport/TempEnv.h"

#include <csignal>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <regex>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {

using TestSupport::ReadFile;

// The file the server wrote its log to when it found no folder of its own.
const char kSharedFallback[] = "/tmp/QuorvisV7.log";

int CountWith(const std::vector<std::string>& lines, const std::string& part)
{
    int count = 0;
    for (const std::string& line : lines)
        count += Contains(line, part) ? 1 : 0;
    return count;
}

int CountWith(const std::string& text, const std::string& part)
{
    int count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

std::string LogFolder()
{
    const std::string path = QuorvisServerRunner::LogPath();
    return path.substr(0, path.rfind('/'));
}

std::string Temporary(const std::string& name)
{
    return std::string(std::getenv("TMPDIR")) + "/" + name;
}

// What a path is now, to tell that nothing touched it.
struct Trace
{
    bool exists = false;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified = {};

    explicit Trace(const std::string& path)
    {
        struct stat info;
        exists = ::lstat(path.c_str(), &info) == 0;
        if (exists)
        {
            inode = info.st_ino;
            size = info.st_size;
            modified = info.st_mtim;
        }
    }
    bool operator==(const Trace& other) const
    {
        return exists == other.exists && inode == other.inode && size == other.size &&
               modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec;
    }
};

class OutsiderTest : public QuorvisProgramTest
{
protected:
    // The log comment's acknowledgement: the server handled it (and logged it).
    void Comment(RawUdpPeer& manager, const std::string& text)
    {
        ASSERT_EQ(Ask(manager, {QVTag::LogCommentRequest, text}, QVTag::Acknowledgement).size(), 1u) << text;
    }
};

const char kCannotWrite[] = "The log file cannot be written: the log goes to standard error only";

// Where the log cannot be written, the server logs to standard error, says so
// once, and writes nothing through a link or anywhere else; a manager asking for
// the log hears the server's own reason.
TEST_F(OutsiderTest, ALogThatCannotBeWrittenGoesToStandardErrorAndNowhereElse)
{
    struct Case
    {
        const char* what;
        std::function<void()> prepare;
        std::string reason;
    };
    const std::string target = Temporary("precious");
    const std::vector<Case> cases = {
        {"a link planted where the file would go",
         [&] {
             TestSupport::WriteFile(target, "precious\n");
             ASSERT_EQ(::symlink(target.c_str(), QuorvisServerRunner::LogPath().c_str()), 0);
         },
         "symbolic link"},
        {"a logs folder without write permission",
         [&] {
             ASSERT_EQ(::chmod(LogFolder().c_str(), 0555), 0);
             m_Server.KeepFilePermissions();
         },
         "Permission denied"},
        {"no logs folder to be had",
         [&] {
             // A file where the logs and the documents folders would be made.
             TestSupport::WriteFile(Temporary("blocker"), "");
             ::setenv("QV_LOG_DIR", Temporary("blocker/logs").c_str(), 1);
             ::setenv("XDG_DOCUMENTS_DIR", Temporary("blocker/docs").c_str(), 1);
         },
         "no logs folder could be made"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::string logs = std::getenv("QV_LOG_DIR");
        ::mkdir(logs.c_str(), 0700);
        ::mkdir(LogFolder().c_str(), 0700);
        const Trace shared(kSharedFallback);
        c.prepare();
        StartServer();
        RawUdpPeer client;
        EXPECT_EQ(Join(client, "UID-1"), "1");
        const ProgramRun dump = Run({"-dumplog", Temporary("copy.log"), ServerText()});
        EXPECT_EQ(dump.out, "Unable to obtain log file\n");
        EXPECT_TRUE(Contains(dump.err, "The server has no log file")) << dump.err;
        EXPECT_TRUE(Contains(dump.err, c.reason)) << dump.err;
        EXPECT_FALSE(Contains(dump.err, "No answer")) << dump.err;
        EXPECT_EQ(dump.exitCode, 1);
        EXPECT_EQ(m_Server.Stop(SIGTERM), 0);

        const std::string said = m_Server.Stderr();
        EXPECT_EQ(CountWith(said, kCannotWrite), 1) << said;
        EXPECT_TRUE(Contains(said, c.reason)) << said;
        EXPECT_TRUE(Contains(said, " : Adding client id: 1\n")) << said;
        EXPECT_EQ(ReadFile(target), "precious\n");
        EXPECT_TRUE(Trace(kSharedFallback) == shared);
        ::unlink(QuorvisServerRunner::LogPath().c_str());
        ::chmod(LogFolder().c_str(), 0700);
        ::setenv("QV_LOG_DIR", logs.c_str(), 1);
    }
}

// A full disk (a file size limit on the server) loses whole lines only; once
// there is room again the log says how many, and goes on. The manager's copy is
// the same whole-line file.
TEST_F(OutsiderTest, AFullDiskLosesWholeLinesAndTheLogGoesOnWhenThereIsRoom)
{
    StartServer();
    RawUdpPeer manager;
    Comment(manager, "before");
    const std::string path = QuorvisServerRunner::LogPath();
    const off_t before = static_cast<off_t>(ReadFile(path).size());
    // Room for the separator of the first comment, not for its text.
    const rlimit full = {static_cast<rlim_t>(before) + 100, RLIM_INFINITY};
    ASSERT_EQ(::prlimit(m_Server.Pid(), RLIMIT_FSIZE, &full, nullptr), 0);
    const int kLost = 5;
    for (int i = 1; i <= kLost; ++i)
        Comment(manager, "lost " + std::to_string(i) + " " + std::string(100, 'x'));
    const rlimit room = {RLIM_INFINITY, RLIM_INFINITY};
    ASSERT_EQ(::prlimit(m_Server.Pid(), RLIMIT_FSIZE, &room, nullptr), 0);
    Comment(manager, "after");

    const std::string text = ReadFile(path);
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.back(), '\n');
    const std::vector<std::string> lines = QuorvisServerRunner::LogLines();
    // Every line is whole: a separator of 69 dashes, or a comment with its padding.
    const std::regex dashes(R"(\(\d+\)  : (-+))");
    for (const std::string& line : lines)
    {
        std::smatch separator;
        const bool cutSeparator =
            std::regex_match(line, separator, dashes) && separator[1].length() != 42 && separator[1].length() != 69;
        EXPECT_FALSE(cutSeparator || (Contains(line, "lost ") && !Contains(line, std::string(100, 'x')))) << line;
    }
    // Two lines a comment; those that are not in the file are counted.
    const int kept = CountWith(lines, "lost ") + CountWith(lines, std::string(69, '-')) - 2;
    const int lostLines = 2 * kLost - kept;
    EXPECT_EQ(CountWith(lines, "  : " + std::to_string(lostLines) + " log lines lost: disk full"), 1) << text;
    EXPECT_TRUE(Contains(lines.back(), "  : Comment: after"));
    const std::string said = m_Server.Stderr();
    EXPECT_EQ(CountWith(said, "Writing the log file failed"), 1) << said;
    EXPECT_EQ(CountWith(said, "The log file is written again: " + std::to_string(lostLines) + " log lines were lost"),
              1)
        << said;

    const std::string copy = Temporary("copy.log");
    const ProgramRun dump = Run({"-dumplog", copy, ServerText()});
    EXPECT_EQ(dump.exitCode, 0) << dump.err;
    EXPECT_TRUE(Contains(ReadFile(copy), "log lines lost: disk full\n"));
}

// A decoy at another port of the same address hides no refusal: the limiter
// counts an address's lines together, whatever the ports, so the real sender's
// ordinary start lines are counted with the decoy's, while every refusal of a
// licence is written with its sender, and the counts name no sender's text.
// Thousands of decoy senders leave a trace of the senders after them.
TEST_F(OutsiderTest, ALogLimiterDecoyHidesNeitherARefusalNorTheSendersAfterIt)
{
    StartServer();
    RawUdpPeer holder, decoy("127.0.0.9"), real("127.0.0.9");
    ASSERT_EQ(Join(holder, "LICENCE-1"), "1");
    // More starts than the address's budget of written starts for a minute.
    const int kDecoyStarts = 70;
    const int kWrittenStarts = 64;
    for (int i = 0; i < kDecoyStarts; ++i)
        ASSERT_EQ(Ask(decoy, SessionStartMessage("LICENCE-1"), QVTag::DuplicateIdRefusal).size(), 1u);
    ASSERT_EQ(Ask(real, SessionStartMessage("LICENCE-1"), QVTag::DuplicateIdRefusal).size(), 1u);
    const std::string from = real.Endpoint().Text();
    std::vector<std::string> lines = QuorvisServerRunner::LogLines();
    EXPECT_EQ(CountWith(lines, decoy.Endpoint().Text() + " : Client alive"), kWrittenStarts);
    EXPECT_EQ(CountWith(lines, from + " : Client alive"), 0);
    EXPECT_EQ(CountWith(lines, from + " : New client uid: LICENCE-1 at this address"), 1);
    EXPECT_EQ(CountWith(lines, from + " : Blocked client, two clients with same UID not allowed"), 1);
    // Every refusal of the licence is written, the decoy's too.
    EXPECT_EQ(CountWith(lines, "Blocked client, two clients with same UID not allowed"), kDecoyStarts + 1);

    // Decoys that fill the limiter's table, one sender each, then one more sender.
    const size_t kDecoys = 4096;
    for (size_t i = 0; i < kDecoys; ++i)
    {
        RawUdpPeer one("127.0." + std::to_string(16 + i / 250) + "." + std::to_string(1 + i % 250));
        ASSERT_TRUE(one.Send({QVTag::PollAnswer}, m_Server.Endpoint()));
    }
    RawUdpPeer later("127.0.40.1");
    ASSERT_TRUE(later.Send({QVTag::PollAnswer}, m_Server.Endpoint()));
    EXPECT_EQ(Ask(holder, {QVTag::Ping}, QVTag::Ping).size(), 3u);
    EXPECT_EQ(m_Server.Stop(SIGTERM), 0);
    lines = QuorvisServerRunner::LogLines();
    EXPECT_EQ(CountWith(lines, "senders of repeated lines in this minute: further senders are counted together; the "
                               "busiest addresses: "),
              1);
    EXPECT_EQ(CountWith(lines, "more lines from senders beyond the 4096 counted in the last minute"), 1);
    EXPECT_EQ(CountWith(lines, "Session start not written line by line (many starts this minute): " +
                                   std::to_string(kDecoyStarts + 1 - kWrittenStarts) +
                                   " more like this from 1 sender in the last minute (most from 127.0.0.9, several "
                                   "ports)"),
              1);
    for (const std::string& line : lines)
        EXPECT_FALSE(Contains(line, "more like this") && Contains(line, "LICENCE")) << line;
}

// One address holds at most 1,000 entries; the next copy there is refused with a
// logged reason while other addresses still join.
TEST_F(OutsiderTest, OneAddressHoldsAtMostItsShareOfTheList)
{
    StartServer();
    std::vector<std::unique_ptr<RawUdpPeer>> crowd;
    const int kShare = 1000;
    for (int i = 0; i < kShare; ++i)
    {
        crowd.push_back(std::make_unique<RawUdpPeer>("127.0.0.7"));
        ASSERT_EQ(Join(*crowd.back(), "NOID"), std::to_string(i + 1));
    }
    RawUdpPeer over("127.0.0.7"), elsewhere("127.0.0.8");
    EXPECT_EQ(Ask(over, SessionStartMessage("UID-OVER"), QVTag::ClosingNotice), Strings{QVTag::ClosingNotice});
    EXPECT_EQ(Join(elsewhere, "UID-ELSEWHERE"), std::to_string(kShare + 1));
    // Copies that read strictly: refused with a closing notice, or admitted.
    TestSupport::StrictCopy strictOver(m_Server.Endpoint(), "127.0.0.7", "UID-STRICT-OVER"),
        strictElsewhere(m_Server.Endpoint(), "127.0.0.8", "UID-STRICT-ELSEWHERE");
    EXPECT_EQ(strictOver.Join(), 0);
    EXPECT_EQ(strictOver.LastNotice(), TestSupport::StrictCopy::kNoticeClosed);
    EXPECT_EQ(strictElsewhere.Join(), kShare + 2);
    EXPECT_EQ(CountWith(QuorvisServerRunner::LogLines(),
                        over.Endpoint().Text() + " : Refused new client: its address already holds 1000 entries"),
              1);
}

// Only a teacher stops its own pending file requests; a stranger or a student
// stops nothing, gets 0 and leaves a log line. A receipt from a stranger is no news.
TEST_F(OutsiderTest, OnlyTheTeacherWhoseRequestsTheyAreStopsThem)
{
    m_Server.SetValue("Password", kDigest);
    StartServer();
    RawUdpPeer teacher, first, second, stranger("127.0.0.11"), otherStranger("127.0.0.12");
    ASSERT_EQ(Join(teacher, "T"), "1");
    ASSERT_EQ(Join(first, "S1"), "2");
    ASSERT_EQ(Join(second, "S2"), "3");
    ASSERT_EQ(Ask(teacher, {QVTag::TakeTeacherRole, kDigest}, QVTag::TeacherGranted).size(), 1u);
    // Files from both students: the first is asked at once and accepts, the
    // second's request waits its turn.
    ASSERT_TRUE(teacher.Send({QVTag::RequestFiles, "2", "2", "3", "0"}, m_Server.Endpoint()));
    Datagram request;
    ASSERT_TRUE(first.ReceiveTag(QVTag::FileRequest, request, kReplyWaitMs));
    ASSERT_TRUE(first.Send({QVTag::FileRequestAnswer, "1"}, m_Server.Endpoint()));
    ASSERT_EQ(Ask(teacher, {QVTag::Ping}, QVTag::Ping).size(), 3u);

    for (RawUdpPeer* other : {&stranger, &second})
        EXPECT_EQ(Ask(*other, {QVTag::StopRequestedFiles}, QVTag::StopRequestedFilesReply),
                  (Strings{QVTag::StopRequestedFilesReply, "0"}));
    ASSERT_TRUE(otherStranger.Send({QVTag::StreamReceipt, "1", "4"}, m_Server.Endpoint()));
    EXPECT_EQ(Ask(teacher, {QVTag::StopRequestedFiles}, QVTag::StopRequestedFilesReply),
              (Strings{QVTag::StopRequestedFilesReply, "1"}));

    const std::vector<std::string> lines = QuorvisServerRunner::LogLines();
    EXPECT_EQ(CountWith(lines, stranger.Endpoint().Text() +
                                   " : Refused to stop requested files: the sender has asked for none"),
              1);
    EXPECT_EQ(CountWith(lines,
                        second.Endpoint().Text() + " : Refused to stop requested files: the sender has asked for none"),
              1);
    EXPECT_EQ(CountWith(lines, otherStranger.Endpoint().Text() +
                                   " : Ignored a stream receipt from a sender that is no client"),
              1);
    EXPECT_EQ(CountWith(lines, "Client has confirmed receipt"), 0);
    // The second student was never asked: the teacher's own stop took its request.
    EXPECT_FALSE(second.ReceiveTag(QVTag::FileRequest, request, 0));
}

} // namespace
