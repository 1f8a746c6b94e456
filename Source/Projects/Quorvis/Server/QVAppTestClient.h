#pragma once

// The simulated program copies of the command line's test options: they speak the
// client protocol to a running server like any copy on the network and print what
// happens on standard output.

#include "Protocol/QVServerAddress.h"
#include "Protocol/QuorvisClient.h"
#include "Protocol/QuorvisClientCallback.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

namespace boost {
class thread;
}

// What every simulated client of one run is built with.
struct QVTestConnection
{
    QVServerAddress m_Server;
    std::string m_Feature;
    std::string m_Version;
};

class QVAppTestClient : public QuorvisClientCallback
{
public:
    QVAppTestClient(const QVTestConnection& connection, const std::string& feature, const std::string& version,
                    int protocol, const std::string& uniqueId);
    ~QVAppTestClient() override;
    QVAppTestClient(const QVAppTestClient&) = delete;
    QVAppTestClient& operator=(const QVAppTestClient&) = delete;

    // Sends the start message and handles the answer: true when accepted.
    bool SendAliveAndWait(int timeoutSeconds);

    void OnAuthorised(int32_t clientId) override;
    void OnPolled(uint32_t serverSeconds) override;
    void OnWarning(const AnsiString& text) override;
    void OnServerNotice(int code) override;
    bool OnFileReceived(const DiskFile& file, const Kel::String& displayName, int32_t senderId, int32_t value) override;
    bool OnFileRequested(int32_t requesterId, int32_t value, QVFileRequestReply& reply) override;

    QuorvisClient m_Client;
    bool m_Accepted;
    bool m_NoticeReceived;
    int32_t m_FileCount;

private:
    std::string Prefix() const;
};

// Handles the server messages of one simulated client on a thread of its own.
class QuorvisClientThread
{
public:
    explicit QuorvisClientThread(QVAppTestClient* client);
    ~QuorvisClientThread();
    QuorvisClientThread(const QuorvisClientThread&) = delete;
    QuorvisClientThread& operator=(const QuorvisClientThread&) = delete;

    // Starts the thread, which runs Run.
    void Start();
    void Run();
    // Asks the loop to end, waits for it and forgets the thread.
    void Stop();

    QVAppTestClient* m_Client;
    std::unique_ptr<boost::thread> m_Thread;
    std::atomic<bool> m_Stop;
};

// The server text split at its first colon (default port 7312).
QVServerAddress ResolveTestServerAddress(const std::string& serverText);
// size / 1024 blocks of 1024 bytes, each the bytes 0..255 four times.
bool WriteTestFile(const std::string& path, long long size);
bool RunClientTest(const QVTestConnection& connection, bool oldProtocol, bool loop, int count, int pauseMs);
bool RunFileTransferTest(const QVTestConnection& connection);
