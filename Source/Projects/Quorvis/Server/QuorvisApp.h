#pragma once

// The server program's application object: it reads the command line, runs the
// server loop (one Step every 50 ms) and re-creates the server on a reload. It is
// the server's owner, and the object the signal handlers act on.

#include "Gui/GuiServices/GuiApplication.h"
#include "Gui/GuiServices/GuiApplicationInfo.h"
#include "Projects/Quorvis/Server/Quorvis.h"
#include "Projects/Quorvis/Server/QuorvisOwner.h"
#include "Utils/TOwnedPtr.h"

#include <csignal>
#include <string>
#include <vector>

class QuorvisApp;

// 1 at start; -v, -vv and -vvv make it 2, 3 or 4. Above 0 the log is echoed on the
// console and the start and signal messages are printed.
extern int ConsoleVerbosity;
// The application the signal handlers act on; null when there is none.
extern QuorvisApp* volatile SignalTarget;

// The description of the server program for its application base.
GuiApplicationInfo MakeApplicationInfo();

// SIGINT, SIGTERM, SIGABRT: quit. SIGHUP (only with -D): reload.
void OnInterruptSignal(int signalNumber);
void OnHangupSignal(int signalNumber);

class QuorvisApp : public QuorvisOwner, public GuiApplication
{
public:
    // The run loop sleeps this long between steps.
    static constexpr unsigned kStepSleepMilliseconds = 50;
    // Exit code of a server run whose server could not be initialised.
    static constexpr int kExitInitialiseFailed = 1;

    QuorvisApp(int argumentCount, char** arguments);
    ~QuorvisApp() override;

    // Runs the command line's options (QuorvisCommandLine), then the server
    // loop when they leave it to run: the program's exit code.
    int HandleCommandLine();
    // Simulated clients of the test options: the run's exit code.
    static int TestClients(const std::string& server, const std::string& feature, const std::string& version,
                           bool oldProtocol, bool loop, int clients, int pauseMilliseconds);
    static int TestFileTransfer(const std::string& server, const std::string& feature, const std::string& version);
    // Creates, initialises and steps servers until a quit: 0, or
    // kExitInitialiseFailed when a server could not be initialised.
    int RunServerLoop();
    // Replaces the server (the old one is destroyed first); port -1 takes the
    // port of the settings.
    int CreateServer(int port);
    // Installs the interrupt handlers, and the hangup handler when asked.
    static void InstallSignalHandlers(bool hangup);

    void OnQuit() override;
    void OnReload() override;

    Quorvis* GetServer() const { return m_Server.Get(); }

    std::vector<std::string> m_Arguments;
    TOwnedPtr<Quorvis> m_Server;
    // Written by the signal handlers while the loop reads them.
    volatile std::sig_atomic_t m_QuitRequested;
    volatile std::sig_atomic_t m_ReloadRequested;
};
