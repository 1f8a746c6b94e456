/*
 * Runs stream waits through the server's datagram-serving loop.
 */
#include "Projects/Quorvis/Server/QuorvisStreamWaiter.h"

#include "Projects/Quorvis/Server/Quorvis.h"

bool QuorvisStreamWaiter::WaitReady(int descriptor, short events, uint64_t deadlineMs)
{
    // A hang-up or error on the descriptor also counts as ready.
    return m_Server.WaitServing(descriptor, events, deadlineMs) == Quorvis::WAIT_READY;
}
