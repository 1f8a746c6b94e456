/*
 * Holds the boost thread, the owner whose Run it calls and the atomic flag by which Stop, on one
 * thread, tells Run, on another, to return.
 */
#pragma once

#include "Utils/AnsiString.h"

#include <atomic>
#include <boost/thread/thread.hpp>
#include <memory>

class KelThread;

// The thread behind a KelThread.
class KelThreadImpl
{
public:
    explicit KelThreadImpl(KelThread* owner);
    ~KelThreadImpl();

    bool Start(const AnsiString& name);
    void Stop();
    bool IsStopRequested() const { return m_StopRequested.load(); }

private:
    static void Entry(KelThreadImpl* imp, AnsiString name);

    std::unique_ptr<boost::thread> m_Thread; // null while not running
    KelThread* m_Owner;
    std::atomic<bool> m_StopRequested;
};
