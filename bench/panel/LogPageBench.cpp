// The log page against a large log (bench/run-log-page.sh): the real server is given a
// log of a million lines (comments of many short lines each, sent in bursts), then the
// panel starts in this process, offscreen, with the log page in front. Measured as the
// user waits:
// - from the program's start until the main window shows: under 2 s;
// - the longest the GUI thread did not answer (gaps of a 5 ms timer) from then until
//   every row is in the table, and during a refresh that brings nothing new: under
//   300 ms;
// - the process's peak memory (VmHWM) once every row is shown: under 400 MB;
// - Save As: the bytes kept are the server's log file, byte for byte.
// Usage: log_page_bench [lines] (1,000,000 by default).
#include "Gui/Controls/GuiControlsModule.h"
#include "Gui/GuiServices/Settings.h"
#include "Gui/Windows/Composite/TabsPropertySheetWindow.h"
#include "Gui/Windows/PropertySheetPageList.h"
#include "Gui/Windows/QtWidgetUtilities.h"
#include "Projects/ControlPanel/QVControlPanelApp.h"
#include "Projects/ControlPanel/QVControlPanelWindow.h"
#include "Projects/ControlPanel/QVLogPropertySheetPage.h"
#include "Projects/ControlPanel/QVServerAddressSetting.h"
#include "Protocol/QVMessageTags.h"
#include "TestSupport/QuorvisServerRunner.h"
#include "TestSupport/RawUdpPeer.h"
#include "TestSupport/TempEnv.h"
#include "Utils/PreferenceText.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

namespace {

const int kDefaultLines = 1000000;
const int kLogTab = 4;
// A comment as long as a datagram allows, of lines of about fifty bytes in the log: a
// million of them stay under the server's 64 MB rotation.
const size_t kCommentBytes = 3900;
const int kBurst = 64;
const int kAckWaitMs = 2000;
const int kTickMs = 5;
const int kGiveUpSeconds = 600;

const double kWindowTargetSeconds = 2.0;
const double kFreezeTargetMs = 300;
const double kMemoryTargetMb = 400;

double Since(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double PeakMegabytes()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stod(line.substr(6)) / 1024;
    return 0;
}

// Writes comments until the log holds at least that many lines; the lines written.
int FillLog(TestSupport::QuorvisServerRunner& server, int lines)
{
    TestSupport::RawUdpPeer writer;
    int written = 0;
    int next = 0;
    while (written < lines)
    {
        int sent = 0;
        for (; sent < kBurst && written < lines; ++sent)
        {
            std::string comment;
            while (comment.size() < kCommentBytes && written < lines)
                comment += (comment.empty() ? "" : "\n") + std::string("bench line ") + std::to_string(next++) +
                           " of the log, a client polled";
            // The comment's separator is a line too.
            written += static_cast<int>(std::count(comment.begin(), comment.end(), '\n')) + 2;
            writer.Send({QVTag::LogCommentRequest, comment}, server.Endpoint());
        }
        TestSupport::Datagram ack;
        for (int i = 0; i < sent && writer.ReceiveTag(QVTag::Acknowledgement, ack, kAckWaitMs); ++i)
        {
        }
    }
    return written;
}

bool Report(const char* what, double value, double target, const char* unit)
{
    const bool met = value < target;
    std::printf("  %-58s %9.1f %s (target under %.0f %s)%s\n", what, value, unit, target, unit, met ? "" : "  MISSED");
    return met;
}

} // namespace

int main(int argc, char** argv)
{
    const int lines = argc > 1 ? std::atoi(argv[1]) : kDefaultLines;
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    TestSupport::TempEnv environment;
    TestSupport::QuorvisServerRunner server(QUORVIS_BINARY);
    if (!server.Start())
    {
        std::fprintf(stderr, "the server did not start\n");
        return 2;
    }
    std::printf("writing a log of %d lines...\n", lines);
    FillLog(server, lines);
    std::printf("the server's log: %zu bytes\n", TestSupport::QuorvisServerRunner::LogText().size());

    RegisterGuiControls();
    const auto start = std::chrono::steady_clock::now();
    QVControlPanelApp panel;
    {
        Settings settings(L"Vorn", L"Marovant 7 Quorvis Control Panel", L"Preferences",
                          L"com.vorn.Quorvis7ControlPanel");
        QVServerAddressSetting::Write(&settings,
                                      PreferenceText::FromUtf8("127.0.0.1:" + std::to_string(server.Port())));
    }
    double windowSeconds = -1;
    double loadedSeconds = -1;
    double longestGapMs = 0;
    double idleRefreshGapMs = 0;
    double peakMb = 0;
    bool saved = false;
    QVLogPropertySheetPage* page = nullptr;
    QElapsedTimer sinceTick;
    QTimer ticks;
    int phase = 0;
    QObject::connect(&ticks, &QTimer::timeout, [&] {
        const double gap = sinceTick.isValid() ? double(sinceTick.elapsed()) : 0;
        sinceTick.start();
        QWidget* window = GetQWidget(panel.GetMainWindow());
        if (phase == 0)
        {
            if (!window || !window->isVisible())
                return;
            windowSeconds = Since(start);
            page = dynamic_cast<QVLogPropertySheetPage*>(panel.GetMainWindow()->GetSheet()->GetPages()->GetAt(kLogTab));
            if (auto* tabs = window->findChild<QTabWidget*>())
                tabs->setCurrentIndex(kLogTab);
            phase = 1;
            return;
        }
        if (phase == 1)
        {
            longestGapMs = std::max(longestGapMs, gap);
            if (page && !page->IsLoading() && page->GetItems().GetCount() > 0)
            {
                loadedSeconds = Since(start);
                peakMb = PeakMegabytes();
                const std::string path = environment.Path("saved.txt");
                std::string why;
                saved = page->GetItems().SaveText(path, why) &&
                        TestSupport::ReadFile(path) == TestSupport::QuorvisServerRunner::LogText();
                page->Refresh();
                phase = 2;
                sinceTick.start();
            }
            else if (Since(start) > kGiveUpSeconds)
            {
                panel.Quit();
            }
            return;
        }
        idleRefreshGapMs = std::max(idleRefreshGapMs, gap);
        if (!page->IsLoading())
            panel.Quit();
    });
    ticks.start(kTickMs);
    panel.Run();

    std::printf("%d log lines, %zu rows\n", lines, page ? page->GetItems().GetCount() : size_t(0));
    bool met = Report("window shown after the start", windowSeconds, kWindowTargetSeconds, "s");
    std::printf("  %-58s %9.1f s\n", "every row in the table after the start", loadedSeconds);
    met = Report("longest freeze until every row is shown", longestGapMs, kFreezeTargetMs, "ms") && met;
    met = Report("longest freeze of a refresh without news", idleRefreshGapMs, kFreezeTargetMs, "ms") && met;
    met = Report("peak memory of the panel, the log shown", peakMb, kMemoryTargetMb, "MB") && met;
    std::printf("  %-58s %s\n", "Save As equals the server's log byte for byte", saved ? "yes" : "NO");
    return met && saved && loadedSeconds > 0 ? 0 : 1;
}
