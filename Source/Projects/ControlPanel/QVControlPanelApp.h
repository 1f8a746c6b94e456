// QVControlPanelApp: the control panel's application object. It keeps the address of the
// managed server (stored per user, read in OnInit, saved in OnExit), the manager that
// talks to that server, the monitor thread that keeps the manager's snapshot fresh, and
// the main window. A second start of the panel for the same user and preference folder
// hands over to the first and ends (GuiWindowedApplication::Run); the first then brings
// its window to the front. GUI thread only.
#pragma once

#include "Gui/Windows/GuiWindowedApplication.h"
#include "Projects/ControlPanel/QVControlPanelErrorTranslator.h"
#include "Utils/TOwnedPtr.h"

#include <memory>

class QVControlPanelWindow;
class QuorvisManager;
class QuorvisMonitorThread;
class QVRequestRunner;

class QVControlPanelApp : public GuiWindowedApplication
{
public:
    // The product's major version, which names the product and its preference domain.
    static constexpr int kMajorVersion = 7;

    // Installs the error translator and the resource modules. Takes no command line:
    // Qt reads its platform from the environment (QT_QPA_PLATFORM).
    QVControlPanelApp();
    // Stops the monitor and disconnects before the window and manager go.
    ~QVControlPanelApp() override;

    // The application object while one exists, else null.
    static QVControlPanelApp* GetCurrent();
    // "Marovant 7 Quorvis Control Panel": the product name and the window's title.
    static Kel::String GetPanelTitle();

    // Reads the stored address, connects, builds and shows the main window. True.
    bool OnInit() override;
    // Stores the server address in the user store.
    void OnExit(int exitCode) override;
    // A second start for this user and preference folder: the main window comes back
    // from the dock, to the front and takes the focus (the arguments are not read).
    void HandleCommandLine(const Kel::StringList& arguments) override;

    // Replaces monitor and manager for the server named by the address: ends the
    // requests of the old manager at once (its first read or a monitor's tick), makes a
    // new manager (the old one is deleted), connects it, starts a new monitor, then
    // tells the window's listeners that another server is managed. The first status
    // read runs beside the GUI thread, which waits on nothing here; once it is in, the
    // window and its status page show it. A server that does not answer leaves an empty
    // snapshot; only the start-up connection reports it.
    void ConnectToServer();
    // The first status read of the last connection has not come in yet.
    bool IsReadingFirstStatus() const;
    // Reads the server's status again beside the GUI thread, as a connection's first
    // read does, without waiting for the monitor's next tick: after a request that got
    // no answer, so that the pages show what the server did. Nothing while a read runs.
    void ReadStatusAgain();

    // "host" or "host:port"; callers change it, then call ConnectToServer.
    const Kel::String& GetServerAddress() const { return m_ServerAddress; }
    void SetServerAddress(const Kel::String& address) { m_ServerAddress = address; }
    // Null before the first ConnectToServer.
    QuorvisManager* GetManager() const { return m_Manager.Get(); }
    // Null before OnInit.
    QVControlPanelWindow* GetMainWindow() const { return m_MainWindow.Get(); }

private:
    // ConnectToServer; with report, the first read's failure is told (start-up).
    void Connect(bool reportFirstRead);
    // Stops the monitor and the first read; the manager's waits end at once.
    void StopReading();
    // The connection's first status read, beside the GUI thread: the server probed
    // through the manager, so its snapshot is the answer. With report, a server that
    // cannot be managed is told over the window with why, and on standard error.
    void StartFirstRead(bool report);
    void Disconnect();

    QVControlPanelErrorTranslator m_Translator;
    Kel::String m_ServerAddress;
    TOwnedPtr<QVControlPanelWindow> m_MainWindow;
    TOwnedPtr<QuorvisManager> m_Manager;
    // Owned; null while no monitor runs.
    QuorvisMonitorThread* m_Monitor;
    // Runs the first status read of a connection.
    std::unique_ptr<QVRequestRunner> m_FirstRead;
};
