/*
 * Measures whether sending out a full log holds up the server's other answers. It fills the log
 * through acknowledged comments, watches PING answers for a while without downloads, then watches
 * again while a child process downloads the log time after time. An echo loop in another process
 * is pinged alongside as a control: a gap seen in both points to the machine, one seen only at the
 * server points to the server. The downloading child passes each result over its channel, and the
 * parent collects them from inside the second watch, so the watch ends with the last result.
 */
#include "LogDownloads.h"

#include "BenchSetup.h"
#include "BenchSockets.h"
#include "ChildProcess.h"
#include "EchoLoops.h"
#include "ProcStats.h"
#include "Report.h"
#include "ServerProbe.h"

#include "Projects/Quorvis/Server/QuorvisLogger.h"
#include "Protocol/ProtocolText.h"
#include "Protocol/QVMessageTags.h"
#include "Protocol/QVServerAddress.h"
#include "Protocol/QuorvisManagerClient.h"
#include "TestSupport/QuorvisServerRunner.h"
#include "TestSupport/RawUdpPeer.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace Bench {

namespace {

const int kClientTimeoutSeconds = 300;
const int kDownloads = 12;
const double kWithoutSeconds = 10;
// The downloads end within this, or the run fails (each ends within the
// management client's own bounds, some 21 s and 1 s a MiB).
const double kDownloadsMostSeconds = 1800;
// Comments of nearly a datagram each, sent in batches, each batch acknowledged
// before the next goes.
const size_t kCommentBytes = 4000;
const int kCommentBatch = 32;
const int kAcknowledgementWaitMs = 5000;
// The log is full once its oldest kept file exists and the one being written
// holds nine tenths of its cap.
const double kFullShare = 0.9;
const double kMegabyte = 1024.0 * 1024.0;

// What one download gave, sent whole over the channel.
struct DownloadResult
{
    // 1 or 0, so that the results can be added up.
    int whole = 0;
    double seconds = 0;
    double megabytes = 0;
    // A fixed array, since a string's pointer would mean nothing in the parent; a longer reason is
    // cut to 239 characters.
    char reason[240] = {};
};

// Gives -1 for a file that cannot be looked up, which sets a missing file apart from an empty one.
long long FileBytes(const std::string& path)
{
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 ? static_cast<long long>(info.st_size) : -1;
}

// Fills the log with comments until it is full; the bytes of its four files then.
long long FillLog(uint16_t port)
{
    const std::string path = TestSupport::QuorvisServerRunner::LogPath();
    const TestSupport::UdpEndpoint server{"127.0.0.1", port};
    TestSupport::RawUdpPeer manager("127.0.0.1");
    const std::string text(kCommentBytes, 'c');
    const long long full = static_cast<long long>(kFullShare * QuorvisLogger::kMaxFileBytes);
    const std::string oldest = path + "." + std::to_string(QuorvisLogger::kKeptFiles);
    // Sizes are looked at only between batches, and a batch adds at least 128,000 bytes of text
    // (32 times 4,000) when logged. If the current file is moved aside within a batch, the loop
    // goes on until its successor is nearly full too.
    while (FileBytes(oldest) < 0 || FileBytes(path) < full)
    {
        for (int i = 0; i < kCommentBatch; ++i)
            manager.Send({QVTag::LogCommentRequest, text}, server);
        TestSupport::Datagram acknowledgement;
        // Counts one acknowledgement for each comment sent, which keeps at most 32 unanswered.
        // Each gets its own 5 s, and a missing one ends the run with an exception.
        for (int i = 0; i < kCommentBatch; ++i)
            if (!manager.ReceiveTag(QVTag::Acknowledgement, acknowledgement, kAcknowledgementWaitMs))
                throw std::runtime_error("a log comment was not acknowledged");
    }
    long long bytes = FileBytes(path);
    for (int n = 1; n <= QuorvisLogger::kKeptFiles; ++n)
        bytes += FileBytes(path + "." + std::to_string(n));
    return bytes;
}

// The downloads one after another, each result written to the channel as it comes.
void Download(int channel, uint16_t port)
{
    const std::string folder = std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp";
    for (int i = 0; i < kDownloads; ++i)
    {
        const std::string path = folder + "/download-" + std::to_string(i) + ".log";
        QuorvisManagerClient manager{QVServerAddress("127.0.0.1", port)};
        const auto start = std::chrono::steady_clock::now();
        const Error error = manager.DownloadLog(std::wstring(path.begin(), path.end()), 1);
        DownloadResult result;
        // Taken before the file's size is looked up and the file removed, so the time is the
        // download's alone.
        result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        result.whole = !error.IsError();
        // A download that left no file counts as 0 MB instead of a negative size.
        result.megabytes = static_cast<double>(std::max(FileBytes(path), 0LL)) / kMegabyte;
        if (error.IsError())
            std::snprintf(result.reason, sizeof(result.reason), "%d %s", error.GetCode(),
                          ToUTF8(error.GetDetail()).c_str());
        ::unlink(path.c_str());
        // Without a parent to read the results, further downloads would serve nothing.
        if (!WriteValue(channel, result))
            return;
    }
}

std::string Unanswered(const ProbeFigures& figures)
{
    return Grouped(figures.sent - figures.answered) + " of " + Grouped(figures.sent);
}

} // namespace

