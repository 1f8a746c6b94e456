#pragma once

// Acting as another user on this machine (tests run as root can): for the checks that
// refuse peers of another user. A forked child of a threaded test may use system calls
// only, so everything a child calls here is one.

#include <cstddef>
#include <functional>
#include <string>
#include <sys/types.h>

namespace TestSupport {

// The exit code of a child that could not become the other user.
const int kCannotBecomeOtherUser = 3;

// Forks a child that takes user and group 65534 ("nobody") and exits with what body
// returns, or kCannotBecomeOtherUser. The child's pid; -1 when fork fails.
pid_t StartAsOtherUser(const std::function<int()>& body);

// While alive, the temporary environment's runtime folder and its parent let other users
// pass (0711) and the file inside lets them in (0777): only the check under test stands
// in their way. Restores 0700 on both folders.
class OpenToOtherUsers
{
public:
    explicit OpenToOtherUsers(const std::string& file);
    ~OpenToOtherUsers();
    OpenToOtherUsers(const OpenToOtherUsers&) = delete;
    OpenToOtherUsers& operator=(const OpenToOtherUsers&) = delete;

private:
    std::string m_Runtime;
    std::string m_Parent;
};

// Connects to a local stream socket, sends the bytes and, with waitMs > 0, waits that
// long for one byte back: 1 with the byte in *answer, 0 without an answer, -1 when no
// connection could be made. System calls only.
int ExchangeOnLocalSocket(const char* path, const char* bytes, size_t count, int waitMs, char* answer);

} // namespace TestSupport
