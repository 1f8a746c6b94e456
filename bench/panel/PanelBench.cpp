// The control panel's page benchmark (bench/run-panel.sh): what the clients and log
// pages compute per refresh, without their table views. Targets, a share of the pages'
// budgets (a clients refresh of 10,000 rows in 250 ms, a 100,000-line log shown in 5 s
// and 100 more lines in 100 ms), leaving the rest to the table view:
// - 10,000 clients merged from a snapshot where every time changed under 50 ms;
// - 100,000 log lines split and read into items under 1 s, 100 more under 10 ms.
// Each figure is the median of a few rounds of processor time on this thread.
#include "Projects/ControlPanel/QVClientsTableModel.h"
#include "Projects/ControlPanel/QVLogLines.h"
#include "Projects/ControlPanel/QVLogTableItems.h"
#include "Protocol/QVServerStatus.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <time.h>
#include <vector>

namespace {

const int kClients = 10000;
const int kLogLines = 100000;
const int kMoreLines = 100;
const int kRounds = 5;
const TimeValue kServerStart = 1700000000;

const double kMergeTarget = 0.050;
const double kLogTarget = 1.0;
const double kMoreLinesTarget = 0.010;

double ThreadSeconds()
{
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

QVServerStatus Snapshot(int uptime)
{
    QVServerStatus status;
    status.m_Uptime = uptime;
    for (int id = 1; id <= kClients; ++id)
    {
        QVStatusClientInfo client;
        client.m_Id = id;
        client.m_Address = "10.0." + std::to_string(id / 256) + "." + std::to_string(id % 256) + "(7000)";
        client.m_UserName = L"user";
        client.m_ComputerName = L"machine";
        client.m_ConnectedSeconds = uptime;
        client.m_LastResponse = uptime;
        status.m_Clients.push_back(client);
    }
    return status;
}

Kel::String LogChunk(int first, int count)
{
    std::wstring text;
    for (int line = first; line < first + count; ++line)
        text +=
            L"(" + std::to_wstring(line) + L") : 10.0.0." + std::to_wstring(line % 256) + L"(7000) : Client polled\r\n";
    return Kel::String(text);
}

bool Report(const char* what, double seconds, double target)
{
    const bool met = seconds < target;
    std::printf("%-52s %8.1f ms (target %6.1f ms) %s\n", what, seconds * 1000, target * 1000, met ? "ok" : "MISSED");
    return met;
}

} // namespace

int main()
{
    std::vector<double> merges;
    for (int round = 0; round < kRounds; ++round)
    {
        QVClientsTableModel model;
        int nextRowId = 0;
        model.Merge(Snapshot(100), nextRowId);
        const QVServerStatus next = Snapshot(110);
        const double start = ThreadSeconds();
        const QVClientsTableChanges changes = model.Merge(next, nextRowId);
        merges.push_back(ThreadSeconds() - start);
        if (changes.updated.size() != static_cast<size_t>(kClients))
            return 2;
    }

    std::vector<double> logs, more;
    const Kel::String chunk = LogChunk(1, kLogLines);
    const Kel::String moreChunk = LogChunk(kLogLines + 1, kMoreLines);
    for (int round = 0; round < kRounds; ++round)
    {
        LogTableItemList items;
        std::vector<Kel::String> lines;
        int nextRowId = 0;
        double start = ThreadSeconds();
        SplitLogChunk(chunk, lines);
        ParseLogLines(lines, kServerStart, items, nextRowId);
        logs.push_back(ThreadSeconds() - start);
        start = ThreadSeconds();
        SplitLogChunk(moreChunk, lines);
        ParseLogLines(lines, kServerStart, items, nextRowId);
        more.push_back(ThreadSeconds() - start);
        if (items.GetCount() != static_cast<size_t>(kLogLines + kMoreLines))
            return 2;
    }

    bool met = Report("10,000 clients merged, every time changed", Median(merges), kMergeTarget);
    met = Report("100,000 log lines read into items", Median(logs), kLogTarget) && met;
    met = Report("100 more log lines", Median(more), kMoreLinesTarget) && met;
    return met ? 0 : 1;
}
