// The real program at sizes that take real seconds: a log that moves aside
// between two downloads, a full log downloaded while the server answers, and a
// status reply of 20,000 clients read by the command line.
#include "Projects/Quorvis/Server/Tests/ProgramTestFixture.h"

#include "Protocol/ProtocolText.h"
#include "Protocol/QVServerAddress.h"
#include "Protocol/QuorvisManagerClient.h"
#include "TestSupport/TempEnv.h"
#include "Utils/StdStringFunctions.h"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>
#include <sys/stat.h>
#include <sys/types.h>

namespace {

bool Exists(const std::string& path)
{
    struct stat info;
    return ::stat(path.c_str(), &info) == 0;
}

// The file's inode (0 when there is none): a move of the log gives the name another file.
ino_t Inode(const std::string& path)
{
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 ? info.st_ino : 0;
}

// The process's peak resident memory (VmHWM) in kilobytes; -1 when unknown.
long PeakKilobytes(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0)
            return std::atol(line.c_str() + 6);
    return -1;
}

// Manager comments of nearly a datagram each: the log reaches its 32 MB in seconds.
std::string CommentText(int number)
{
    return "comment " + std::to_string(number) + " " + std::string(4000, 'c');
}

class OutsiderSlowTest : public QuorvisProgramTest
{
protected:
    void Comment(RawUdpPeer& manager, int number)
    {
        ASSERT_EQ(Ask(manager, {QVTag::LogCommentRequest, CommentText(number)}, QVTag::Acknowledgement).size(), 1u);
    }

    // Comments a batch at a time (each batch acknowledged before the next goes)
    // until done() holds; false when an acknowledgement did not come.
    bool CommentUntil(RawUdpPeer& manager, int& written, const std::function<bool()>& done)
    {
        const int kBatch = 32;
        while (!done())
        {
            for (int i = 0; i < kBatch; ++i)
                if (!manager.Send({QVTag::LogCommentRequest, CommentText(++written)}, m_Server.Endpoint()))
                    return false;
            Datagram acknowledgement;
            for (int i = 0; i < kBatch; ++i)
                if (!manager.ReceiveTag(QVTag::Acknowledgement, acknowledgement, kReplyWaitMs))
                    return false;
        }
        return true;
    }

    // The manager client's download from the first line on: the lines it brought,
    // counted as the control panel counts them (the file ends with the empty last
    // line of the log, then a line end).
    std::vector<std::string> Download(int firstLine, const std::string& name, Error* result = nullptr)
    {
        const std::string path = std::string(std::getenv("TMPDIR")) + "/" + name;
        QuorvisManagerClient manager{QVServerAddress(ServerText())};
        const Error error = manager.DownloadLog(std::wstring(path.begin(), path.end()), firstLine);
        if (result)
            *result = error;
        else
            EXPECT_FALSE(error.IsError()) << error.GetCode() << " " << ToUTF8(error.GetDetail());
        std::vector<std::string> lines;
        if (!Exists(path))
            return lines;
        // The last two pieces are the log's empty last line and the empty rest after it.
        Tokenize(TestSupport::ReadFile(path), "\n", lines, false);
        for (int piece = 0; piece < 2 && !lines.empty() && lines.back().empty(); ++piece)
            lines.pop_back();
        return lines;
    }
};

// A manager reads the log in two pieces with two 32 MB moves of the file between
// them: every comment arrives once and in order, the second piece starting where
// the first ended (in the older moved file, then the newer one and the current
// file), and a piece asked for past the end comes at once, empty.
TEST_F(OutsiderSlowTest, EveryLineArrivesOnceAcrossAMoveOfTheLog)
{
    StartServer();
    RawUdpPeer manager;
    int written = 0;
    while (written < 50)
        Comment(manager, ++written);
    const std::vector<std::string> first = Download(1, "first.log");
    ASSERT_FALSE(first.empty());

    const std::string older = QuorvisServerRunner::LogPath() + ".2";
    const int kMostComments = 25000; // about 100 MB, more than two caps
    while (!Exists(older) && written < kMostComments)
        Comment(manager, ++written);
    ASSERT_TRUE(Exists(older));
    for (int more = 0; more < 20; ++more)
        Comment(manager, ++written);
    const int next = static_cast<int>(first.size()) + 1;
    const std::vector<std::string> second = Download(next, "second.log");
    ASSERT_FALSE(second.empty());
    // The rest of the older moved file comes first: the separator of comment 51.
    EXPECT_TRUE(Contains(second.front(), std::string(69, '-'))) << second.front().substr(0, 80);

    std::vector<int> numbers;
    const std::string mark = "  : Comment: comment ";
    for (const std::vector<std::string>* piece : {&first, &second})
        for (const std::string& line : *piece)
        {
            const size_t at = line.find(mark);
            if (at != std::string::npos)
                numbers.push_back(std::atoi(line.c_str() + at + mark.size()));
        }
    ASSERT_EQ(numbers.size(), static_cast<size_t>(written));
    for (int i = 0; i < written; ++i)
        ASSERT_EQ(numbers[static_cast<size_t>(i)], i + 1);

    // Past the end: no lines and no failure, without a wait. A download whose frame did
    // not come would wait out the frame's deadline and fail: the empty frame answered it.
    Error past;
    EXPECT_TRUE(Download(next + static_cast<int>(second.size()) + 10, "third.log", &past).empty());
    EXPECT_FALSE(past.IsError()) << past.GetCode();
}

