// The server's log file on its own: where it may be written, what a full disk
// leaves of it, the numbering of its lines across a move of the file, and a
// download of it as it stood when asked for.
#include "Projects/Quorvis/Server/QuorvisLogDownload.h"
#include "Projects/Quorvis/Server/QuorvisLogger.h"
#include "TestSupport/QuorvisServerRunner.h"
#include "TestSupport/StandardErrorCapture.h"
#include "TestSupport/TempEnv.h"
#include "Utils/StdStringFunctions.h"

#include <csignal>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <regex>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Strings = std::vector<std::string>;
const char kHeader[] = "Marovant Quorvis header";

std::string LogPath()
{
    return TestSupport::QuorvisServerRunner::LogPath();
}

std::string LogFolder()
{
    const std::string path = LogPath();
    return path.substr(0, path.rfind('/'));
}

bool Exists(const std::string& path)
{
    struct stat info;
    return ::lstat(path.c_str(), &info) == 0;
}

// The file's lines, without the empty piece after its last line end.
Strings Lines(const std::string& path)
{
    Strings lines;
    if (!Exists(path))
        return lines;
    Tokenize(TestSupport::ReadFile(path), "\n", lines, false);
    if (!lines.empty() && lines.back().empty())
        lines.pop_back();
    return lines;
}

std::string Joined(const Strings& lines)
{
    return Join(lines.begin(), lines.end(), std::string("\n"));
}

std::string Line(int number)
{
    return "line " + std::to_string(number) + " " + std::string(40, 'x');
}

// A download of the log from the line on, as the server starts one: the kept files
// as they stand, the line looked for a piece at a time. Null when the logger has
// no file.
std::unique_ptr<QuorvisLogDownload> StartDownload(QuorvisLogger& logger, int from)
{
    std::vector<QuorvisLogger::KeptFile> files;
    std::string reason;
    if (!logger.GetKeptFiles(files, reason))
        return nullptr;
    std::unique_ptr<QuorvisLogDownload> download(new QuorvisLogDownload(std::move(files), logger.GetEmptyings(), from));
    while (!download->Seek())
    {
    }
    return download;
}

// The payload, read in the pieces a frame goes out in; false when a read failed.
bool ReadPayload(QuorvisLogDownload& download, std::string& payload)
{
    payload.assign(static_cast<size_t>(download.GetLength()), '\0');
    const size_t kPiece = 4096;
    for (size_t at = 0; at < payload.size(); at += kPiece)
        if (!download.Read(at, reinterpret_cast<unsigned char*>(&payload[at]), std::min(kPiece, payload.size() - at)))
            return false;
    return true;
}

// Three moves of the file with two moved files kept: the lines of the first file
// are gone, those of the two kept and the current one are read from any line on,
// numbered on from the first file's, and a line past the end gives nothing.
TEST(ServerLogTest, LinesAreNumberedOnAcrossEveryMoveOfTheFile)
{
    const std::string newer = LogPath() + QuorvisLogger::kRotatedSuffix;
    const std::string older = LogPath() + ".2";
    QuorvisLogger logger(kHeader, 1000, QuorvisLogger::PrefixSource(), 2);
    ASSERT_TRUE(logger.IsOpen()) << logger.GetFailure();
    Strings gone;
    int written = 0;
    auto write = [&] {
        logger.WriteLine(Line(++written));
        logger.Flush();
    };
    // Until the first file is moved, then until it has gone from the older name too.
    while (!Exists(newer))
    {
        write();
        if (!Exists(newer))
            gone = Lines(LogPath());
    }
    while (!Exists(older) || Lines(older).at(1) == gone.at(1))
        write();
    write();

    Strings kept;
    std::vector<int> sizes;
    for (const std::string& path : {older, newer, LogPath()})
    {
        const Strings lines = Lines(path);
        ASSERT_EQ(lines.front(), kHeader) << path;
        sizes.push_back(static_cast<int>(lines.size()));
        kept.insert(kept.end(), lines.begin(), lines.end());
    }
    // The line end of the last line gives one more, empty, line.
    kept.push_back("");
    const int first = static_cast<int>(gone.size()) + 1;
    const int last = first + static_cast<int>(kept.size()) - 1;
    std::vector<int> froms = {-3, 1, first - 1, last - 1, last, last + 1, last + 50};
    // Each file's first and last line and the lines around them.
    for (int begin = first, i = 0; i < 3; begin += sizes[static_cast<size_t>(i)], ++i)
        for (const int at : {begin, begin + 1, begin + sizes[static_cast<size_t>(i)] - 1})
            froms.push_back(at);
    for (const int from : froms)
    {
        SCOPED_TRACE(from);
        const size_t skip = static_cast<size_t>(std::min(std::max(from - first, 0), last + 1 - first));
        const Strings expected(kept.begin() + static_cast<std::ptrdiff_t>(skip), kept.end());
        const std::unique_ptr<QuorvisLogDownload> download = StartDownload(logger, from);
        ASSERT_TRUE(download);
        ASSERT_EQ(download->GetFailure(), "");
        std::string payload;
        ASSERT_TRUE(ReadPayload(*download, payload));
        EXPECT_EQ(download->GetLines(), static_cast<int>(expected.size()));
        EXPECT_EQ(payload, Joined(expected));
    }
}

