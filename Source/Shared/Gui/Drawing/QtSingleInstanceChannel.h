// QtSingleInstanceChannel: what makes one instance of a program per user and preference
// folder, and lets a second start pass a message to the first. The instance that takes
// the lock file listens on a local socket beside it; the others find the lock held and
// send through that socket.
//
// Both files live in a private folder of the user: $XDG_RUNTIME_DIR when it is a folder
// of this user closed to others, else the private temporary folder. Their names come
// from a digest of the program's id, the user's preference folder and the user id, so
// programs, users and test runs with their own QV_PREFS_DIR never meet.
//
// A message is one connection: a big-endian 32-bit byte count, that many bytes of UTF-8
// (at most kMaxMessageBytes), then one acknowledgement byte back. The running instance
// reads without blocking, accepts only peers of its own user and drops a connection
// that breaks these rules or stalls. A lock left by a dead instance is taken over.
#pragma once

#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QString>
#include <memory>

class QLocalSocket;

class QtSingleInstanceChannel : public QObject
{
    Q_OBJECT

public:
    static constexpr int kMaxMessageBytes = 64 * 1024;
    // How long the running instance waits for a connected peer to finish its message.
    static constexpr int kPeerTimeoutMs = 5000;
    // Between two tries to reach an instance that holds the lock but is not listening yet.
    static constexpr int kConnectRetryMs = 50;

    // Takes the lock and listens, or finds another instance running. Needs a
    // QCoreApplication to receive messages.
    explicit QtSingleInstanceChannel(const QString& id);
    ~QtSingleInstanceChannel() override;

    // True when another instance held the lock when this object was made.
    bool IsRunning() const { return m_Running; }
    // True when this object took the lock and listens for messages.
    bool IsListening() const { return m_Server.isListening(); }

    // Sends the message to the running instance and waits for its acknowledgement, at
    // most timeoutMs in all. False when no other instance runs, the message is longer
    // than kMaxMessageBytes in UTF-8, or it was not acknowledged in time.
    bool SendMessage(const QString& message, int timeoutMs);

    // The private folder of the files (no trailing "/"); empty when none can be had.
    static QString GetFolder();
    // The socket and lock files of a program id; empty without a folder.
    static QString GetSocketPath(const QString& id);
    static QString GetLockPath(const QString& id);

signals:
    void MessageReceived(const QString& message);

private:
    void Listen(const QString& socketPath);
    void Accept();
    void Read(QLocalSocket* peer);

    bool m_Running = false;
    QString m_SocketPath;
    std::unique_ptr<QLockFile> m_Lock;
    QLocalServer m_Server;
};
