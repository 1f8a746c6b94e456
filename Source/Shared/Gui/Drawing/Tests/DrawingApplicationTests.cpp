// The application object makes the Qt application itself, so each case starts without
// one (the GUI test main's variant without a QApplication).
#include "Gui/Drawing/GuiDrawingApplication.h"
#include "Gui/Drawing/QtSingleApplication.h"
#include "Gui/Drawing/QtSingleInstanceChannel.h"

#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleFactory>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Doubles as the id of the single instance: the probe is given the same name, otherwise the two
// processes would not find each other.
const wchar_t kShortName[] = L"QV Drawing Test";
// Generous for a loaded machine; the waits end as soon as the thing happens.
const int kProbeTimeoutMs = 30000;
// Kept as text because it goes onto the probe's command line. It is shorter than kProbeTimeoutMs,
// which leaves the probe time to print its result after a send that times out.
const char kSendTimeoutMs[] = "10000";

GuiApplicationInfo MakeInfo(bool singleInstance)
{
    GuiApplicationInfo info(L"Vorn", kShortName, L"QV Drawing", L"", L"Preferences", L"org.example.DrawingTest", L"");
    info.m_SingleInstance = singleInstance;
    return info;
}

// Qt names a factory-made style by its lower-case key, hence the comparisons with "fusion".
QString StyleName()
{
    return QApplication::style()->objectName();
}

// Waits for the process while this one serves its events, so this process's instance
// can take the probe's message meanwhile.
QString WaitForOutput(QProcess& probe)
{
    // A timeout is recorded as a failure but does not stop the test; the output so far is still
    // returned for comparison.
    EXPECT_TRUE(QTest::qWaitFor([&] { return probe.state() == QProcess::NotRunning; }, kProbeTimeoutMs));
    return QString::fromUtf8(probe.readAllStandardOutput());
}

QString RunProbe(const QStringList& arguments, const QProcessEnvironment& environment)
{
    // If the wait times out, the QProcess destructor kills the probe, so it does not outlive the
    // call.
    QProcess probe;
    probe.setProcessEnvironment(environment);
    probe.start(QStringLiteral(SINGLE_INSTANCE_PROBE), arguments);
    return WaitForOutput(probe);
}

// Needs a Qt application in this process, because the wait runs its event loop.
QString SendFromProbe(const QString& message, const QProcessEnvironment& environment)
{
    return RunProbe(
        {QString::fromWCharArray(kShortName), QStringLiteral("send"), message, QString::fromLatin1(kSendTimeoutMs)},
        environment);
}

// Null when there is no Qt application and also when there is one of another class, so callers can
// test for both.
QtSingleApplication* SingleApplication()
{
    return qobject_cast<QtSingleApplication*>(QCoreApplication::instance());
}

} // namespace

TEST(GuiDrawingApplication, AdoptsAnExistingQtApplicationAndLeavesItAlive)
{
    // Qt keeps a reference to argc and uses argv for as long as the application lives, so these
    // locals are declared before it and outlive it.
    int argc = 1;
    char name[] = "existing";
    char* argv[] = {name, nullptr};
    QApplication existing(argc, argv);
    // Starts from another style, so that finding "fusion" below proves that the drawing
    // application changed it.
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Windows")));
    {
        GuiDrawingApplication application(MakeInfo(true), 0, nullptr);
        EXPECT_EQ(GuiDrawingApplication::GetInstance(), &application);
        // Although a single instance is asked for, the existing application is used and none is
        // made.
        EXPECT_EQ(application.GetOwnQtApplication(), nullptr);
        EXPECT_EQ(QCoreApplication::instance(), &existing);
        EXPECT_EQ(StyleName(), QStringLiteral("fusion"));
    }
    EXPECT_EQ(QCoreApplication::instance(), &existing);
    EXPECT_EQ(GuiDrawingApplication::GetInstance(), nullptr);
}

TEST(GuiDrawingApplication, WithoutArgumentsQtGetsTheOneDummyArgument)
{
    {
        // The base kind must not register itself as the drawing application, even while it is
        // alive.
        GuiApplication plain(MakeInfo(false), 0, nullptr);
        EXPECT_EQ(GuiDrawingApplication::GetInstance(), nullptr) << "another kind of application object";
    }
    {
        GuiDrawingApplication application(MakeInfo(false), 0, nullptr);
        ASSERT_NE(qobject_cast<QApplication*>(QCoreApplication::instance()), nullptr);
        EXPECT_EQ(application.GetOwnQtApplication(), QCoreApplication::instance());
        EXPECT_EQ(SingleApplication(), nullptr) << "no single instance asked for";
        // Qt expects at least a program name, so a count of 0 with a null array is replaced by one
        // placeholder argument.
        EXPECT_EQ(QCoreApplication::arguments(), QStringList{QStringLiteral("DummyStringNotActuallyUsed")});
        EXPECT_EQ(StyleName(), QStringLiteral("fusion"));
    }
    EXPECT_EQ(QCoreApplication::instance(), nullptr) << "what it made goes with it";
}

