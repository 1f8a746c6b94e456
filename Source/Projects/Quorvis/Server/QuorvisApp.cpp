#include "Projects/Quorvis/Server/QuorvisApp.h"

#include "Projects/Quorvis/Server/QuorvisTexts.h"
#include "Utils/PreferenceText.h"
#include "Utils/TimeServices.h"

#include <QCoreApplication>

#include <cstdio>
#include <unistd.h>

int ConsoleVerbosity = 1;
QuorvisApp* volatile SignalTarget = nullptr;

namespace {
// The memory the application keeps in reserve, in MB.
const int kMemoryReserveMB = 200;

// Qt keeps a reference to the argument count: it must outlive the Qt object,
// which lives as long as the process.
int s_QtArgumentCount = 0;

void WriteSignalMessage(const char* text, size_t length)
{
    // write() is safe inside a signal handler; its result cannot be acted on there.
    const ssize_t written = ::write(STDOUT_FILENO, text, length);
    (void)written;
}

template <size_t N>
void WriteSignalMessage(const char (&text)[N])
{
    WriteSignalMessage(text, N - 1);
}
} // namespace

GuiApplicationInfo MakeApplicationInfo()
{
    const Kel::String product = QuorvisNames::ProductName();
    GuiApplicationInfo info(Kel::String(QuorvisNames::kCompany), product, product, product,
                            Kel::String(QuorvisNames::kPreferencesKey), QuorvisNames::BundleIdentifier(),
                            Kel::String());
    info.m_NoSettings = false;
    info.m_MergeMachineSettings = false;
    info.m_MemoryReserveMB = kMemoryReserveMB;
    return info;
}

void OnInterruptSignal(int)
{
    QuorvisApp* target = SignalTarget;
    if (!target)
        return;
    if (ConsoleVerbosity > 0)
        WriteSignalMessage("Received Interrupt/Kill signal\n");
    target->m_QuitRequested = 1;
}

void OnHangupSignal(int)
{
    QuorvisApp* target = SignalTarget;
    if (!target)
        return;
    if (ConsoleVerbosity > 0)
        WriteSignalMessage("Received Hangup signal - reloading\n");
    target->m_ReloadRequested = 1;
}

QuorvisApp::QuorvisApp(int argumentCount, char** arguments) :
    GuiApplication(MakeApplicationInfo(), 0, nullptr),
    m_Server(nullptr),
    m_QuitRequested(0),
    m_ReloadRequested(0)
{
    // The server runs without a display: a core application, never a widget one.
    if (!QCoreApplication::instance())
    {
        s_QtArgumentCount = argumentCount;
        new QCoreApplication(s_QtArgumentCount, arguments);
        argumentCount = s_QtArgumentCount;
    }
    for (int i = 0; i < argumentCount && arguments; ++i)
        m_Arguments.push_back(arguments[i] ? arguments[i] : "");
    if (!SignalTarget)
        SignalTarget = this;
}

QuorvisApp::~QuorvisApp()
{
    if (SignalTarget == this)
        SignalTarget = nullptr;
    m_Server.Reset(nullptr);
}

void QuorvisApp::OnQuit()
{
    m_QuitRequested = 1;
}

void QuorvisApp::OnReload()
{
    m_ReloadRequested = 1;
}

void QuorvisApp::InstallSignalHandlers(bool hangup)
{
    struct sigaction action = {};
    action.sa_handler = OnInterruptSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGABRT, &action, nullptr);
    if (hangup)
    {
        action.sa_handler = OnHangupSignal;
        sigaction(SIGHUP, &action, nullptr);
    }
}

int QuorvisApp::CreateServer(int port)
{
    // The old server goes first (its clients closed, its log file shut), so the two
    // never write the log file at once.
    m_Server.Reset(nullptr);
    // A fresh settings store: every server generation reads what is stored now.
    CreateSettings();
    m_Server.Reset(new Quorvis(this, 1, port));
    m_Server.Get()->SetEchoToConsole(ConsoleVerbosity > 0 ? 1 : 0);
    return 0;
}

int QuorvisApp::RunServerLoop()
{
    int exitCode = 0;
    while (!m_QuitRequested)
    {
        m_ReloadRequested = 0;
        CreateServer(Quorvis::kPortFromSettings);
        Quorvis* server = m_Server.Get();
        const Error result = server->Initialise();
        if (result.IsError())
        {
            std::printf("Error initialising Quorvis, error code: %d %s\n", result.GetCode(),
                        PreferenceText::ToUtf8(result.GetMessage()).c_str());
            std::fflush(stdout);
            m_QuitRequested = 1;
            exitCode = kExitInitialiseFailed;
        }
        for (;;)
        {
            if (m_ReloadRequested)
            {
                if (!m_QuitRequested)
                    server->LogText("Restarting server\n", Quorvis::kLogEvent);
                break;
            }
            if (m_QuitRequested)
                break;
            server->Step();
            // Datagrams are handled as they come, status replies go on in their
            // bursts and the relay's transfers as their links let them; a step
            // still runs every 50 ms.
            const uint64_t nextStep = GetMillisecondClock() + kStepSleepMilliseconds;
            for (uint64_t now = GetMillisecondClock(); now < nextStep && !m_QuitRequested && !m_ReloadRequested;
                 now = GetMillisecondClock())
                server->Serve(static_cast<int>(nextStep - now));
        }
    }
    return exitCode;
}
