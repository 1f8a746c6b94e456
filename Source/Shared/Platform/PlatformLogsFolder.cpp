#include "Platform/PlatformLogsFolder.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

namespace Platform {

namespace {

std::string NonEmptyVariable(const char* name)
{
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

std::string WithoutTrailingSlashes(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

std::string HomeFolder()
{
    std::string home = NonEmptyVariable("HOME");
    if (!home.empty())
        return home;
    if (const struct passwd* entry = ::getpwuid(::getuid()))
        if (entry->pw_dir)
            return entry->pw_dir;
    return "/tmp";
}

} // namespace

std::string GetUserLogsFolder()
{
    std::string folder = NonEmptyVariable("QV_LOG_DIR");
    if (folder.empty())
        folder = NonEmptyVariable("XDG_STATE_HOME");
    if (folder.empty())
        folder = HomeFolder() + "/.local/state";
    return WithoutTrailingSlashes(folder);
}

} // namespace Platform
