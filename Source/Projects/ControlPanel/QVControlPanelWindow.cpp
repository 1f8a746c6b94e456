#include "Projects/ControlPanel/QVControlPanelWindow.h"

#include "Gui/Windows/GuiTimer.h"
#include "Gui/Windows/QtWidgetUtilities.h"
#include "Gui/Windows/WindowStyle.h"
#include "Projects/ControlPanel/ControlPanelModules.h"
#include "Projects/ControlPanel/QVControlPanelApp.h"
#include "Projects/ControlPanel/QuorvisMonitorThread.h"

#include <QCoreApplication>
#include <QVBoxLayout>
#include <QWidget>
#include <algorithm>

namespace {

// A captioned top-level widget, not a main window: the panel has no menu bar.
const unsigned kWindowStyle = WINDOW_CAPTION;

} // namespace

QVControlPanelWindow::QVControlPanelWindow(QVControlPanelApp* application) :
    GuiOverlappedWindow(QVControlPanelApp::GetPanelTitle(), static_cast<GuiWindow*>(nullptr), kLeft, kTop, kWidth,
                        kHeight, kWindowStyle),
    m_Application(application),
    m_Timer(GuiTimer::Create(kRedrawPeriodMs))
{
    m_Timer->AddCallback(this);
    if (QWidget* widget = GetQWidget(this))
    {
        auto* layout = new QVBoxLayout(widget);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    if (m_Application)
        m_Application->OnMainWindowCreated(this);
}

QVControlPanelWindow::~QVControlPanelWindow()
{
    OnClosing();
    if (m_Timer)
    {
        m_Timer->RemoveCallback(this);
        GuiTimer::Destroy(m_Timer);
        m_Timer = nullptr;
    }
}

void QVControlPanelWindow::UpdateFromStatus(bool immediate)
{
    if (QuorvisManager* manager = m_Application ? m_Application->GetManager() : nullptr)
        manager->GetStatusAndFlags(m_StatusAndFlags);
    Invalidate(immediate);
}

void QVControlPanelWindow::AddServerStateListener(QVServerStateChangedCallback* listener)
{
    if (listener)
        m_StateListeners.push_back(listener);
}

void QVControlPanelWindow::RemoveServerStateListener(QVServerStateChangedCallback* listener)
{
    m_StateListeners.erase(std::remove(m_StateListeners.begin(), m_StateListeners.end(), listener),
                           m_StateListeners.end());
}

int QVControlPanelWindow::OnPostedMessage(int messageId, uint64_t, uint64_t)
{
    if (messageId == QuorvisMonitorThread::kStatusRefreshedMessage)
        UpdateFromStatus(false);
    return 0;
}

bool QVControlPanelWindow::OnMenuCommand(GuiMenu*, int commandId)
{
    if (commandId != ControlPanelMenu::ID_FILE_EXIT)
        return false;
    OnClose();
    QCoreApplication::quit();
    return true;
}

void QVControlPanelWindow::OnTimer(GuiTimer*)
{
    UpdateFromStatus(true);
}

void QVControlPanelWindow::OnClosing()
{
    if (m_Application)
        m_Application->OnMainWindowClosing(this);
}

void QVControlPanelWindow::OnServerStateChanged(bool running)
{
    // A copy: a listener may remove itself.
    const std::vector<QVServerStateChangedCallback*> listeners = m_StateListeners;
    for (QVServerStateChangedCallback* listener : listeners)
        listener->OnServerStateChanged(running);
}
