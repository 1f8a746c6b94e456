/*
 * Decides at construction which role the object plays. One digest-based name gives both the lock
 * path and the socket path; taking the lock leads to Listen, while a lock held elsewhere sets
 * m_Running, which SendMessage requires. On the listening side Accept checks the peer's user and
 * starts its time limit, then Read waits for a whole message, acknowledges it and emits
 * MessageReceived. Without a folder, or when the lock fails for another reason, the object neither
 * listens nor sends.
 */
#include "Gui/Drawing/QtSingleInstanceChannel.h"

#include "Platform/PlatformSpecialFolders.h"
#include "Platform/PreferenceService.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalSocket>
#include <QThread>
#include <QTimer>
#include <QtEndian>
#include <cstdlib>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const int kLengthBytes = 4;
const char kAcknowledgement = 0x06;
// Hex digits of the digest in the file names: plenty against collisions, short enough
// for a socket path.
const int kNameDigits = 24;
const char kFilePrefix[] = "qvsi-";

// A folder of this user that no one else may enter.
bool IsPrivateFolder(const char* path)
{
    // An unset variable arrives as null and is refused before lstat. The mode test wants no group
    // or other bits: 0700 passes, 0750 does not.
    struct stat info;
    return path && path[0] == '/' && ::lstat(path, &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() &&
           (info.st_mode & 077) == 0;
}

bool IsPeerOfThisUser(qintptr descriptor)
{
    // The kernel supplies these credentials, so the check does not depend on anything the peer
    // sends.
    struct ucred peer;
    socklen_t size = sizeof peer;
    return ::getsockopt(static_cast<int>(descriptor), SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 &&
           peer.uid == ::geteuid();
}

QString BaseName(const QString& id)
{
    const QString folder = QtSingleInstanceChannel::GetFolder();
    if (folder.isEmpty())
        return QString();
    const std::string preferences = Platform::PreferenceService::GetScopeFolder(Platform::PrefScope::USER);
    QCryptographicHash digest(QCryptographicHash::Sha256);
    digest.addData(id.toUtf8());
    // The zero byte separates the parts: without it, id "ab" with folder "c" and id "a" with
    // folder "bc" would give the same digest.
    digest.addData(QByteArray(1, '\0'));
    digest.addData(preferences.data(), static_cast<int>(preferences.size()));
    digest.addData(QByteArray(1, '\0'));
    digest.addData(QByteArray::number(static_cast<qulonglong>(::geteuid())));
    return folder + QLatin1Char('/') + QLatin1String(kFilePrefix) +
           QString::fromLatin1(digest.result().toHex().left(kNameDigits));
}

// What is left of the single time budget that all waits in SendMessage share. It stops at 0
// because Qt's wait functions take -1 as no limit.
int Remaining(const QElapsedTimer& clock, int timeoutMs)
{
    return static_cast<int>(qMax<qint64>(0, timeoutMs - clock.elapsed()));
}

} // namespace

QString QtSingleInstanceChannel::GetFolder()
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (IsPrivateFolder(runtime))
        return QFile::decodeName(runtime);
    return QFile::decodeName(Platform::GetPrivateTemporaryFolder().c_str());
}

QString QtSingleInstanceChannel::GetSocketPath(const QString& id)
{
    const QString base = BaseName(id);
    return base.isEmpty() ? base : base + QStringLiteral(".socket");
}

QString QtSingleInstanceChannel::GetLockPath(const QString& id)
{
    const QString base = BaseName(id);
    return base.isEmpty() ? base : base + QStringLiteral(".lock");
}

QtSingleInstanceChannel::QtSingleInstanceChannel(const QString& id) : m_SocketPath(GetSocketPath(id))
{
    if (m_SocketPath.isEmpty())
        return;
    m_Lock = std::make_unique<QLockFile>(GetLockPath(id));
    // The lock stays as long as the instance runs, however long that is.
    m_Lock->setStaleLockTime(0);
    bool locked = m_Lock->tryLock(0);
    // A lock whose holder is gone (killed, or a file that is no lock at all) can be
    // removed: a live holder keeps a system lock on the file, which stops the removal.
    if (!locked && m_Lock->error() == QLockFile::LockFailedError && m_Lock->removeStaleLockFile())
        locked = m_Lock->tryLock(0);
    // LockFailedError means that someone else holds the lock. Other errors, such as a missing
    // permission, leave m_Running false, so SendMessage refuses at once.
    if (locked)
        Listen(m_SocketPath);
    else
        m_Running = m_Lock->error() == QLockFile::LockFailedError;
}

