#include "Protocol/QuorvisManager.h"

#include "Protocol/QVMessageTags.h"
#include "Utils/ProtocolErrorCodes.h"

QuorvisManager::QuorvisManager() :
    m_Flags{false, false, false, false},
    m_Status(std::make_shared<const QVServerStatus>())
{
}

QuorvisManager::~QuorvisManager()
{
    Disconnect();
}

bool QuorvisManager::Connect(const QVServerAddress& address)
{
    boost::mutex::scoped_lock clientLock(m_ClientMutex);
    m_Address = address;
    QuorvisManagerClient* client = new QuorvisManagerClient(m_Address);
    {
        boost::mutex::scoped_lock abortLock(m_AbortMutex);
        if (m_Aborted)
            client->Abort();
        m_Client.ResetObject(client);
    }
    return client->Connect();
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
    auto status = std::make_shared<QVServerStatus>();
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