void MeasureLogDownloads(const std::string& binary)
{
    PrintHeading("A full log downloaded " + std::to_string(kDownloads) +
                 " times, one download after another, while the server is pinged");
    // The moved files of earlier servers are no part of this one's log.
    const std::string path = TestSupport::QuorvisServerRunner::LogPath();
    // Done before the server starts and FillLog runs: FillLog takes the oldest kept file's
    // presence as a sign of a full log, so a leftover one would end the filling too early.
    for (int n = 1; n <= QuorvisLogger::kKeptFiles; ++n)
        ::unlink((path + "." + std::to_string(n)).c_str());
    ServerUnderTest server(binary, kClientTimeoutSeconds);
    UdpSocket controlSocket(kLoopback);
    ChildProcess control([&](int) { RunBatchedEchoLoop(controlSocket); });
    ServerProbe probe(server.Address(), controlSocket.Local());

    const auto fillStart = std::chrono::steady_clock::now();
    const long long logBytes = FillLog(server.Port());
    PrintFigure("the log: its four files (MB), filled in (s)",
                Fixed(static_cast<double>(logBytes) / kMegabyte, 1) + ", " +
                    Fixed(std::chrono::duration<double>(std::chrono::steady_clock::now() - fillStart).count(), 1));

    // The baseline for the second watch, taken once the log is full, so that the two watches
    // differ by the downloads and not by the filling.
    const Watch without = probe.Run(kWithoutSeconds);
    PrintFigure("without a download: longest gap between PING answers, server / batched echo loop (ms)",
                Fixed(without.server.longestGapMs, 0) + " / " + Fixed(without.control.longestGapMs, 0));
    PrintFigure("without a download: PINGs unanswered", Unanswered(without.server));

    const pid_t pid = server.Pid();
    // VmHWM is the highest resident size so far and does not fall when memory is freed. The value
    // after the downloads therefore shows even a short peak, provided it rose above this one.
    const long peakBefore = MemoryKilobytes(pid, "VmHWM");
    // A running total, so the downloads' share is the difference from a second reading.
    const double cpuBefore = CpuSeconds(pid);
    const auto start = std::chrono::steady_clock::now();
    ChildProcess downloads([&](int channel) { Download(channel, server.Port()); });
    std::vector<DownloadResult> results;
    // One watch over all the downloads, so that a gap is measured whole; their
    // results are taken as they come.
    bool failed = false;
    // The first function tells the watch whether to go on: it turns false once all 12 results are
    // in or a read failed. The time limit covers downloads that never end.
    const Watch during = probe.RunWhile(
        [&] {
            pollfd entry = {downloads.Channel(), POLLIN, 0};
            DownloadResult result;
            // The poll does not wait, so the function returns quickly when no result is there, and
            // it takes several results in one call if they have piled up.
            while (!failed && static_cast<int>(results.size()) < kDownloads && ::poll(&entry, 1, 0) > 0)
            {
                failed = !ReadValue(downloads.Channel(), result, -1);
                if (!failed)
                    results.push_back(result);
            }
            return !failed && static_cast<int>(results.size()) < kDownloads;
        },
        kDownloadsMostSeconds);
    // A failed read and a watch that ran out of time are told apart here; past both checks the
    // results are complete.
    if (failed)
        throw std::runtime_error("the downloads' process failed");
    if (static_cast<int>(results.size()) < kDownloads)
        throw std::runtime_error("the downloads did not end");
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double cpu = CpuSeconds(pid) - cpuBefore;
    const long peakAfter = MemoryKilobytes(pid, "VmHWM");
    // The child has nothing left to do after its last result, so a short limit is enough.
    downloads.Wait(kAcknowledgementWaitMs);

    int whole = 0;
    double least = 0, most = 0, longest = 0;
    for (const DownloadResult& result : results)
    {
        whole += result.whole;
        // Failed downloads count towards the longest time, but not towards the sizes below.
        longest = std::max(longest, result.seconds);
        if (!result.whole)
            continue;
        // whole was raised just above, so 1 means the first complete download, which sets the
        // start value; starting from 0 would keep the least at 0. With a failure, then 39 and 38
        // MB, least becomes 39 and then 38.
        least = whole == 1 ? result.megabytes : std::min(least, result.megabytes);
        most = std::max(most, result.megabytes);
    }
    PrintFigure("downloads of the whole log that came whole", Grouped(whole) + " of " + Grouped(kDownloads), "all");
    PrintFigure("a whole download's size, least / most (MB)", Fixed(least, 1) + " / " + Fixed(most, 1));
    PrintFigure("longest download (s), all " + std::to_string(kDownloads) + " in (s)",
                Fixed(longest, 2) + ", " + Fixed(seconds, 1));
    PrintFigure("during the downloads: longest gap between PING answers, server / batched echo loop (ms)",
                Fixed(during.server.longestGapMs, 0) + " / " + Fixed(during.control.longestGapMs, 0),
                "as without a download");
    PrintFigure("during the downloads: PINGs unanswered", Unanswered(during.server), "0");
    // CPU time over elapsed time: 6 s of CPU in 120 s gives 5.0. The elapsed time includes
    // starting the child.
    PrintFigure("during the downloads: server CPU (% of a core)", Fixed(100 * cpu / seconds, 1));
    PrintFigure("server resident memory, peak, before / after the downloads (MB)",
                Fixed(peakBefore / 1024.0, 1) + " / " + Fixed(peakAfter / 1024.0, 1), "grows by far less than a file");
    // The reasons come after the figures, so failed downloads lower the count of whole ones
    // without ending the run.
    for (const DownloadResult& result : results)
        if (!result.whole)
            PrintNote("a download failed after " + Fixed(result.seconds, 2) + " s: " + result.reason);
}

} // namespace Bench
