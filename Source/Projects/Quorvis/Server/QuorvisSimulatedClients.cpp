/*
 * Simulates client copies against a server and prints what each hears. RunClientTest creates the
 * clients, connects them one after the other, gives each its turns at reading messages and has
 * them exit; its result becomes the return value of TestClients. Replies come back through the
 * callbacks, which set m_Accepted and m_NoticeReceived, and the waiting functions read those flags
 * after ProcessNextMessage. QuorvisClientThread does the reading on a thread of its own instead,
 * for a client that must outlive it.
 */
#include "Projects/Quorvis/Server/QVAppTestClient.h"

#include "Platform/PlatformMachineIdentity.h"
#include "Projects/Quorvis/Server/QuorvisApp.h"
#include "Projects/Quorvis/Server/QuorvisTexts.h"
#include "Protocol/QVMessageTags.h"
#include "Utils/TimeServices.h"

#include <boost/thread/thread.hpp>

#include <cstdio>
#include <fstream>
#include <vector>

namespace {
const int kConnectWaitSeconds = 4;
const int kExitWaitSeconds = 4;
const int kOldProtocol = 1000;
const char kTestClientPrefix[] = "TestClient ";
const long long kTestBlockBytes = 1024;
const int kBytePatternLength = 256;

void PrintLine(const std::string& text)
{
    // Written with its newline in one call, so that lines from several threads do not mix, and
    // flushed so that a reader at the end of a pipe sees it at once.
    const std::string line = text + "\n";
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fflush(stdout);
}

void PrintText(const std::string& text)
{
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

} // namespace

QVServerAddress ResolveTestServerAddress(const std::string& serverText)
{
    std::string host;
    uint16_t port = 0;
    SplitHostAndPort(serverText, QVProtocol::kDefaultPort, host, port);
    return QVServerAddress(host, port);
}

bool WriteTestFile(const std::string& path, long long size)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file)
        return false;
    std::vector<char> block(static_cast<size_t>(kTestBlockBytes));
    // The block holds 0 to 255 four times over, so the byte at offset n of the file is n % 256,
    // and a reader can check a part of it by offset alone.
    for (size_t i = 0; i < block.size(); ++i)
        block[i] = static_cast<char>(i % kBytePatternLength);
    for (long long i = 0; i < size / kTestBlockBytes; ++i)
        file.write(block.data(), static_cast<std::streamsize>(block.size()));
    // Closed before the check, since a failure to write out the last buffered bytes may show only
    // then.
    file.close();
    return static_cast<bool>(file);
}

QVAppTestClient::QVAppTestClient(const QVTestConnection& connection, const std::string& feature,
                                 const std::string& version, int protocol, const std::string& uniqueId) :
    m_Client(this, connection.m_Server, feature, version, uniqueId, protocol),
    m_Accepted(false),
    m_NoticeReceived(false),
    m_FileCount(0)
{
    m_Client.SetMachineId(Platform::GetMachineIdText());
    m_Client.SetComputerName(Platform::GetComputerName());
}

QVAppTestClient::~QVAppTestClient()
{
    if (m_Accepted)
        m_Client.SendExit();
}

std::string QVAppTestClient::Prefix() const
{
    return "ClientID: " + std::to_string(m_Client.GetClientId());
}

bool QVAppTestClient::SendAliveAndWait(int timeoutSeconds)
{
    std::string line = "Sending client alive message ";
    if (!m_Client.GetUniqueId().empty())
        line += "Unique ID: " + m_Client.GetUniqueId();
    PrintLine(line);
    if (m_Client.SendAlive().IsError())
    {
        PrintLine("Error connecting to server");
        return false;
    }
    // One message is enough to decide: m_Accepted is set by OnAuthorised alone, so a different
    // first message gives false.
    if (m_Client.ProcessNextMessage(timeoutSeconds))
        return m_Accepted;
    PrintLine("No response from server");
    return false;
}

void QVAppTestClient::OnAuthorised(int32_t clientId)
{
    m_Accepted = true;
    PrintLine(Prefix() + " Connected to server, client id " + std::to_string(clientId));
}

void QVAppTestClient::OnPolled(uint32_t serverSeconds)
{
    PrintLine(Prefix() + " Poll received from server. t=" + std::to_string(serverSeconds) + ", Client has responded");
}

