// A small single-instance windowed program for the hand-off tests, steered by its
// environment:
//   QV_PROBE_LOG    a file that gets one line per call: "PreInit", "OnInit",
//                   "HandleCommandLine a|b", "OnExit 0"
//   QV_PROBE_TIMES  "window,retry,send": the hand-off times in milliseconds
//   QV_PROBE_MODE   "serve" (default): run until an argument "quit" is handed over;
//                   "once": leave the loop at once; "stall": never return from OnInit,
//                   so handed-over messages are never acknowledged
#include "Gui/Drawing/QtStringBridge.h"
#include "Gui/Windows/GuiWindowedApplication.h"
#include "Utils/KelStringList.h"

#include <QTimer>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace {

const char kQuitArgument[] = "quit";
// Longer than any test waits; the test kills the process.
const auto kStall = std::chrono::seconds(600);

std::string Environment(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

class ProbeApplication : public GuiWindowedApplication
{
public:
    ProbeApplication(const GuiApplicationInfo& info, int argc, char** argv) :
        GuiWindowedApplication(info, argc, argv),
        m_Log(Environment("QV_PROBE_LOG")),
        m_Mode(Environment("QV_PROBE_MODE"))
    {
    }

    void PreInit() override { Record("PreInit"); }
    bool OnInit() override
    {
        Record("OnInit");
        if (m_Mode == "stall")
            std::this_thread::sleep_for(kStall);
        if (m_Mode == "once")
            QTimer::singleShot(0, [this] { Quit(); });
        return true;
    }
    void OnExit(int exitCode) override { Record("OnExit " + std::to_string(exitCode)); }
    void HandleCommandLine(const Kel::StringList& arguments) override
    {
        std::string line = "HandleCommandLine";
        bool quit = false;
        for (size_t i = 0; i < arguments.GetCount(); ++i)
        {
            const std::string argument = ToQString(arguments.GetAt(i)).toStdString();
            line += (i == 0 ? " " : "|") + argument;
            quit = quit || argument == kQuitArgument;
        }
        Record(line);
        if (quit)
            Quit();
    }

private:
    void Record(const std::string& line)
    {
        if (FILE* file = std::fopen(m_Log.c_str(), "a"))
        {
            std::fprintf(file, "%s\n", line.c_str());
            std::fclose(file);
        }
    }

    std::string m_Log;
    std::string m_Mode;
};

} // namespace

int main(int argc, char** argv)
{
    int window = 0;
    int retry = 0;
    int send = 0;
    if (std::sscanf(Environment("QV_PROBE_TIMES").c_str(), "%d,%d,%d", &window, &retry, &send) == 3)
        GuiWindowedApplication::SetHandOffTimes({window, retry, send});
    GuiApplicationInfo info(L"Vorn", L"QV Probe", L"QV Probe", L"", L"Preferences", L"org.example.Probe", L"");
    ProbeApplication application(info, argc, argv);
    return application.Run();
}
