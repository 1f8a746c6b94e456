#include "Protocol/QuorvisManager.h"

#include "Protocol/QVMessageTags.h"
#include "Utils/ProtocolErrorCodes.h"

QuorvisManager::QuorvisManager() : m_Flags{false, false, false, false}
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
    QVServerStatus status;
    Error result(kProtocolErrorCategory, PROTOCOL_NOT_CONNECTED);
    bool local = false;
    {
        boost::mutex::scoped_lock clientLock(m_ClientMutex);
        QuorvisManagerClient* client = m_Client.GetObject();
        if (client)
            result = client->TryConnect();
        if (client && !result.IsError())
            result = client->GetStatus(status, timeoutSeconds);
        local = m_Address.GetHost() == QVProtocol::kDefaultHost;
    }
    boost::mutex::scoped_lock lock(m_Mutex);
    m_Flags[kLocalFlag] = local;
    m_Status = status;
    m_RefreshResult = result;
    return result;
}

Error QuorvisManager::GetRefreshResult() const
{
    boost::mutex::scoped_lock lock(m_Mutex);
    return m_RefreshResult;
}

void QuorvisManager::GetStatus(QVServerStatus& out) const
{
    boost::mutex::scoped_lock lock(m_Mutex);
    out = m_Status;
}

int32_t QuorvisManager::GetUptime() const
{
    boost::mutex::scoped_lock lock(m_Mutex);
    return m_Status.m_Uptime;
}

void QuorvisManager::GetStatusAndFlags(QVStatusAndFlags& out) const
{
    boost::mutex::scoped_lock lock(m_Mutex);
    for (int i = 0; i < QVStatusAndFlags::kFlagCount; ++i)
        out.m_Flags[i] = m_Flags[i];
    out.m_Status = m_Status;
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