// A download is the log as it stood when it was asked for: lines written and moves
// of the file after that change nothing of it. A file emptied where it stands (the
// log reopened) cannot give its old lines: the download fails, and says why,
// rather than send other bytes under the length it gave.
TEST(ServerLogTest, ADownloadIsTheLogAsItStoodWhenAskedFor)
{
    struct Case
    {
        const char* what;
        std::function<void(QuorvisLogger&)> meanwhile;
        bool whole;
    };
    const std::string older = LogPath() + ".2";
    const std::vector<Case> cases = {
        {"more lines written",
         [](QuorvisLogger& logger) {
             for (int i = 0; i < 5; ++i)
                 logger.WriteLine(Line(100 + i));
             logger.Flush();
         },
         true},
        {"the file moved aside twice",
         [&](QuorvisLogger& logger) {
             for (int i = 0; !Exists(older); ++i)
             {
                 logger.WriteLine(Line(100 + i));
                 logger.Flush();
             }
         },
         true},
        {"the log reopened", [](QuorvisLogger& logger) { logger.Open(); }, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        for (const std::string& moved : {LogPath() + QuorvisLogger::kRotatedSuffix, older})
            ::unlink(moved.c_str());
        QuorvisLogger logger(kHeader, 1000, QuorvisLogger::PrefixSource(), 2);
        for (int i = 1; i <= 15; ++i)
            logger.WriteLine(Line(i));
        const std::unique_ptr<QuorvisLogDownload> download = StartDownload(logger, 1);
        ASSERT_TRUE(download);
        const std::string asked = TestSupport::ReadFile(LogPath());
        c.meanwhile(logger);
        std::string payload;
        EXPECT_EQ(ReadPayload(*download, payload), c.whole);
        if (c.whole)
            EXPECT_EQ(payload, asked);
        else
            EXPECT_EQ(download->GetFailure(), "the log was emptied while it was sent");
    }
}

// A place the log would be written through, or a folder others may write in:
// refused. The lines go to standard error, which says why once.
TEST(ServerLogTest, TheFileIsNeverWrittenThroughALinkOrInAFolderOthersMayWrite)
{
    const std::string folder = LogFolder();
    const std::string target = std::string(std::getenv("TMPDIR")) + "/target";
    struct Case
    {
        const char* what;
        std::function<void()> plant;
        const char* reason;
    };
    const std::vector<Case> cases = {
        {"a symbolic link", [&] { ASSERT_EQ(::symlink(target.c_str(), LogPath().c_str()), 0); }, "symbolic link"},
        {"a hard link", [&] { ASSERT_EQ(::link(target.c_str(), LogPath().c_str()), 0); }, "another name"},
        {"a pipe", [&] { ASSERT_EQ(::mkfifo(LogPath().c_str(), 0600), 0); }, "not a plain file"},
        {"a folder", [&] { ASSERT_EQ(::mkdir(LogPath().c_str(), 0700), 0); }, "Is a directory"},
        {"a folder others may write in", [&] { ASSERT_EQ(::chmod(folder.c_str(), 0777), 0); },
         "other users may write in the folder"},
        {"a linked folder",
         [&] {
             const std::string elsewhere = folder + "-elsewhere";
             ASSERT_EQ(::rename(folder.c_str(), elsewhere.c_str()), 0);
             ASSERT_EQ(::symlink(elsewhere.c_str(), folder.c_str()), 0);
         },
         "symbolic link"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        TestSupport::RemoveTree(folder);
        TestSupport::RemoveTree(folder + "-elsewhere");
        ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
        TestSupport::WriteFile(target, "precious\n");
        c.plant();
        TestSupport::StandardErrorCapture err;
        {
            QuorvisLogger logger(kHeader);
            EXPECT_FALSE(logger.IsOpen());
            EXPECT_NE(logger.GetFailure().find(c.reason), std::string::npos) << logger.GetFailure();
            logger.WriteLine("a line");
            logger.Flush();
            logger.Open();
            logger.WriteLine("another line");
            EXPECT_FALSE(StartDownload(logger, 1));
        }
        const std::string said = err.Text();
        EXPECT_EQ(TestSupport::ReadFile(target), "precious\n");
        const std::string sentence = "The log file cannot be written: the log goes to standard error only\n";
        EXPECT_EQ(said.find(sentence), said.rfind(sentence)) << said;
        EXPECT_NE(said.find(sentence), std::string::npos) << said;
        EXPECT_NE(said.find("a line\n"), std::string::npos);
        EXPECT_NE(said.find("another line\n"), std::string::npos);
    }
}

// Writes that the disk refuses lose whole lines only; they are counted, written
// as one line when the disk takes lines again, and do not count towards the
// size at which the file is moved. Each change is said once on standard error.
TEST(ServerLogTest, AFullDiskLosesWholeLinesOnlyAndTheLogCarriesOnWhenThereIsRoom)
{
    // A file size limit makes the disk full for this process.
    std::signal(SIGXFSZ, SIG_IGN);
    TestSupport::StandardErrorCapture err;
    const uint64_t cap = 3000;
    QuorvisLogger logger(kHeader, cap, [] { return std::string("(7)  : "); });
    ASSERT_TRUE(logger.IsOpen());
    const rlimit full = {1000, RLIM_INFINITY};
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &full), 0);
    // Twice the cap: with the refused bytes counted the file would have moved.
    const int kWritten = 120;
    for (int i = 1; i <= kWritten; ++i)
    {
        logger.WriteLine(Line(i));
        if (i % 4 == 0)
            logger.Flush();
    }
    const Strings kept = Lines(LogPath());
    const rlimit room = {RLIM_INFINITY, RLIM_INFINITY};
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &room), 0);
    logger.WriteLine("after");
    logger.Flush();
    const std::string said = err.Text();

    EXPECT_FALSE(Exists(LogPath() + QuorvisLogger::kRotatedSuffix));
    const std::string text = TestSupport::ReadFile(LogPath());
    ASSERT_EQ(text.back(), '\n');
    const Strings lines = Lines(LogPath());
    ASSERT_GE(kept.size(), 2u);
    ASSERT_EQ(lines.size(), kept.size() + 2);
    for (size_t i = 1; i < kept.size(); ++i)
        EXPECT_EQ(lines[i], Line(static_cast<int>(i)));
    const int lost = kWritten - static_cast<int>(kept.size() - 1);
    EXPECT_EQ(lines[kept.size()], "(7)  : " + std::to_string(lost) + " log lines lost: disk full");
    EXPECT_EQ(lines.back(), "after");
    EXPECT_EQ(said.find("Writing the log file failed"), said.rfind("Writing the log file failed")) << said;
    EXPECT_NE(said.find("Writing the log file failed"), std::string::npos) << said;
    EXPECT_NE(said.find("The log file is written again: " + std::to_string(lost) + " log lines were lost"),
              std::string::npos)
        << said;

    // The file moves once what it holds reaches the cap.
    for (int i = 0; i < kWritten && !Exists(LogPath() + QuorvisLogger::kRotatedSuffix); ++i)
        logger.WriteLine(Line(i));
    logger.Flush();
    EXPECT_TRUE(Exists(LogPath() + QuorvisLogger::kRotatedSuffix));
}

} // namespace
