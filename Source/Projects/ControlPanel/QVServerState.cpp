#include "Projects/ControlPanel/QVServerState.h"

#include "Protocol/QVServerVariables.h"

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

void QVServerState::SetFromRunState(int state)
{
    if (state == SERVER_STOPPED)
        SetStopped();
    else
        SetRunning();
}
