// The panel as a program, offscreen: a second start for the same user and preference
// folder hands over to the first and ends, and the first's window comes to the front;
// with another folder it runs on its own. The start-up check's text reaches standard
// error once when the server cannot be managed. Without any display it says what it
// needs and ends.
#include "Platform/PreferenceService.h"
#include "Projects/ControlPanel/Tests/PanelTestSupport.h"
#include "Protocol/QVMessageTags.h"
#include "TestSupport/QuorvisServerRunner.h"
#include "TestSupport/RawUdpPeer.h"
#include "TestSupport/WaitUntil.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// Bounds for a loaded machine; the waits end as soon as the thing happens.
const int kWaitMs = 30000;

class PanelProcess : public testing::Test
{
protected:
    std::unique_ptr<QProcess> Start(const QProcessEnvironment& environment)
    {
        auto process = std::make_unique<QProcess>();
        process->setProcessEnvironment(environment);
        process->setProcessChannelMode(QProcess::ForwardedChannels);
        process->start(QStringLiteral(CONTROL_PANEL_BINARY), QStringList());
        EXPECT_TRUE(process->waitForStarted(kWaitMs));
        return process;
    }

    // A second start with the same environment hands over and ends: once it has, the
    // first has finished starting (an event loop of its took the message).
    void HandOver(const QProcessEnvironment& environment)
    {
        std::unique_ptr<QProcess> second = Start(environment);
        ASSERT_TRUE(second->waitForFinished(kWaitMs));
        EXPECT_EQ(0, second->exitCode());
    }

    // A preference folder beside the test's own, holding the same stored address.
    QProcessEnvironment OtherFolderEnvironment() const
    {
        const std::string ownFolder = std::getenv("QV_PREFS_DIR");
        const std::string otherFolder = ownFolder + "-other";
        std::unique_ptr<Settings> settings = PanelTest::PanelSettings();
        const std::string file =
            Platform::PreferenceService::GetDomainFile(settings->GetUserStore().GetDomain(), Platform::PrefScope::USER);
        const QString copy = QString::fromStdString(otherFolder + file.substr(ownFolder.size()));
        EXPECT_TRUE(QDir().mkpath(QFileInfo(copy).path()));
        EXPECT_TRUE(QFile::copy(QString::fromStdString(file), copy));
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QV_PREFS_DIR"), QString::fromStdString(otherFolder));
        return environment;
    }

    // Waits until the file holds the line.
    static bool WaitForLine(const std::string& path, const std::string& line)
    {
        return TestSupport::WaitUntil(
            [&] {
                QFile file(QString::fromStdString(path));
                return file.open(QIODevice::ReadOnly) &&
                       QString::fromUtf8(file.readAll()).split('\n').contains(QString::fromStdString(line));
            },
            kWaitMs);
    }

    int m_Argc = 1;
    char m_Name[5] = "test";
    char* m_Argv[2] = {m_Name, nullptr};
    QCoreApplication m_Application{m_Argc, m_Argv};
    TestSupport::RawUdpPeer m_Server; // a server that never answers
};

} // namespace

// No display named, or one named that cannot be opened (a stale DISPLAY, as over ssh):
// the one sentence (with Qt's words about the display) and exit 1, never Qt's abort.
TEST_F(PanelProcess, WithoutADisplayItSaysWhatItNeedsAndExits1)
{
    const std::string sentence = "The control panel needs a display: set DISPLAY or WAYLAND_DISPLAY, or name a Qt "
                                 "platform in QT_QPA_PLATFORM (for example QT_QPA_PLATFORM=offscreen).\n";
    // A display number no X server of this machine serves.
    const char kStaleDisplay[] = ":987";
    ASSERT_FALSE(QFile::exists(QStringLiteral("/tmp/.X11-unix/X987")));
    const struct
    {
        const char* name;
        std::vector<std::pair<const char*, const char*>> variables;
        std::string reason;
    } cases[] = {
        // An empty value names no display either.
        {"no display", {{"DISPLAY", ""}}, ""},
        {"a stale display", {{"DISPLAY", kStaleDisplay}}, "could not connect to display :987\n"},
        {"a stale display, platform named",
         {{"DISPLAY", kStaleDisplay}, {"QT_QPA_PLATFORM", "xcb"}},
         "could not connect to display :987\n"},
    };
    PanelTest::StoreServer(PanelTest::LoopbackAddress(m_Server.Port()));
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            environment.remove(QString::fromLatin1(name));
        for (const auto& variable : c.variables)
            environment.insert(QString::fromLatin1(variable.first), QString::fromLatin1(variable.second));
        QProcess panel;
        panel.setProcessEnvironment(environment);
        panel.start(QStringLiteral(CONTROL_PANEL_BINARY), QStringList());
        ASSERT_TRUE(panel.waitForFinished(kWaitMs));
        EXPECT_EQ(QProcess::NormalExit, panel.exitStatus());
        EXPECT_EQ(1, panel.exitCode());
        EXPECT_EQ(sentence + c.reason, panel.readAllStandardError().toStdString());
        EXPECT_TRUE(panel.readAllStandardOutput().isEmpty());
        // It never got as far as the server (what it sent would be there: it has ended).
        TestSupport::Datagram request;
        EXPECT_FALSE(m_Server.Receive(request, 0));
    }
}

