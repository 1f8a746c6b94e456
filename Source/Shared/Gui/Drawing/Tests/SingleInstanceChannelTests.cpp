/*
 * Exercises the channel by which a second start of a program hands its message to the first.
 * Channels with the same id run inside the test process: the first listens, a later one sends. The
 * receiver needs a running event loop, so blocking sends go to a helper thread while the test
 * thread serves events. RawPeer skips the sending class and writes frames straight to the socket,
 * each a four-byte length and a payload, then reads the one-byte answer. Delivery is observed
 * through a QSignalSpy on the listening channel.
 */
#include "Gui/Drawing/QtSingleInstanceChannel.h"

#include "TestSupport/OtherUser.h"
#include "TestSupport/TempEnv.h"

#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

const QString kId = QStringLiteral("QV Channel Test");
// Bounds for a loaded machine; the waits end as soon as the thing happens.
const int kWaitMs = 10000;
const int kSendTimeoutMs = 10000;

// Builds a frame with the length in big-endian order. The length is separate from the payload so
// that it can lie: Frame(10, "abc") yields 00 00 00 0A and then only three bytes.
std::string Frame(uint32_t length, const std::string& payload)
{
    const char header[4] = {char(length >> 24), char(length >> 16), char(length >> 8), char(length)};
    return std::string(header, 4) + payload;
}

std::string Frame(const std::string& payload)
{
    return Frame(static_cast<uint32_t>(payload.size()), payload);
}

// Sends on another thread while this one runs the event loop for the receiving channel.
bool SendWhileServing(QtSingleInstanceChannel& sender, const QString& message)
{
    std::atomic<bool> done{false};
    // A plain bool is enough, because it is read only after join, which orders the thread's write
    // before the read.
    bool sent = false;
    std::thread thread([&] {
        sent = sender.SendMessage(message, kSendTimeoutMs);
        done = true;
    });
    // Must not be an ASSERT: returning early would destroy a joinable thread and end the whole
    // process. The wait is twice the send timeout, so a sender that merely times out still
    // finishes within it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return done.load(); }, kWaitMs * 2)) << "the sender did not return";
    thread.join();
    return sent;
}

