/*
 * Plays queued answers on modal windows from inside the windows' own event loops. A Show event
 * schedules Check through a zero timer; Check pairs the active modal window with a responder's
 * answer in a Session, and PlayNextStep runs one step per timer until the steps run out or a Hide
 * event ends the session. The responder list is static and shared by all watchers, while sessions
 * belong to one watcher. Everything relies on a running event loop.
 */
#include "TestSupport/Gui/ModalWatcher.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QTimer>
#include <algorithm>
#include <gtest/gtest.h>

namespace TestSupport {

namespace {

// Holds plain pointers without owning them; each responder takes itself out in its destructor.
std::vector<ModalResponder*>& Responders()
{
    static std::vector<ModalResponder*> responders;
    return responders;
}

std::string DescribeForFailure(QWidget* modal)
{
    const SeenModal seen = DescribeModal(modal);
    std::string text = seen.className + " '" + seen.title + "'";
    for (const std::string& line : seen.texts)
        text += " | " + line;
    return text;
}

} // namespace

ModalWatcher::ModalWatcher(QObject* application) : QObject(application), m_CheckScheduled(false)
{
    application->installEventFilter(this);
}

ModalWatcher::~ModalWatcher() = default;

void ModalWatcher::Register(ModalResponder* responder)
{
    Responders().push_back(responder);
}

void ModalWatcher::Unregister(ModalResponder* responder)
{
    auto& responders = Responders();
    responders.erase(std::remove(responders.begin(), responders.end(), responder), responders.end());
}

bool ModalWatcher::eventFilter(QObject* watched, QEvent* event)
{
    // The type first: events such as ChildAdded reach this filter while their object
    // is still being constructed, when not even its QObject part may be asked anything.
    if ((event->type() != QEvent::Show && event->type() != QEvent::Hide) || !watched->isWidgetType())
        return false;
    auto* widget = static_cast<QWidget*>(watched);
    if (event->type() == QEvent::Show && widget->isWindow() && widget->isModal())
    {
        ScheduleCheck();
    }
    else if (event->type() == QEvent::Hide)
    {
        if (std::shared_ptr<Session> session = FindSession(widget))
        {
            // next counts the steps already started, so a window closed by its last step passes.
            // With three steps and a close during the second, next is 2 and the message names step
            // 3 of 3.
            if (session->next < session->answer.Steps().size())
                ADD_FAILURE() << "The modal window closed before step " << session->next + 1 << " of "
                              << session->answer.Steps().size() << " of its answer";
            EndSession(session);
        }
    }
    // Returning false lets the event go on to its receiver.
    return false;
}

void ModalWatcher::ScheduleCheck()
{
    if (m_CheckScheduled)
        return;
    m_CheckScheduled = true;
    // Show arrives while the window is still being shown; the timer puts the check off until the
    // loop turns. Several windows shown before that share one check.
    QTimer::singleShot(0, this, [this] { Check(); });
}

std::shared_ptr<ModalWatcher::Session> ModalWatcher::FindSession(const QObject* modal) const
{
    for (const std::shared_ptr<Session>& session : m_Sessions)
        if (!session->ended && session->modal == modal)
            return session;
    return nullptr;
}

void ModalWatcher::Check()
{
    // Cleared first, because a step played below may open another modal window whose Show must be
    // able to schedule a new check.
    m_CheckScheduled = false;
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr || !modal->isVisible() || FindSession(modal) != nullptr)
        return;
    // A copy, so that a responder registering or leaving during the walk cannot invalidate the
    // iterators.
    const std::vector<ModalResponder*> responders = Responders();
    for (auto it = responders.rbegin(); it != responders.rend(); ++it)
    {
        auto session = std::make_shared<Session>();
        if (!(*it)->Handles(modal) || !(*it)->TakeAnswer(modal, session->answer))
            continue;
        session->modal = modal;
        // Stored before the first step plays, so that a Hide caused by that step finds the
        // session.
        m_Sessions.push_back(session);
        PlayNextStep(session);
        return;
    }
    Refuse(modal, "A modal window that no responder has an answer for");
}

void ModalWatcher::PlayNextStep(const std::shared_ptr<Session>& session)
{
    if (session->ended)
        return;
    QWidget* modal = session->modal.data();
    if (modal == nullptr)
    {
        EndSession(session);
        return;
    }
    if (session->next == session->answer.Steps().size())
    {
        // Answered and still open: the next answer, or a failure.
        EndSession(session);
        if (modal->isVisible())
            ScheduleCheck();
        return;
    }
    // The step is copied and next advanced before the call, because the step may close the window
    // and so reach eventFilter while it is still running.
    const ModalAnswer::Step step = session->answer.Steps()[session->next++];
    step(modal);
    if (!session->ended)
        QTimer::singleShot(0, this, [this, session] { PlayNextStep(session); });
}

void ModalWatcher::EndSession(const std::shared_ptr<Session>& session)
{
    // A timer already started holds its own reference to the session; the flag makes its
    // PlayNextStep return at once.
    session->ended = true;
    m_Sessions.erase(std::remove(m_Sessions.begin(), m_Sessions.end(), session), m_Sessions.end());
}

void ModalWatcher::Refuse(QWidget* modal, const std::string& reason)
{
    ADD_FAILURE() << reason << ": " << DescribeForFailure(modal);
    if (auto* dialog = qobject_cast<QDialog*>(modal))
        dialog->reject();
    else
        modal->close();
}

void InstallModalWatcher()
{
    QCoreApplication* application = QCoreApplication::instance();
    // Looking for an existing child makes repeated calls harmless. The new watcher is owned and
    // deleted by the application.
    if (application == nullptr || application->findChild<ModalWatcher*>(QString(), Qt::FindDirectChildrenOnly))
        return;
    new ModalWatcher(application);
}

} // namespace TestSupport
