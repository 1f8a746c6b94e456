/*
 * Reads a process's CPU time and memory from its /proc files and the kernel's drop counts of UDP
 * sockets through a sock_diag netlink dump. The two sources meet in the inode: the links in
 * /proc/<pid>/fd give the socket inodes a process holds, the dump gives each socket's inode and
 * drops, and the drops are summed where the two match. Nothing is kept between calls, so a caller
 * measures a span by reading before and after it and subtracting. Failures come back as -1, an
 * empty list or a sum of 0, not as exceptions of this code's own.
 */
#include "ProcStats.h"

#include <arpa/inet.h>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <linux/sock_diag.h>
#include <netinet/in.h>
#include <set>
#include <sstream>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace Bench {

namespace {
// Fields of /proc/<pid>/stat, counted from 1: user and system time in clock ticks.
const int kUserTimeField = 14;
const int kSystemTimeField = 15;

std::string ProcPath(pid_t pid, const char* name)
{
    return "/proc/" + std::to_string(pid) + "/" + name;
}

// Room for one batch of the kernel's answers.
const size_t kDiagBufferBytes = 1 << 20;

// One socket of a sock_diag answer, with the drops of its memory attribute.
UdpSocketEntry EntryOf(const nlmsghdr& header)
{
    // The message's body follows its netlink header; the caller has checked that the header's
    // length covers a whole inet_diag_msg.
    const inet_diag_msg* socket = static_cast<const inet_diag_msg*>(NLMSG_DATA(&header));
    UdpSocketEntry entry;
    entry.ip = ntohl(socket->id.idiag_src[0]);
    entry.port = ntohs(socket->id.idiag_sport);
    entry.inode = socket->idiag_inode;
    // The attributes start after the fixed part, rounded up to netlink's four-byte alignment.
    const char* attributes = reinterpret_cast<const char*>(socket) + NLMSG_ALIGN(sizeof(inet_diag_msg));
    const char* end = reinterpret_cast<const char*>(&header) + header.nlmsg_len;
    while (attributes + sizeof(rtattr) <= end)
    {
        const rtattr* attribute = reinterpret_cast<const rtattr*>(attributes);
        // A length below the attribute's own header could leave the walk standing still for ever,
        // and one past the end would read beyond the message.
        if (attribute->rta_len < sizeof(rtattr) || attributes + attribute->rta_len > end)
            break;
        // A kernel may send fewer memory figures, so the length must reach the drops: index 8
        // needs 9 values of 4 bytes and the 4-byte header, 40 in all. Otherwise drops stays 0.
        if (attribute->rta_type == INET_DIAG_SKMEMINFO &&
            attribute->rta_len >= RTA_LENGTH((SK_MEMINFO_DROPS + 1) * sizeof(uint32_t)))
            entry.drops = static_cast<const uint32_t*>(RTA_DATA(attribute))[SK_MEMINFO_DROPS];
        attributes += RTA_ALIGN(attribute->rta_len);
    }
    return entry;
}

// The inodes behind the process's "socket:[inode]" descriptors.
std::set<unsigned long> SocketInodes(pid_t pid)
{
    std::set<unsigned long> inodes;
    const std::string folder = ProcPath(pid, "fd");
    DIR* directory = ::opendir(folder.c_str());
    // A process that is gone, or whose descriptors may not be read, gives an empty set.
    if (!directory)
        return inodes;
    while (const dirent* entry = ::readdir(directory))
    {
        // readlink writes no terminator: the zeroed array and the byte held back end the string
        // for sscanf.
        char target[64] = {};
        const std::string link = folder + "/" + entry->d_name;
        if (::readlink(link.c_str(), target, sizeof(target) - 1) <= 0)
            continue;
        unsigned long inode = 0;
        if (std::sscanf(target, "socket:[%lu]", &inode) == 1)
            inodes.insert(inode);
    }
    ::closedir(directory);
    return inodes;
}
} // namespace

