// The real program at sizes that take real seconds: a log that moves aside
// between two downloads, and a status reply of 20,000 clients read by the
// command line.
#include "Projects/Quorvis/Server/Tests/ProgramTestFixture.h"

#include "Protocol/ProtocolText.h"
#include "Protocol/QVServerAddress.h"
#include "Protocol/QuorvisManagerClient.h"
#include "TestSupport/TempEnv.h"
#include "Utils/StdStringFunctions.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>
#include <sys/stat.h>

namespace {

bool Exists(const std::string& path)
{
    struct stat info;
    return ::stat(path.c_str(), &info) == 0;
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
