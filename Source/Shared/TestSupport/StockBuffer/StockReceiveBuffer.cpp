/*
 * Stands in for setsockopt in the whole process and limits receive-buffer requests while at least
 * one StockReceiveBuffer lives. The objects only count themselves in g_Alive, which the
 * replacement reads on every call. ReceiveBufferGranted goes through the same replacement, so it
 * shows the limit at work.
 */
#include "TestSupport/StockBuffer/StockReceiveBuffer.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// A count and not a flag, so that overlapping objects work; atomic because any thread may set a
// socket option.
std::atomic<int> g_Alive{0};

// Goes straight to the system call: calling setsockopt here would end in this file's own
// definition again and never return.
long PassOn(int descriptor, int level, int name, const void* value, socklen_t size)
{
    return ::syscall(SYS_setsockopt, descriptor, level, name, value, size);
}

} // namespace

namespace TestSupport {

int ReceiveBufferGranted(int bytes)
{
    const int descriptor = ::socket(AF_INET, SOCK_DGRAM, 0);
    if (descriptor < 0)
        return 0;
    if (::setsockopt(descriptor, SOL_SOCKET, SO_RCVBUFFORCE, &bytes, sizeof(bytes)) != 0)
        ::setsockopt(descriptor, SOL_SOCKET, SO_RCVBUF, &bytes, sizeof(bytes));
    int granted = 0;
    socklen_t size = sizeof(granted);
    ::getsockopt(descriptor, SOL_SOCKET, SO_RCVBUF, &granted, &size);
    ::close(descriptor);
    return granted;
}

StockReceiveBuffer::StockReceiveBuffer()
{
    ++g_Alive;
}

StockReceiveBuffer::~StockReceiveBuffer()
{
    --g_Alive;
}

} // namespace TestSupport

// In place of the C library's: the system call itself, or what an ordinary user on a
// stock machine gets.
extern "C" int setsockopt(int descriptor, int level, int name, const void* value, socklen_t size)
{
    if (g_Alive > 0 && level == SOL_SOCKET && name == SO_RCVBUFFORCE)
    {
        errno = EPERM;
        return -1;
    }
    if (g_Alive > 0 && level == SOL_SOCKET && name == SO_RCVBUF && value && size >= sizeof(int))
    {
        // A copy, as the caller's value is const. A request for 1000000 is passed on as 212992,
        // which Linux reports as 425984.
        const int held = std::min(*static_cast<const int*>(value), TestSupport::kStockReceiveBufferLimit);
        return static_cast<int>(PassOn(descriptor, level, name, &held, sizeof(held)));
    }
    return static_cast<int>(PassOn(descriptor, level, name, value, size));
}