// A peer that speaks to the socket byte by byte, as a broken or hostile program would.
class RawPeer
{
public:
    explicit RawPeer(const QString& path) : m_Socket(::socket(AF_UNIX, SOCK_STREAM, 0))
    {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray bytes = QFile::encodeName(path);
        // Copies at most one byte less than the field holds; the zeroed struct then supplies the
        // closing NUL. A longer path is cut.
        std::memcpy(address.sun_path, bytes.constData(), std::min<size_t>(bytes.size(), sizeof address.sun_path - 1));
        m_Connected = ::connect(m_Socket, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    ~RawPeer() { ::close(m_Socket); }
    RawPeer(const RawPeer&) = delete;
    RawPeer& operator=(const RawPeer&) = delete;

    bool IsConnected() const { return m_Connected; }
    void Send(const std::string& bytes)
    {
        // MSG_NOSIGNAL turns a write to a closed peer into an error instead of a SIGPIPE that
        // would kill the test program. A failed ASSERT leaves only this method, not the calling
        // test.
        ASSERT_EQ(::send(m_Socket, bytes.data(), bytes.size(), MSG_NOSIGNAL), ssize_t(bytes.size()));
    }

    // Serves events until the channel answers: "ack", "closed", or "open" when nothing came.
    std::string Answer(int waitMs = kWaitMs)
    {
        // Polls with no timeout so that the event loop, which the channel under test shares, keeps
        // running between checks. A hang-up ends the wait just as data does. The result can be
        // dropped, since recv below tells the cases apart.
        static_cast<void>(QTest::qWaitFor(
            [&] {
                pollfd entry{m_Socket, POLLIN, 0};
                return ::poll(&entry, 1, 0) > 0;
            },
            waitMs));
        char byte = 0;
        const ssize_t got = ::recv(m_Socket, &byte, 1, MSG_DONTWAIT);
        if (got == 1)
            return byte == 0x06 ? "ack" : "other";
        // Zero is an orderly close; ECONNRESET appears when the other end closed with bytes still
        // unread. With nothing pending, recv fails with another error and the connection counts as
        // open.
        return got == 0 || errno == ECONNRESET ? "closed" : "open";
    }

private:
    int m_Socket;
    bool m_Connected = false;
};

} // namespace

TEST(QtSingleInstanceChannel, TheFirstListensAndTheSecondDeliversToIt)
{
    QtSingleInstanceChannel first(kId);
    EXPECT_TRUE(first.IsListening());
    EXPECT_FALSE(first.IsRunning());
    // Can run on this thread without an event loop, since there is nobody to wait for.
    EXPECT_FALSE(first.SendMessage(QStringLiteral("to nobody"), kSendTimeoutMs)) << "no other instance runs";
    QtSingleInstanceChannel second(kId);
    EXPECT_TRUE(second.IsRunning());
    EXPECT_FALSE(second.IsListening());
    QSignalSpy received(&first, &QtSingleInstanceChannel::MessageReceived);

    // ASCII letters take one byte each in UTF-8, so this text fills the limit exactly and one more
    // letter exceeds it. The last case uses U+00E9, which takes two bytes: half the limit plus one
    // characters is few enough by count but too long once encoded.
    const QString longest(QtSingleInstanceChannel::kMaxMessageBytes, QLatin1Char('a'));
    struct Case
    {
        const char* name;
        QString message;
        bool delivered;
    } cases[] = {
        {"plain", QStringLiteral("commandline: a \"b c\""), true},
        {"empty", QString(), true},
        {"beyond the basic plane", QString::fromUtf8("\xE2\x9C\x93 \xF0\x9F\x98\x80"), true},
        {"at the limit", longest, true},
        {"one byte too long", longest + QLatin1Char('a'), false},
        {"too long in UTF-8 only", QString(QtSingleInstanceChannel::kMaxMessageBytes / 2 + 1, QChar(0xE9)), false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        received.clear();
        EXPECT_EQ(SendWhileServing(second, c.message), c.delivered);
        // The sender may return before the signal has been seen here, so a delivered message gets
        // extra time. A refused one gets none.
        static_cast<void>(QTest::qWaitFor([&] { return !received.isEmpty(); }, c.delivered ? kWaitMs : 0));
        // Exactly one, so a message delivered twice fails too. It has to be an ASSERT because
        // at(0) needs an element.
        ASSERT_EQ(received.count(), c.delivered ? 1 : 0);
        if (c.delivered)
        {
            EXPECT_EQ(received.at(0).at(0).toString(), c.message);
        }
    }
}

TEST(QtSingleInstanceChannel, DropsPeersThatBreakTheRulesAndKeepsServing)
{
    QtSingleInstanceChannel channel(kId);
    ASSERT_TRUE(channel.IsListening());
    QSignalSpy received(&channel, &QtSingleInstanceChannel::MessageReceived);
    const QString path = QtSingleInstanceChannel::GetSocketPath(kId);

    // A wrong length costs the peer its connection, whereas odd content does not: FF FE is
    // acknowledged and arrives as two U+FFFD. The text with a NUL is built with an explicit size,
    // as a bare literal would end at the NUL.
    struct Case
    {
        const char* name;
        std::string bytes;
        const char* answer;
        bool delivered;
        QString message;
    } cases[] = {
        {"length beyond the limit", Frame(QtSingleInstanceChannel::kMaxMessageBytes + 1, "x"), "closed", false, {}},
        {"largest length", Frame(0xFFFFFFFFu, ""), "closed", false, {}},
        {"more bytes than announced", Frame(2, "abc"), "closed", false, {}},
        {"bytes that are no UTF-8", Frame("\xFF\xFE"), "ack", true, QString(2, QChar(0xFFFD))},
        {"NUL inside", Frame(std::string("a\0b", 3)), "ack", true, QString::fromUtf8("a\0b", 3)},
        {"empty", Frame(""), "ack", true, QString()},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        received.clear();
        RawPeer peer(path);
        ASSERT_TRUE(peer.IsConnected());
        peer.Send(c.bytes);
        EXPECT_EQ(peer.Answer(), c.answer);
        // There is no further wait, so the signal must have been emitted by the time the answer is
        // read.
        ASSERT_EQ(received.count(), c.delivered ? 1 : 0);
        if (c.delivered)
        {
            EXPECT_EQ(received.at(0).at(0).toString(), c.message);
        }
    }

    // A peer that stops half-way holds up nobody.
    RawPeer stalled(path);
    // Announces ten bytes but sends three, leaving the channel waiting for seven more while the
    // next peer is served.
    stalled.Send(Frame(10, "abc"));
    received.clear();
    RawPeer next(path);
    next.Send(Frame("after"));
    EXPECT_EQ(next.Answer(), "ack");
    ASSERT_EQ(received.count(), 1);
    // Looks once without waiting: the unfinished peer has been neither answered nor dropped.
    EXPECT_EQ(stalled.Answer(0), "open");
}

TEST(QtSingleInstanceChannel, TakesOverALockFileThatHoldsNoLock)
{
    const QString lockPath = QtSingleInstanceChannel::GetLockPath(kId);
    // Written before the channel exists. The file's presence and unreadable content must not count
    // as a running instance.
    TestSupport::WriteFile(QFile::encodeName(lockPath).toStdString(), "garbled\n\xFF");
    QtSingleInstanceChannel channel(kId);
    EXPECT_FALSE(channel.IsRunning());
    EXPECT_TRUE(channel.IsListening());
}

TEST(QtSingleInstanceChannel, KeepsItsFilesInAPrivateFolderOfTheUser)
{
    // Relies on the test environment having set XDG_RUNTIME_DIR, as a string cannot be built from
    // a null pointer.
    const std::string runtime = std::getenv("XDG_RUNTIME_DIR");
    EXPECT_EQ(QtSingleInstanceChannel::GetFolder().toStdString(), runtime);
    EXPECT_NE(QtSingleInstanceChannel::GetSocketPath(kId), QtSingleInstanceChannel::GetSocketPath(kId + "2"));

    // A runtime folder that others may enter is not used.
    ::chmod(runtime.c_str(), 0755);
    // Taken while the mode is 0755 and compared only after 0700 is back, so a failed check cannot
    // leave the folder open.
    const QString fallback = QtSingleInstanceChannel::GetFolder();
    ::chmod(runtime.c_str(), 0700);
    EXPECT_EQ(fallback.toStdString(), std::string(std::getenv("TMPDIR")) + "/qv-" + std::to_string(::geteuid()));
    ::unsetenv("XDG_RUNTIME_DIR");
    EXPECT_EQ(QtSingleInstanceChannel::GetFolder(), fallback);

    // Another preference folder is another instance.
    const QString before = QtSingleInstanceChannel::GetSocketPath(kId);
    ::setenv("QV_PREFS_DIR", "/elsewhere", 1);
    EXPECT_NE(QtSingleInstanceChannel::GetSocketPath(kId), before);
}

TEST(QtSingleInstanceChannel, RefusesPeersOfAnotherUser)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to act as another user";
    QtSingleInstanceChannel channel(kId);
    ASSERT_TRUE(channel.IsListening());
    QSignalSpy received(&channel, &QtSingleInstanceChannel::MessageReceived);
    // Open the way to the socket, so only the credential check stands between.
    const QByteArray path = QFile::encodeName(QtSingleInstanceChannel::GetSocketPath(kId));
    int status = 0;
    {
        // The block keeps the path open to others exactly as long as the child needs it.
        TestSupport::OpenToOtherUsers open(path.toStdString());
        const pid_t child = TestSupport::StartAsOtherUser([&] {
            // A well-formed frame for "hi", so a refusal cannot be blamed on the framing.
            const char frame[] = {0, 0, 0, 2, 'h', 'i'};
            char answer = 0;
            const int got = TestSupport::ExchangeOnLocalSocket(path.constData(), frame, sizeof frame, kWaitMs, &answer);
            return got < 0 ? 2 : got;
        });
        ASSERT_GE(child, 0);
        // Reaps without blocking, because the channel in this process must keep serving events for
        // the child to get its reply or its close.
        EXPECT_TRUE(QTest::qWaitFor([&] { return ::waitpid(child, &status, WNOHANG) == child; }, kWaitMs * 2));
    }
    ASSERT_TRUE(WIFEXITED(status));
    // Checked before the real result, so a system that forbids the user change skips the test
    // instead of failing it.
    if (WEXITSTATUS(status) == TestSupport::kCannotBecomeOtherUser)
        GTEST_SKIP() << "cannot change to another user here";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "2: could not connect, 1: acknowledged";
    EXPECT_EQ(received.count(), 0);
}