double CpuSeconds(pid_t pid)
{
    std::ifstream in(ProcPath(pid, "stat"));
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The command name in parentheses may hold spaces: count fields after its end.
    const size_t nameEnd = text.rfind(')');
    if (nameEnd == std::string::npos)
        return -1;
    std::istringstream fields(text.substr(nameEnd + 1));
    std::string field;
    unsigned long long user = 0, system = 0;
    // The first field after the name is number 3, the state.
    for (int number = 3; number <= kSystemTimeField && fields >> field; ++number)
    {
        if (number == kUserTimeField)
            user = std::stoull(field);
        else if (number == kSystemTimeField)
            system = std::stoull(field);
    }
    // With 100 ticks a second, 200 user and 50 system ticks give 2.5 seconds.
    return static_cast<double>(user + system) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

long MemoryKilobytes(pid_t pid, const char* key)
{
    std::ifstream in(ProcPath(pid, "status"));
    const size_t keyLength = std::strlen(key);
    std::string line;
    while (std::getline(in, line))
        if (line.compare(0, keyLength, key) == 0 && line.size() > keyLength && line[keyLength] == ':')
            return std::stol(line.substr(keyLength + 1));
    return -1;
}

std::vector<UdpSocketEntry> UdpSockets()
{
    std::vector<UdpSocketEntry> entries;
    const int fd = ::socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG);
    if (fd < 0)
        return entries;
    struct
    {
        nlmsghdr header;
        inet_diag_req_v2 request;
    } ask = {};
    ask.header.nlmsg_len = sizeof(ask);
    ask.header.nlmsg_type = SOCK_DIAG_BY_FAMILY;
    ask.header.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
    ask.request.sdiag_family = AF_INET;
    ask.request.sdiag_protocol = IPPROTO_UDP;
    // All states: an unconnected UDP socket is listed as closed, so a narrower mask could leave it
    // out.
    ask.request.idiag_states = ~0U;
    // An attribute is asked for by the bit one below its number.
    ask.request.idiag_ext = 1 << (INET_DIAG_SKMEMINFO - 1);
    sockaddr_nl kernel = {};
    kernel.nl_family = AF_NETLINK;
    if (::sendto(fd, &ask, sizeof(ask), 0, reinterpret_cast<const sockaddr*>(&kernel), sizeof(kernel)) < 0)
    {
        ::close(fd);
        return entries;
    }
    std::vector<char> buffer(kDiagBufferBytes);
    bool done = false;
    // A dump comes in several datagrams, until a done or error message ends it; the entries read
    // so far are returned either way.
    while (!done)
    {
        const ssize_t length = ::recv(fd, buffer.data(), buffer.size(), 0);
        if (length <= 0)
            break;
        for (size_t at = 0; at + sizeof(nlmsghdr) <= static_cast<size_t>(length);)
        {
            const nlmsghdr* header = reinterpret_cast<const nlmsghdr*>(&buffer[at]);
            if (header->nlmsg_len < sizeof(nlmsghdr) || at + header->nlmsg_len > static_cast<size_t>(length) ||
                header->nlmsg_type == NLMSG_DONE || header->nlmsg_type == NLMSG_ERROR)
            {
                done = true;
                break;
            }
            if (header->nlmsg_len >= NLMSG_LENGTH(sizeof(inet_diag_msg)))
                entries.push_back(EntryOf(*header));
            at += NLMSG_ALIGN(header->nlmsg_len);
        }
    }
    ::close(fd);
    return entries;
}

unsigned long UdpDropsOfProcess(pid_t pid)
{
    // A set, so that a socket held through two descriptors counts once.
    const std::set<unsigned long> inodes = SocketInodes(pid);
    unsigned long drops = 0;
    for (const UdpSocketEntry& entry : UdpSockets())
        if (inodes.count(entry.inode) != 0)
            drops += entry.drops;
    return drops;
}

} // namespace Bench
