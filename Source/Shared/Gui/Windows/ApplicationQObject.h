// ApplicationQObject: the windowed application's link to Qt while it runs as a single
// instance. It passes the messages of a second start to the application, drives the
// idle callback from a one-second timer, and filters the events that concern the
// application as a whole: quit requests, files to open, becoming active or inactive.
// GUI thread only; made by the application's single-instance step.
#pragma once

#include "Utils/TOwnedPtr.h"

#include <QObject>
#include <QString>

class GuiWindowedApplication;
class QtSingleApplication;
class QTimer;

class ApplicationQObject : public QObject
{
    Q_OBJECT

public:
    static constexpr int kIdleIntervalMs = 1000;

    // Listens to the single-instance object's messages, starts the idle timer and
    // filters every event of the Qt application. Neither argument is owned.
    ApplicationQObject(QtSingleApplication* singleApplication, GuiWindowedApplication* application);
    ~ApplicationQObject() override;

    // Idle calls on again, counting from 0.
    void ResetIdle();

    // Whether an event of this type counts as activity that restarts idle time: all but
    // none, timer, zero-timer and the message poster's own.
    static bool IsActivity(int eventType);

    bool eventFilter(QObject* watched, QEvent* event) override;

public slots:
    void handleMessage(const QString& message);
    void IdleTimerFired();

private:
    GuiWindowedApplication* m_Application;
    int m_IdleCount = 0;
    bool m_IdleEnabled = true;
    TOwnedPtr<QTimer> m_IdleTimer;
};
