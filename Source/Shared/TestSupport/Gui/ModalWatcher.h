// ModalWatcher: hands each modal window of a Qt application to the responders
// (ModalResponder.h). It watches the application's Show and Hide events; a modal window
// shown is looked at once the event loop turns: the newest responder of its kind with
// an answer plays it, and a window no responder answers fails the test and is rejected.
// One per Qt application, its child. GUI thread only.
#pragma once

#include "TestSupport/Gui/ModalResponder.h"

#include <QObject>
#include <QPointer>
#include <memory>
#include <string>
#include <vector>

namespace TestSupport {

class ModalWatcher : public QObject
{
    Q_OBJECT

public:
    explicit ModalWatcher(QObject* application);
    ~ModalWatcher() override;

    bool eventFilter(QObject* watched, QEvent* event) override;

    // The responders the watcher asks, newest last; each registers for its lifetime.
    static void Register(ModalResponder* responder);
    static void Unregister(ModalResponder* responder);
    // Fails the test with the reason and what the window shows, then rejects it.
    static void Refuse(QWidget* modal, const std::string& reason);

private:
    struct Session
    {
        QPointer<QWidget> modal;
        ModalAnswer answer;
        size_t next = 0;
        bool ended = false;
    };

    void ScheduleCheck();
    void Check();
    void PlayNextStep(const std::shared_ptr<Session>& session);
    void EndSession(const std::shared_ptr<Session>& session);
    std::shared_ptr<Session> FindSession(const QObject* modal) const;

    std::vector<std::shared_ptr<Session>> m_Sessions;
    bool m_CheckScheduled;
};

} // namespace TestSupport