QtSingleInstanceChannel::~QtSingleInstanceChannel()
{
    // Closes the server while m_Lock is still held, so the next instance to get the lock does not
    // meet this one still listening.
    m_Server.close();
}

void QtSingleInstanceChannel::Listen(const QString& socketPath)
{
    // Holding the lock, a socket file left there is a dead instance's.
    QLocalServer::removeServer(socketPath);
    // Must come before listen, which applies the access option when it creates the socket.
    m_Server.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&m_Server, &QLocalServer::newConnection, this, &QtSingleInstanceChannel::Accept);
    m_Server.listen(socketPath);
}

void QtSingleInstanceChannel::Accept()
{
    while (QLocalSocket* peer = m_Server.nextPendingConnection())
    {
        connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
        if (!IsPeerOfThisUser(peer->socketDescriptor()))
        {
            peer->abort();
            peer->deleteLater();
            continue;
        }
        // The peer is the timer's context, so the call is dropped if the peer is deleted first.
        // The limit runs from acceptance, and arriving data does not extend it.
        QTimer::singleShot(kPeerTimeoutMs, peer, [peer] { peer->abort(); });
        connect(peer, &QLocalSocket::readyRead, this, [this, peer] { Read(peer); });
    }
}

// Runs on each readyRead, possibly with only part of a message there. Until the message is
// complete nothing is consumed: the length is peeked, so the next call starts at the same first
// byte.
void QtSingleInstanceChannel::Read(QLocalSocket* peer)
{
    if (peer->bytesAvailable() < kLengthBytes)
        return;
    uchar lengthBytes[kLengthBytes];
    peer->peek(reinterpret_cast<char*>(lengthBytes), kLengthBytes);
    const quint32 length = qFromBigEndian<quint32>(lengthBytes);
    // Computed in 64 bits so that a length near the 32-bit limit cannot wrap. Bytes beyond the
    // message also end the connection, as it carries just one.
    const qint64 whole = kLengthBytes + static_cast<qint64>(length);
    if (length > static_cast<quint32>(kMaxMessageBytes) || peer->bytesAvailable() > whole)
    {
        peer->abort();
        return;
    }
    if (peer->bytesAvailable() < whole)
        return;
    const QByteArray bytes = peer->read(whole).mid(kLengthBytes);
    // The acknowledgement goes out before the signal, so slow receivers do not keep the sender
    // waiting.
    peer->write(&kAcknowledgement, 1);
    peer->flush();
    peer->disconnectFromServer();
    emit MessageReceived(QString::fromUtf8(bytes.constData(), bytes.size()));
}

bool QtSingleInstanceChannel::SendMessage(const QString& message, int timeoutMs)
{
    if (!m_Running)
        return false;
    const QByteArray payload = message.toUtf8();
    if (payload.size() > kMaxMessageBytes)
        return false;

    QElapsedTimer clock;
    clock.start();
    QLocalSocket socket;
    // The running instance may hold the lock and not listen yet.
    for (;;)
    {
        socket.connectToServer(m_SocketPath);
        if (socket.waitForConnected(Remaining(clock, timeoutMs)))
            break;
        if (Remaining(clock, timeoutMs) == 0)
            return false;
        // The pause never exceeds the remaining time: with 20 ms left it is 20, not 50.
        QThread::msleep(static_cast<unsigned long>(qMin(kConnectRetryMs, Remaining(clock, timeoutMs))));
    }
    // Checked before writing, so the text is not handed to a socket served by another user.
    if (!IsPeerOfThisUser(socket.socketDescriptor()))
        return false;

    uchar lengthBytes[kLengthBytes];
    // A text of three bytes is preceded by 0, 0, 0, 3.
    qToBigEndian<quint32>(static_cast<quint32>(payload.size()), lengthBytes);
    socket.write(reinterpret_cast<const char*>(lengthBytes), kLengthBytes);
    socket.write(payload);
    while (socket.bytesToWrite() > 0)
        if (!socket.waitForBytesWritten(Remaining(clock, timeoutMs)))
            return false;
    while (socket.bytesAvailable() < 1)
        if (!socket.waitForReadyRead(Remaining(clock, timeoutMs)))
            return false;
    char answer = 0;
    return socket.getChar(&answer) && answer == kAcknowledgement;
}