TEST_F(PanelProcess, ASecondStartHandsOverAndEndsButNotWithAnotherPreferenceFolder)
{
    PanelTest::StoreServer(PanelTest::LoopbackAddress(m_Server.Port()));
    const QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    std::unique_ptr<QProcess> first = Start(environment);
    TestSupport::Datagram request;
    ASSERT_TRUE(m_Server.ReceiveTag(QVTag::StatusRequest, request, kWaitMs));
    // Each request goes from a socket of its own, so a panel is not told by its port:
    // the later starts find another server stored, which the first, reading the stored
    // address only as it starts, never asks.
    TestSupport::RawUdpPeer later;
    PanelTest::StoreServer(PanelTest::LoopbackAddress(later.Port()));

    std::unique_ptr<QProcess> second = Start(environment);
    ASSERT_TRUE(second->waitForFinished(kWaitMs));
    EXPECT_EQ(QProcess::NormalExit, second->exitStatus());
    EXPECT_EQ(0, second->exitCode());
    EXPECT_EQ(QProcess::Running, first->state());
    // It asked the server nothing: it never got as far as connecting (what it sent
    // would be there: it has ended).
    EXPECT_FALSE(later.Receive(request, 0));

    std::unique_ptr<QProcess> other = Start(OtherFolderEnvironment());
    EXPECT_TRUE(later.ReceiveTag(QVTag::StatusRequest, request, kWaitMs));
    EXPECT_EQ(QProcess::Running, other->state());

    for (QProcess* panel : {other.get(), first.get()})
    {
        panel->kill();
        EXPECT_TRUE(panel->waitForFinished(kWaitMs));
    }
}

// The start-up check runs beside the window: its sentence and reason reach standard
// error once, for a server that does not answer and for one that answers this
// computer's PING but not its status (not a manager here).
TEST_F(PanelProcess, AtStartUpWhyTheServerCannotBeManagedReachesStandardErrorOnce)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    for (const bool pings : {false, true})
    {
        SCOPED_TRACE(pings ? "pings" : "silent");
        TestSupport::RawUdpPeer server;
        PanelTest::StoreServer(PanelTest::LoopbackAddress(server.Port()));
        const std::string text =
            pings ? "An error occured while attempting to connect to the Quorvis.  Ensure that this IP address is "
                    "allowed as a manager.\nThis computer is not on the server's manager list\n"
                  : "An error occured while trying to connect to the Quorvis.\nNo answer from " +
                        PanelTest::LoopbackAddress(server.Port()) + " within 5 s\n";
        const QString errorFile = folder.filePath(pings ? "pings" : "silent");
        auto panel = std::make_unique<QProcess>();
        panel->setStandardErrorFile(errorFile);
        panel->start(QStringLiteral(CONTROL_PANEL_BINARY), QStringList());
        ASSERT_TRUE(panel->waitForStarted(kWaitMs));
        // The check's PING comes before its status request.
        TestSupport::Datagram ping;
        ASSERT_TRUE(server.ReceiveTag(QVTag::Ping, ping, kWaitMs));
        if (pings)
            server.Send({QVTag::Ping}, ping.from);
        auto output = [&] {
            QFile file(errorFile);
            return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
        };
        EXPECT_TRUE(TestSupport::WaitUntil([&] { return output().find(text) != std::string::npos; }, kWaitMs))
            << output();
        EXPECT_EQ(QProcess::Running, panel->state());
        panel->kill();
        EXPECT_TRUE(panel->waitForFinished(kWaitMs));
        const std::string written = output();
        EXPECT_EQ(written.find(text), written.rfind(text)) << written;
    }
}

// The first panel's window was minimised and a test client over it had the focus: a
// second start brings the main window back and to the front, with the focus.
TEST_F(PanelProcess, ASecondStartBringsTheMinimisedWindowBackWithTheFocus)
{
    TestSupport::QuorvisServerRunner server(QUORVIS_BINARY);
    ASSERT_TRUE(server.Start());
    PanelTest::StoreServer(PanelTest::LoopbackAddress(server.Port()));
    const std::string log = std::string(std::getenv("TMPDIR")) + "/probe.log";
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QV_PROBE_LOG"), QString::fromStdString(log));

    auto first = std::make_unique<QProcess>();
    first->setProcessEnvironment(environment);
    first->setProcessChannelMode(QProcess::ForwardedChannels);
    first->start(QStringLiteral(PANEL_PROBE), QStringList());
    ASSERT_TRUE(first->waitForStarted(kWaitMs));
    ASSERT_TRUE(WaitForLine(log, "main minimised=1 active=0"));

    HandOver(environment);
    EXPECT_TRUE(WaitForLine(log, "main minimised=0 active=1"));
    first->kill();
    EXPECT_TRUE(first->waitForFinished(kWaitMs));
}
