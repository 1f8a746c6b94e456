#pragma once

// What the kernel tells about a process (from /proc) and about the machine's UDP
// sockets (through sock_diag: the figures /proc/net/udp shows, read in one pass,
// where reading that file takes half a minute with 100,000 sockets open).

#include <cstdint>
#include <sys/types.h>
#include <vector>

namespace Bench {

// CPU seconds (user and system) the process has used so far; -1 when it is gone.
double CpuSeconds(pid_t pid);
// A memory line of /proc/<pid>/status ("VmRSS", "VmHWM") in kilobytes; -1 when missing.
long MemoryKilobytes(pid_t pid, const char* key);

// One UDP socket: its local address and port (host order), its inode and the
// datagrams the kernel dropped on it.
struct UdpSocketEntry
{
    uint32_t ip = 0;
    uint16_t port = 0;
    unsigned long inode = 0;
    unsigned long drops = 0;
};
// Every IPv4 UDP socket of the machine; empty when the kernel would not tell.
std::vector<UdpSocketEntry> UdpSockets();
// The kernel's drops summed over the UDP sockets the process holds open.
unsigned long UdpDropsOfProcess(pid_t pid);

} // namespace Bench
