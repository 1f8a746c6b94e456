// QtSingleApplication: the Qt application of a program that runs once per user and
// preference folder. A second start finds the first running (isRunning) and can hand it
// a text (sendMessage), which the first receives as messageReceived on its GUI thread.
// How the files and messages work: QtSingleInstanceChannel.
#pragma once

#include "Utils/TOwnedPtr.h"

#include <QApplication>
#include <QString>

class QtSingleInstanceChannel;

class QtSingleApplication : public QApplication
{
    Q_OBJECT

public:
    static constexpr int kDefaultSendTimeoutMs = 5000;

    // id: the program's name among the user's programs. argc is kept by reference by
    // Qt and must outlive the object.
    QtSingleApplication(const QString& id, int& argc, char** argv);
    ~QtSingleApplication() override;

    QString id() const { return m_Id; }
    // True when another instance was running when this one started; this one then
    // receives no messages.
    bool isRunning() const;
    // Hands the text to the running instance: true once it acknowledged it, within
    // timeoutMs milliseconds. False when none runs or the text is too long.
    bool sendMessage(const QString& message, int timeoutMs = kDefaultSendTimeoutMs);

signals:
    void messageReceived(const QString& message);

private:
    QString m_Id;
    TOwnedPtr<QtSingleInstanceChannel> m_Channel;
};
