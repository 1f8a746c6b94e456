#pragma once

// The receive-buffer limit of a machine whose net.core.rmem_max was never raised, for
// this process alone and without touching the machine's settings: while a
// StockReceiveBuffer lives, SO_RCVBUFFORCE is refused as it is to an ordinary user
// (EPERM), and SO_RCVBUF asks for at most kStockReceiveBufferLimit, which the system
// then doubles as it does for anyone. Sockets set up before it keep what they got.
//
// A binary that uses it takes this file's setsockopt in place of the C library's (the
// one definition the linker finds first); without a StockReceiveBuffer alive it passes
// every call through unchanged.

namespace TestSupport {

// net.core.rmem_max as the system comes.
inline constexpr int kStockReceiveBufferLimit = 212992;

// The receive buffer a new datagram socket of this process gets when it asks for
// bytes as the management client does (SO_RCVBUFFORCE, else SO_RCVBUF), as the
// system reports it.
int ReceiveBufferGranted(int bytes);

class StockReceiveBuffer
{
public:
    StockReceiveBuffer();
    ~StockReceiveBuffer();
    StockReceiveBuffer(const StockReceiveBuffer&) = delete;
    StockReceiveBuffer& operator=(const StockReceiveBuffer&) = delete;
};

} // namespace TestSupport
