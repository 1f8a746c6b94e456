// The anchor of the relay benchmark: a plain store-and-forward relay, written the
// way one would write it without the server's framework. It takes one frame of
// the stream link's form ("MULT", 32-bit big-endian length, payload, "EOM.", MD5
// of the payload) from the connection that comes from the sender's address,
// digests the payload as it comes and stores the frame as it came in a file,
// refuses it when the digest differs, then sends the stored frame (with the
// digest it carried) to every other connection, all at once, as each takes it.
// Blocking reads and writes of 64 KiB for the upload, non-blocking ones of 64 KiB
// driven by poll for the receivers. The digest is the tree's own MD5 code, so the
// check costs what it costs the server.
//
// Usage: plain_relay <sender IPv4> <receivers> <folder for the stored frame>
// Prints "port N" once it listens on 127.0.0.1, "relayed BYTES to N" when every
// receiver has the frame (or "failed: reason" and exits 1), then waits for its
// standard input to close before it exits, so that its CPU time can be read.

#include "Utils/MD5.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

const size_t kBlock = 64 * 1024;
const size_t kHeader = 8;
const size_t kTrailer = 20;
const unsigned char kMagic[4] = {'M', 'U', 'L', 'T'};
const unsigned char kEnd[4] = {'E', 'O', 'M', '.'};

void Fail(const char* what)
{
    std::printf("failed: %s (%s)\n", what, std::strerror(errno));
    std::fflush(stdout);
    std::exit(1);
}

bool ReadExactly(int fd, unsigned char* bytes, size_t count)
{
    while (count > 0)
    {
        const ssize_t got = ::recv(fd, bytes, count, 0);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        bytes += got;
        count -= static_cast<size_t>(got);
    }
    return true;
}

bool WriteExactly(int fd, const unsigned char* bytes, size_t count)
{
    while (count > 0)
    {
        const ssize_t put = ::write(fd, bytes, count);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return false;
        bytes += put;
        count -= static_cast<size_t>(put);
    }
    return true;
}

// Takes the frame from the sender into the file: its length in all, 0 when it
// was not whole or its digest differed.
uint64_t Store(int connection, int file)
{
    unsigned char header[kHeader];
    if (!ReadExactly(connection, header, kHeader) || std::memcmp(header, kMagic, 4) != 0)
        return 0;
    const uint32_t length =
        (uint32_t(header[4]) << 24) | (uint32_t(header[5]) << 16) | (uint32_t(header[6]) << 8) | uint32_t(header[7]);
    if (!WriteExactly(file, header, kHeader))
        return 0;
    MD5Context context;
    MD5Init(&context);
    std::vector<unsigned char> block(kBlock);
    for (uint64_t left = length; left > 0;)
    {
        const ssize_t got = ::recv(connection, block.data(), left < kBlock ? left : kBlock, 0);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return 0;
        MD5Update(&context, block.data(), static_cast<size_t>(got));
        if (!WriteExactly(file, block.data(), static_cast<size_t>(got)))
            return 0;
        left -= static_cast<uint64_t>(got);
    }
    unsigned char trailer[kTrailer];
    unsigned char digest[kMD5DigestSize];
    MD5Final(digest, &context);
    if (!ReadExactly(connection, trailer, kTrailer) || std::memcmp(trailer, kEnd, 4) != 0 ||
        std::memcmp(trailer + 4, digest, kMD5DigestSize) != 0 || !WriteExactly(file, trailer, kTrailer))
        return 0;
    return kHeader + uint64_t(length) + kTrailer;
}

struct Receiver
{
    int fd;
    uint64_t sent;
    std::vector<unsigned char> block;
    size_t blockAt;
    size_t blockSize;
};

// Sends the stored frame to every receiver as each takes it.
bool Forward(int file, uint64_t size, std::vector<Receiver>& receivers)
{
    size_t done = 0;
    std::vector<pollfd> entries;
    while (done < receivers.size())
    {
        entries.clear();
        for (const Receiver& r : receivers)
            entries.push_back({r.sent < size ? r.fd : -1, POLLOUT, 0});
        if (::poll(entries.data(), entries.size(), -1) < 0 && errno != EINTR)
            return false;
        for (size_t i = 0; i < receivers.size(); ++i)
        {
            Receiver& r = receivers[i];
            if (entries[i].revents == 0 || r.sent == size)
                continue;
            if (r.blockAt == r.blockSize)
            {
                const uint64_t left = size - r.sent;
                const ssize_t got =
                    ::pread(file, r.block.data(), left < kBlock ? left : kBlock, static_cast<off_t>(r.sent));
                if (got <= 0)
                    return false;
                r.blockAt = 0;
                r.blockSize = static_cast<size_t>(got);
            }
            const ssize_t put =
                ::send(r.fd, r.block.data() + r.blockAt, r.blockSize - r.blockAt, MSG_DONTWAIT | MSG_NOSIGNAL);
            if (put < 0 && (errno == EAGAIN || errno == EINTR))
                continue;
            if (put <= 0)
                return false;
            r.blockAt += static_cast<size_t>(put);
            r.sent += static_cast<uint64_t>(put);
            if (r.sent == size)
            {
                ::close(r.fd);
                r.fd = -1;
                ++done;
            }
        }
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    in_addr senderAddress = {};
    if (argc != 4 || ::inet_pton(AF_INET, argv[1], &senderAddress) != 1 || std::atoi(argv[2]) <= 0)
    {
        std::fprintf(stderr, "usage: plain_relay <sender IPv4> <receivers> <folder>\n");
        return 2;
    }
    const size_t wanted = static_cast<size_t>(std::atoi(argv[2]));
    const std::string path = std::string(argv[3]) + "/plain-relay-frame";

    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in local = {};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t localSize = sizeof(local);
    if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr*>(&local), sizeof(local)) != 0 ||
        ::listen(listener, static_cast<int>(wanted) + 1) != 0 ||
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&local), &localSize) != 0)
        Fail("listen");
    std::printf("port %d\n", ntohs(local.sin_port));
    std::fflush(stdout);

    // The sender's connection is the upload; the others wait until it is stored.
    std::vector<Receiver> receivers;
    uint64_t size = 0;
    int file = -1;
    while (size == 0 || receivers.size() < wanted)
    {
        sockaddr_in peer = {};
        socklen_t peerSize = sizeof(peer);
        const int connection = ::accept4(listener, reinterpret_cast<sockaddr*>(&peer), &peerSize, SOCK_CLOEXEC);
        if (connection < 0 && errno == EINTR)
            continue;
        if (connection < 0)
            Fail("accept");
        if (peer.sin_addr.s_addr != senderAddress.s_addr)
        {
            receivers.push_back({connection, 0, std::vector<unsigned char>(kBlock), 0, 0});
            continue;
        }
        if (size != 0)
            Fail("a second upload");
        file = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (file < 0)
            Fail("open");
        size = Store(connection, file);
        ::close(connection);
        if (size == 0)
            Fail("the upload was not whole or its digest differed");
    }
    for (Receiver& r : receivers)
        if (::fcntl(r.fd, F_SETFL, ::fcntl(r.fd, F_GETFL) | O_NONBLOCK) != 0)
            Fail("fcntl");
    if (!Forward(file, size, receivers))
        Fail("forward");
    ::close(file);
    ::unlink(path.c_str());
    std::printf("relayed %llu to %zu\n", static_cast<unsigned long long>(size), receivers.size());
    std::fflush(stdout);
    char byte;
    while (::read(0, &byte, 1) > 0)
    {
    }
    return 0;
}
