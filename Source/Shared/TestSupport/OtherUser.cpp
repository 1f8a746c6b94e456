/*
 * Lets a test act as a second user: a forked child drops to another id, the runtime folders are
 * opened to that id, and one byte can be awaited over a local stream socket. The folders must be
 * opened before the child needs them, because it no longer has the rights to change their modes.
 */
#include "TestSupport/OtherUser.h"

#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace TestSupport {

namespace {

const uid_t kNobody = 65534;

} // namespace

pid_t StartAsOtherUser(const std::function<int()>& body)
{
    const pid_t child = ::fork();
    if (child != 0)
        return child;
    // The group goes first: after setuid the process has lost the right to change it.
    if (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)
        ::_exit(kCannotBecomeOtherUser);
    ::_exit(body());
}

OpenToOtherUsers::OpenToOtherUsers(const std::string& file)
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    m_Runtime = runtime ? runtime : "";
    m_Parent = m_Runtime.substr(0, m_Runtime.rfind('/'));
    ::chmod(m_Parent.c_str(), 0711);
    ::chmod(m_Runtime.c_str(), 0711);
    ::chmod(file.c_str(), 0777);
}

OpenToOtherUsers::~OpenToOtherUsers()
{
    ::chmod(m_Runtime.c_str(), 0700);
    ::chmod(m_Parent.c_str(), 0700);
}

int ExchangeOnLocalSocket(const char* path, const char* bytes, size_t count, int waitMs, char* answer)
{
    const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // Copying one byte less than the array keeps its last zero, so an over-long path is cut but
    // still terminated.
    std::strncpy(address.sun_path, path, sizeof address.sun_path - 1);
    if (s < 0 || ::connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
    {
        if (s >= 0)
            ::close(s);
        return -1;
    }
    ::send(s, bytes, count, MSG_NOSIGNAL);
    int result = 0;
    pollfd entry{s, POLLIN, 0};
    if (waitMs > 0 && ::poll(&entry, 1, waitMs) == 1 && ::recv(s, answer, 1, 0) == 1)
        result = 1;
    ::close(s);
    return result;
}

} // namespace TestSupport
