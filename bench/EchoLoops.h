#pragma once

// The raw limits the server is measured against: loops that send every datagram
// back to its sender. Each runs in a process of its own until it is killed, and
// asks for the server's receive buffer size.

#include "BenchSockets.h"

namespace Bench {

// Reads as the server does: waits on the socket up to a step, then reads up to the
// server's batch of datagrams with one recvfrom each, without waiting, into a
// buffer of the largest datagram, and answers each with its own sendto.
void RunPlainEchoLoop(const UdpSocket& socket);
// Reads batches of the same size with recvmmsg, answers a batch with sendmmsg, and
// waits on the socket only when a read found nothing.
void RunBatchedEchoLoop(const UdpSocket& socket);

} // namespace Bench
