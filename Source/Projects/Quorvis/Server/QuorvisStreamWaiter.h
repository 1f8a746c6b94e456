#pragma once

// The server's waits on its stream link: while a frame waits for the peer, the
// server keeps serving its datagram socket (Quorvis::WaitServing).

#include "Utils/Network/StreamWaiter.h"

class Quorvis;

class QuorvisStreamWaiter : public StreamWaiter
{
public:
    // The server is not owned; it outlives the waiter.
    explicit QuorvisStreamWaiter(Quorvis& server) : m_Server(server) {}

    // False also when the server is stopping.
    bool WaitReady(int descriptor, short events, uint64_t deadlineMs) override;

private:
    Quorvis& m_Server;
};
