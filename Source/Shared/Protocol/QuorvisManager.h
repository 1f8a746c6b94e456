#pragma once

// The control panel's model of the one server it manages: the server's address,
// the management client every request goes through, and the last status
// snapshot, kept behind a mutex so a monitor thread can refresh it while the
// interface thread reads it.

#include "Protocol/QVServerAddress.h"
#include "Protocol/QVServerStatus.h"
#include "Protocol/QuorvisManagerClient.h"
#include "Utils/Error.h"
#include "Utils/TDeleterHelper.h"

#include <boost/thread/mutex.hpp>
#include <memory>

// One status read, as the manager published it: never changed once published, so
// every page that shows it holds the same one (a server's 100,000 client records are
// read once, not copied per reader). Never null when the manager hands it out.
using QVStatusSnapshot = std::shared_ptr<const QVServerStatus>;

// An empty status to read into and then share. When its last holder lets it go, one of
// many client records is freed on a thread kept for that, so that no holder (the GUI
// thread above all) waits while 100,000 records are freed. Any thread.
std::shared_ptr<QVServerStatus> NewSharedStatus();

// What GetStatusAndFlags gives out.
struct QVStatusAndFlags
{
    static constexpr int kFlagCount = 4;
    // Flag 0: the managed server's host is exactly "127.0.0.1". The others are
    // kept for the panel and never set here.
    bool m_Flags[kFlagCount] = {false, false, false, false};
    // The manager's snapshot itself, shared; an empty status until filled.
    QVStatusSnapshot m_Status = std::make_shared<const QVServerStatus>();
};

class QuorvisManager
{
public:
    static constexpr int kLocalFlag = 0;

    QuorvisManager();
    ~QuorvisManager();
    QuorvisManager(const QuorvisManager&) = delete;
    QuorvisManager& operator=(const QuorvisManager&) = delete;

    // The address first: the manager can be handed on as the address.
    operator const QVServerAddress&() const { return m_Address; }
    const QVServerAddress& GetAddress() const { return m_Address; }

    // Replaces the client with a new one for the address; returns its Connect.
    // Waits for a refresh running on another thread.
    bool Connect(const QVServerAddress& address);
    // The same without the Connect: nothing is looked up or opened here, so a host
    // name costs no wait; the first Refresh or request connects, on its own thread.
    void Manage(const QVServerAddress& address);
    // Deletes the client. Always true.
    bool Disconnect();
    // Null before Connect. Requests go through it.
    QuorvisManagerClient* GetClient() const { return m_Client.GetObject(); }
    // Thread-safe, from any thread: aborts the request the client is running and
    // every later one (QuorvisClientBase::Abort), those of every client a later
    // Connect makes included. For a program that is closing.
    void Abort();

    // Reads the server's status and publishes it; a failed read publishes an
    // invalid snapshot (also without a client). A reply that came short is a valid
    // snapshot of its header and the records that came, with the result 301 saying
    // why (QuorvisManagerClient::GetStatus). Returns the read's result, which
    // GetRefreshResult keeps.
    Error Refresh(int timeoutSeconds);
    // The result of the last Refresh (no error before the first).
    Error GetRefreshResult() const;
    // The last snapshot, shared (never null; an empty one before the first Refresh).
    // A later Refresh publishes another and leaves this one as it is.
    QVStatusSnapshot GetSnapshot() const;
    // The same with the result of the read that made it, both of one Refresh.
    QVStatusSnapshot GetSnapshot(Error& result) const;
    // A copy of the snapshot with its client records: for a caller that changes it.
    void GetStatus(QVServerStatus& out) const;
    // The flags and the snapshot (shared, not copied).
    void GetStatusAndFlags(QVStatusAndFlags& out) const;
    // The snapshot's uptime alone, without copying its client records.
    int32_t GetUptime() const;
    // The snapshot's header fields, without its client records (out's list is emptied).
    void GetStatusHeader(QVServerStatus& out) const;

    // Installing and running the server as a system service is not offered on
    // this platform: each succeeds without doing anything.
    Error InstallService();
    Error UninstallService();
    Error StartService();
    Error StopService();

private:
    QVServerAddress m_Address;
    TDeleterHelper<QuorvisManagerClient> m_Client;
    bool m_Flags[QVStatusAndFlags::kFlagCount];
    QVStatusSnapshot m_Status;
    Error m_RefreshResult;
    // Guards the flags, the snapshot and its result: held only for a copy.
    mutable boost::mutex m_Mutex;
    // Held by Connect, Disconnect and the exchange of Refresh, so the client is
    // never replaced under a refresh.
    boost::mutex m_ClientMutex;
    // Held while the client is replaced or deleted and by Abort, which must not
    // wait for a running exchange.
    boost::mutex m_AbortMutex;
    bool m_Aborted = false;
};