// A full log (three moved files and the one being written, 32 MB each) is sent from
// its files as the manager reads it: the server's memory does not grow by the
// log, PINGs are answered while the frame is half read, and the frame is the log
// as it stood when asked for, whole and with its digest, although the log moved
// on meanwhile and the oldest file it was read from is gone.
TEST_F(OutsiderSlowTest, AFullLogIsSentFromItsFilesWhileTheServerAnswers)
{
    StartServer();
    RawUdpPeer manager, pinger("127.0.0.3");
    int written = 0;
    const std::string path = QuorvisServerRunner::LogPath();
    const std::vector<std::string> kept = {path + ".3", path + ".2", path + ".1", path};
    ASSERT_TRUE(CommentUntil(manager, written, [&] { return Exists(kept[0]); }));
    // What the download must bring: the files as they are now, oldest first.
    std::string expected;
    for (const std::string& file : kept)
        expected += TestSupport::ReadFile(file);
    ASSERT_GT(expected.size(), 3u * 32 * 1024 * 1024);
    const long peakBefore = PeakKilobytes(m_Server.Pid());
    ASSERT_GT(peakBefore, 0);

    ASSERT_EQ(Ask(manager, {QVTag::OpenStreamLinkRequest}, QVTag::Acknowledgement), Strings{QVTag::Acknowledgement});
    std::unique_ptr<RawTcpStream> link = RawTcpStream::Connect("127.0.0.1", m_Server.Port(), manager.Ip());
    ASSERT_TRUE(link);
    ASSERT_TRUE(manager.Send({QVTag::SendLogRequest, QVProtocol::kProtocolVersionText, "1"}, m_Server.Endpoint()));
    const std::string frame = TestSupport::PackFrame(expected);
    std::string().swap(expected);
    std::string header, first;
    ASSERT_TRUE(link->ReceiveExactly(8, header, kReplyWaitMs));
    ASSERT_EQ(header, frame.substr(0, 8));
    ASSERT_TRUE(link->ReceiveExactly(1024 * 1024, first, kReplyWaitMs));
    // The server does not hold the log: its peak memory grew by far less than a file.
    EXPECT_LT(PeakKilobytes(m_Server.Pid()) - peakBefore, 16 * 1024) << "kilobytes";

    // Half read: the server answers, and the log moves on (its oldest file replaced).
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(Ask(pinger, {QVTag::Ping}, QVTag::Ping).size(), 3u) << i;
    const ino_t moved = Inode(kept[2]);
    ASSERT_TRUE(CommentUntil(manager, written, [&] { return Inode(kept[2]) != moved; }));
    ASSERT_EQ(Ask(pinger, {QVTag::Ping}, QVTag::Ping).size(), 3u);

    std::string rest;
    ASSERT_TRUE(link->ReceiveExactly(frame.size() - 8 - first.size(), rest, kReplyWaitMs));
    EXPECT_EQ(frame.compare(8, first.size(), first), 0);
    EXPECT_EQ(frame.compare(8 + first.size(), std::string::npos, rest), 0)
        << "the frame differs from the log as it was asked for";
    EXPECT_TRUE(link->WaitForClose(kReplyWaitMs));
}

// 20,000 copies join from twenty loopback addresses; the command line's status
// printout lists every one of them.
TEST_F(OutsiderSlowTest, TheCommandLineListsEveryClientOfALargeServer)
{
    StartServer();
    // As many copies an address as the server lets one address hold.
    const int kAddresses = 20;
    const int kPerAddress = 1000;
    const uint16_t kFirstPort = 41000;
    int joined = 0;
    for (int address = 1; address <= kAddresses; ++address)
    {
        const std::string ip = "127.0.50." + std::to_string(address);
        // Each copy joins from a port of its own and then goes quiet; a port
        // something else holds is passed over.
        for (int port = kFirstPort, here = 0; here < kPerAddress && port < 65536; ++port)
        {
            std::unique_ptr<RawUdpPeer> copy;
            try
            {
                copy = std::make_unique<RawUdpPeer>(ip, static_cast<uint16_t>(port));
            }
            catch (const std::runtime_error&)
            {
                continue;
            }
            ASSERT_EQ(Join(*copy, "NOID"), std::to_string(++joined));
            ++here;
        }
    }
    const ProgramRun query = Run({"-query", ServerText()});
    EXPECT_EQ(query.exitCode, 0) << query.err;
    EXPECT_EQ(query.err, "");
    EXPECT_TRUE(Contains(query.out, " copies: " + std::to_string(joined) + ","));
    EXPECT_EQ(std::count(query.out.begin(), query.out.end(), '\n'), joined + 1);
}

} // namespace