TEST(GuiDrawingApplication, TheSingleInstanceFlagMakesAQtSingleApplication)
{
    char program[] = "program";
    char option[] = "--option";
    char* argv[] = {program, option, nullptr};
    GuiDrawingApplication application(MakeInfo(true), 2, argv);
    QtSingleApplication* single = SingleApplication();
    ASSERT_NE(single, nullptr);
    EXPECT_EQ(single->id(), QString::fromWCharArray(kShortName));
    // Answers whether another process already holds the instance, so the first one gets false.
    EXPECT_FALSE(single->isRunning());
    EXPECT_EQ(QCoreApplication::arguments(), (QStringList{QStringLiteral("program"), QStringLiteral("--option")}));
}

TEST(GuiDrawingApplication, ASecondStartSeesTheFirstAndItsMessageArrives)
{
    GuiDrawingApplication application(MakeInfo(true), 0, nullptr);
    QtSingleApplication* single = SingleApplication();
    ASSERT_NE(single, nullptr);
    // Connected before the probe starts, since the message arrives while SendFromProbe is still
    // waiting.
    QSignalSpy received(single, &QtSingleApplication::messageReceived);
    // Blanks, quotes and a non-ASCII character show that the text crosses the process boundary
    // unaltered.
    const QString message = QString::fromUtf8("commandline: a \"b c\" \xE2\x9C\x93");

    EXPECT_EQ(SendFromProbe(message, QProcessEnvironment::systemEnvironment()), QStringLiteral("running=1 sent=1\n"));
    ASSERT_EQ(received.count(), 1);
    EXPECT_EQ(received.at(0).at(0).toString(), message);
}

TEST(GuiDrawingApplication, AnotherPreferenceFolderIsAnotherInstance)
{
    GuiDrawingApplication application(MakeInfo(true), 0, nullptr);
    QSignalSpy received(SingleApplication(), &QtSingleApplication::messageReceived);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Only the probe sees this folder. With the same id but another preference folder it finds no
    // running instance and has nobody to send to.
    environment.insert(QStringLiteral("QV_PREFS_DIR"), environment.value(QStringLiteral("TMPDIR")) + "/other-prefs");

    EXPECT_EQ(SendFromProbe(QStringLiteral("hello"), environment), QStringLiteral("running=0 sent=0\n"));
    EXPECT_EQ(received.count(), 0);
}

TEST(GuiDrawingApplication, AKilledInstanceDoesNotBlockTheNext)
{
    const QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    QProcess first;
    first.setProcessEnvironment(environment);
    first.start(QStringLiteral(SINGLE_INSTANCE_PROBE), {QString::fromWCharArray(kShortName), QStringLiteral("serve")});
    // No Qt application here yet: wait without an event loop.
    QByteArray output;
    // The line may come in pieces, so reading goes on until the newline, or until a wait fails.
    while (!output.contains('\n') && first.waitForReadyRead(kProbeTimeoutMs))
        output += first.readAllStandardOutput();
    // Makes sure that the probe holds the instance before it is killed; otherwise there would be
    // nothing stale to take over.
    ASSERT_EQ(output, QByteArray("running=0\n"));
    // A kill leaves the process no chance to clean up, which is how the lock and the socket stay
    // behind.
    first.kill();
    ASSERT_TRUE(first.waitForFinished(kProbeTimeoutMs));
    const QString id = QString::fromWCharArray(kShortName);
    EXPECT_TRUE(QFile::exists(QtSingleInstanceChannel::GetLockPath(id))) << "the dead instance's lock is left";
    EXPECT_TRUE(QFile::exists(QtSingleInstanceChannel::GetSocketPath(id))) << "and its socket";

    // Must recognise that the lock's owner is gone and take over both files.
    GuiDrawingApplication application(MakeInfo(true), 0, nullptr);
    QtSingleApplication* single = SingleApplication();
    ASSERT_NE(single, nullptr);
    EXPECT_FALSE(single->isRunning());
    QSignalSpy received(single, &QtSingleApplication::messageReceived);
    // Not being blocked is not enough: the new instance also has to listen where the dead one did.
    EXPECT_EQ(SendFromProbe(QStringLiteral("after"), environment), QStringLiteral("running=1 sent=1\n"));
    EXPECT_EQ(received.count(), 1);
}
