#include "Protocol/QuorvisManager.h"

#include "Protocol/QVMessageTags.h"
#include "Utils/ProtocolErrorCodes.h"

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// A status of fewer records is freed where it is let go: it takes well under a
// millisecond.
constexpr size_t kRecordsFreedAside = 1000;

// Frees the statuses handed to it on a thread of its own, started with the first. It
// lives as long as the process (never destroyed, so no status let go late in a static
// destructor finds it gone); what it holds at exit stays reachable from it.
class StatusReleaser
{
public:
    void Release(QVServerStatus* status)
    {
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_Queue.push_back(status);
            if (!m_Thread.joinable())
                m_Thread = std::thread(&StatusReleaser::Run, this);
        }
        m_Wake.notify_one();
    }

private:
    void Run()
    {
        std::unique_lock<std::mutex> lock(m_Mutex);
        for (;;)
        {
            m_Wake.wait(lock, [this] { return !m_Queue.empty(); });
            std::vector<QVServerStatus*> batch;
            batch.swap(m_Queue);
            lock.unlock();
            for (QVServerStatus* status : batch)
                delete status;
            lock.lock();
        }
    }

    std::mutex m_Mutex;
    std::condition_variable m_Wake;
    std::vector<QVServerStatus*> m_Queue;
    std::thread m_Thread;
};

StatusReleaser& Releaser()
{
    static StatusReleaser* releaser = new StatusReleaser();
    return *releaser;
}

void ReleaseStatus(QVServerStatus* status)
{
    if (status->m_Clients.size() < kRecordsFreedAside)
        delete status;
    else
        Releaser().Release(status);
}

} // namespace

std::shared_ptr<QVServerStatus> NewSharedStatus()
{
    return std::shared_ptr<QVServerStatus>(new QVServerStatus(), &ReleaseStatus);
}

QuorvisManager::QuorvisManager() : m_Flags{false, false, false, false}, m_Status(NewSharedStatus())
{
}

QuorvisManager::~QuorvisManager()
{
    Disconnect();
}

bool QuorvisManager::Connect(const QVServerAddress& address)
{
    Manage(address);
    boost::mutex::scoped_lock clientLock(m_ClientMutex);
    return m_Client.GetObject()->Connect();
}

void QuorvisManager::Manage(const QVServerAddress& address)
{
    boost::mutex::scoped_lock clientLock(m_ClientMutex);
    m_Address = address;
    QuorvisManagerClient* client = new QuorvisManagerClient(m_Address);
    boost::mutex::scoped_lock abortLock(m_AbortMutex);
    if (m_Aborted)
        client->Abort();
    m_Client.ResetObject(client);
}

bool QuorvisManager::Disconnect()
{
    boost::mutex::scoped_lock clientLock(m_ClientMutex);
    if (QuorvisManagerClient* client = m_Client.GetObject())
    {
        client->Disconnect();
        boost::mutex::scoped_lock abortLock(m_AbortMutex);
        m_Client.DeleteObject();
    }
    return true;
}

void QuorvisManager::Abort()
{
    boost::mutex::scoped_lock abortLock(m_AbortMutex);
    m_Aborted = true;
    if (QuorvisManagerClient* client = m_Client.GetObject())
        client->Abort();
}

Error QuorvisManager::Refresh(int timeoutSeconds)
{
    // Read into a snapshot of its own, published whole: no reader ever sees it change.
    std::shared_ptr<QVServerStatus> status = NewSharedStatus();
    Error result(kProtocolErrorCategory, PROTOCOL_NOT_CONNECTED);
    bool local = false;
    {
        boost::mutex::scoped_lock clientLock(m_ClientMutex);
        QuorvisManagerClient* client = m_Client.GetObject();
        if (client)
            result = client->TryConnect();
        if (client && !result.IsError())
            result = client->GetStatus(*status, timeoutSeconds);
        local = m_Address.GetHost() == QVProtocol::kDefaultHost;
    }
    // The one before goes after the lock, when no reader holds it any more: freeing
    // its records never holds up a reader.
    QVStatusSnapshot previous = std::move(status);
    {
        boost::mutex::scoped_lock lock(m_Mutex);
        m_Flags[kLocalFlag] = local;
        m_Status.swap(previous);
        m_RefreshResult = result;
    }
    return result;
}

Error QuorvisManager::GetRefreshResult() const
{
    boost::mutex::scoped_lock lock(m_Mutex);
    return m_RefreshResult;
}

QVStatusSnapshot QuorvisManager::GetSnapshot() const
{
    boost::mutex::scoped_lock lock(m_Mutex);
    return m_Status;
}

QVStatusSnapshot QuorvisManager::GetSnapshot(Error& result) const
{
    boost::mutex::scoped_lock lock(m_Mutex);
    result = m_RefreshResult;
    return m_Status;
}

void QuorvisManager::GetStatus(QVServerStatus& out) const
{
    // Copied outside the lock: the snapshot never changes.
    out = *GetSnapshot();
}

int32_t QuorvisManager::GetUptime() const
{
    boost::mutex::scoped_lock lock(m_Mutex);
    return m_Status->m_Uptime;
}

void QuorvisManager::GetStatusHeader(QVServerStatus& out) const
{
    const QVStatusSnapshot snapshot = GetSnapshot();
    const QVServerStatus& status = *snapshot;
    out.m_Clients.clear();
    out.m_Valid = status.m_Valid;
    out.m_State = status.m_State;
    out.m_Uptime = status.m_Uptime;
    out.m_ReservedNumber = status.m_ReservedNumber;
    out.m_ClientCount = status.m_ClientCount;
    out.m_ReservedText = status.m_ReservedText;
    out.m_VersionText = status.m_VersionText;
    out.m_Protocol = status.m_Protocol;
}

void QuorvisManager::GetStatusAndFlags(QVStatusAndFlags& out) const
{
    // The caller's old snapshot may be the last hold on it: freed after the lock.
    QVStatusSnapshot previous;
    {
        boost::mutex::scoped_lock lock(m_Mutex);
        for (int i = 0; i < QVStatusAndFlags::kFlagCount; ++i)
            out.m_Flags[i] = m_Flags[i];
        previous = std::move(out.m_Status);
        out.m_Status = m_Status;
    }
}

Error QuorvisManager::InstallService()
{
    return kNoError;
}

Error QuorvisManager::UninstallService()
{
    return kNoError;
}

Error QuorvisManager::StartService()
{
    return kNoError;
}

Error QuorvisManager::StopService()
{
    return kNoError;
}
