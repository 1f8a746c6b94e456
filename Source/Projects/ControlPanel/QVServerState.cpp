/*
 * Turns repeated state reports into edges: a setter returns early when its state is already known,
 * and otherwise stores both flags before it notifies.
 */
#include "Projects/ControlPanel/QVServerState.h"

void QVServerState::SetRunning()
{
    if (m_Running && m_Known)
        return;
    m_Running = true;
    m_Known = true;
    OnServerStateChanged(true);
}

void QVServerState::SetStopped()
{
    if (!m_Running && m_Known)
        return;
    m_Running = false;
    m_Known = true;
    OnServerStateChanged(false);
}

void QVServerState::SetFromRunState(QVServerRunState state)
{
    if (state == SERVER_STOPPED)
        SetStopped();
    else
        SetRunning();
}