void QVAppTestClient::OnWarning(const AnsiString& text)
{
    PrintLine(Prefix() + " received warning from server: " + std::string(text.c_str()));
}

void QVAppTestClient::OnServerNotice(int code)
{
    const std::string prefix = Prefix() + " ";
    switch (code)
    {
        case NOTICE_SESSION_CLOSED: PrintLine(prefix + "SERVER MESSAGE: shutdown requested"); break;
        case NOTICE_DUPLICATE_ID:
            PrintLine(prefix + "SERVER MESSAGE: a copy is already in use on this machine - closing");
            break;
        case NOTICE_PROTOCOL_MISMATCH: PrintLine(prefix + "SERVER MESSAGE: shutdown requested: old version"); break;
        case NOTICE_SERVER_NOT_RUNNING:
            PrintLine(prefix + "SERVER MESSAGE: shutdown requested: quorvis may not be running or registered");
            break;
        default: PrintText(prefix); break;
    }
    // Set for each code, known or not, and a notice to one client is enough to end the loop of
    // RunClientTest for them all.
    m_NoticeReceived = true;
}

QuorvisClientThread::QuorvisClientThread(QVAppTestClient* client) : m_Client(client), m_Stop(false)
{
}

QuorvisClientThread::~QuorvisClientThread()
{
    Stop();
}

void QuorvisClientThread::Start()
{
    m_Stop = false;
    m_Thread.reset(new boost::thread([this] { Run(); }));
}

void QuorvisClientThread::Run()
{
    const int waitSeconds = 1;
    // The flag is looked at between messages only, so the one-second wait bounds how long an idle
    // client keeps Stop waiting.
    while (!m_Stop)
        m_Client->m_Client.ProcessNextMessage(waitSeconds);
}

void QuorvisClientThread::Stop()
{
    // Nothing to join before Start or after an earlier Stop, so the destructor may call this
    // again.
    if (!m_Thread)
        return;
    m_Stop = true;
    m_Thread->join();
    m_Thread.reset();
    m_Stop = false;
}

bool RunClientTest(const QVTestConnection& connection, bool oldProtocol, bool loop, int count, int pauseMs)
{
    // Held by pointer: each client hands its own address to its m_Client, and must stay in place
    // while the vector grows.
    std::vector<std::unique_ptr<QVAppTestClient>> clients;
    const int protocol = oldProtocol ? kOldProtocol : QVProtocol::kProtocolVersion;
    for (int i = 0; i < count; ++i)
        clients.emplace_back(new QVAppTestClient(connection, connection.m_Feature, connection.m_Version, protocol,
                                                 kTestClientPrefix + std::to_string(i)));

    bool result = true;
    for (auto& client : clients)
    {
        if (!client->SendAliveAndWait(kConnectWaitSeconds))
        {
            result = false;
            // The clients after the first failure send no alive message, yet the rounds and exits
            // below still include them.
            break;
        }
    }

    // Shares the pause among the clients, so the sleeps of a round add up to about pauseMs: 1000
    // with 20 clients sleeps 50 after each. Whole division makes it 0 when pauseMs is below count.
    const unsigned pause = count > 0 && pauseMs > 0 ? static_cast<unsigned>(pauseMs / count) : 0;
    for (;;)
    {
        for (auto& client : clients)
        {
            client->m_Client.ProcessNextMessage(0);
            SleepMilliseconds(pause);
        }
        // Without clients no notice can ever end the loop.
        if (!loop || clients.empty())
            break;
        bool notice = false;
        for (auto& client : clients)
            notice = notice || client->m_NoticeReceived;
        if (notice)
            break;
    }

    PrintLine("clients exiting: ");
    for (auto& client : clients)
    {
        client->m_Client.SendExit();
        client->m_Client.ProcessNextMessage(kExitWaitSeconds);
    }
    clients.clear();
    return result;
}

int QuorvisApp::TestClients(const std::string& server, const std::string& feature, const std::string& version,
                            bool oldProtocol, bool loop, int clients, int pauseMilliseconds)
{
    const QVTestConnection connection{ResolveTestServerAddress(server), feature, version};
    // Turned round for the caller: 0 means that every client was accepted.
    return RunClientTest(connection, oldProtocol, loop, clients, pauseMilliseconds) ? 0 : 1;
}
