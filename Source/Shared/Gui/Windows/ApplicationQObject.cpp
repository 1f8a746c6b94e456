/*
 * Connects Qt's application-wide signals and events to the windowed application. A repeating timer
 * drives OnIdle with a rising count until it returns false, and activity seen by the event filter
 * starts the count again. The same filter answers quit requests, hands over files and reports
 * activation changes.
 */
#include "Gui/Windows/ApplicationQObject.h"

#include "Gui/Drawing/QtSingleApplication.h"
#include "Gui/Drawing/QtStringBridge.h"
#include "Gui/Windows/ApplicationFileListEvent.h"
#include "Gui/Windows/GuiWindowedApplication.h"
#include "Gui/Windows/MessagePoster.h"

#include <QApplication>
#include <QFileOpenEvent>
#include <QTimer>

namespace {

std::vector<DiskFile> ResolvedFile(const QString& path)
{
    return {DiskFile::ResolvePath(FromQString(path))};
}

} // namespace

ApplicationQObject::ApplicationQObject(QtSingleApplication* singleApplication, GuiWindowedApplication* application) :
    m_Application(application),
    m_IdleTimer(new QTimer(this))
{
    if (singleApplication)
        connect(singleApplication, &QtSingleApplication::messageReceived, this, &ApplicationQObject::handleMessage);
    connect(m_IdleTimer.Get(), &QTimer::timeout, this, &ApplicationQObject::IdleTimerFired);
    if (QCoreApplication* qtApplication = QCoreApplication::instance())
        qtApplication->installEventFilter(this);
    m_IdleTimer.Get()->start(kIdleIntervalMs);
}

ApplicationQObject::~ApplicationQObject()
{
    // The Qt application may already be gone here, in which case there is no filter to remove.
    if (QCoreApplication* qtApplication = QCoreApplication::instance())
        qtApplication->removeEventFilter(this);
}

void ApplicationQObject::ResetIdle()
{
    m_IdleEnabled = true;
    m_IdleCount = 0;
}

bool ApplicationQObject::IsActivity(int eventType)
{
    // Timer events must not count, or the idle timer's own ticks would keep restarting idle time.
    return eventType != QEvent::None && eventType != QEvent::Timer && eventType != QEvent::ZeroTimerEvent &&
           eventType != MessagePoster::GetEventType();
}

void ApplicationQObject::handleMessage(const QString& message)
{
    const Kel::String text = FromQString(message);
    m_Application->OnRemoteCommandLine(std::vector<wchar_t>(text.c_str(), text.c_str() + text.GetLength()));
}

void ApplicationQObject::IdleTimerFired()
{
    if (!m_IdleEnabled)
        return;
    // Calls receive 0, 1, 2 and so on; if call 2 returns false, the count stays at 3 and ticks do
    // nothing until ResetIdle.
    const int count = m_IdleCount++;
    m_IdleEnabled = m_Application->OnIdle(count);
}

bool ApplicationQObject::eventFilter(QObject* watched, QEvent* event)
{
    const int type = event->type();
    // At count 0 there is nothing to restart, so the type is not tested.
    if (m_IdleCount > 0 && IsActivity(type))
        ResetIdle();

    if (type == QEvent::Close)
    {
        // Only a close sent to the application object is a quit request; a window's own close
        // passes through.
        if (watched != QCoreApplication::instance())
            return false;
        // An open modal widget blocks quitting before CanQuit is even asked.
        if (!QApplication::activeModalWidget() && m_Application->CanQuit())
            return false;
        event->ignore();
        return true;
    }
    // A bare QEvent of either type carries no file and passes.
    if (const auto* open = type == QEvent::FileOpen ? dynamic_cast<QFileOpenEvent*>(event) : nullptr)
    {
        m_Application->OpenFiles(ResolvedFile(open->file()));
        return true;
    }
    if (const auto* list =
            type == ApplicationFileListEvent::GetEventType() ? dynamic_cast<ApplicationFileListEvent*>(event) : nullptr)
    {
        m_Application->HandleFileListEvent(ResolvedFile(list->file()));
        return true;
    }
    // Activation changes are only observed: the filter returns false, so Qt still handles them.
    if (type == QEvent::ApplicationActivate)
        m_Application->OnApplicationActivated();
    else if (type == QEvent::ApplicationDeactivate)
        m_Application->OnApplicationDeactivated();
    return false;
}
