// The running and stopped edges of the managed server. The status page reads the
// server's state and calls SetRunning or SetStopped on every update; only a change (and
// the very first call) reaches OnServerStateChanged, so listeners hear once per edge.
#pragma once

#include "Protocol/QVServerVariables.h"

class QVServerState
{
public:
    QVServerState() = default;
    virtual ~QVServerState() = default;

    // The server answers.
    void SetRunning();
    // Nothing answered.
    void SetStopped();
    // From a status reply's state: stopped for SERVER_STOPPED, running for every other.
    void SetFromRunState(QVServerRunState state);

    bool IsRunning() const { return m_Running; }
    // False until the first SetRunning or SetStopped.
    bool IsKnown() const { return m_Known; }

protected:
    virtual void OnServerStateChanged(bool running) = 0;

private:
    bool m_Running = false;
    bool m_Known = false;
};

// What the pages implement to hear the edges, in tab order, on the GUI thread.
class QVServerStateChangedCallback
{
public:
    virtual ~QVServerStateChangedCallback() = default;
    virtual void OnServerStateChanged(bool /*running*/) {}
    // The panel manages another server now (Set Quorvis Address, Find, a new port),
    // whether or not either runs: what a page read belongs to the one before.
    virtual void OnManagedServerChanged() {}
    virtual void Reserved3() {}
};
