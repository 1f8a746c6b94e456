#include "Platform/StandardError.h"

#include <cerrno>
#include <mutex>
#include <unistd.h>

namespace Platform {

namespace {
std::mutex& WriterMutex()
{
    static std::mutex mutex;
    return mutex;
}
} // namespace

void WriteStandardError(const char* bytes, size_t count)
{
    if (bytes == nullptr || count == 0)
        return;
    // Straight to the descriptor: no C stream buffer (and so no stream orientation) is involved.
    std::lock_guard<std::mutex> lock(WriterMutex());
    while (count > 0)
    {
        ssize_t written = ::write(STDERR_FILENO, bytes, count);
        if (written < 0)
        {
            if (errno == EINTR)
                continue;
            return; // nowhere left to report it
        }
        bytes += written;
        count -= static_cast<size_t>(written);
    }
}

void WriteStandardError(const std::string& text)
{
    WriteStandardError(text.data(), text.size());
}

} // namespace Platform
