/*
 * Reads environment variables and picks a per-user base folder, trying one source after another
 * until a path turns up.
 */
#include "Platform/PlatformEnvironment.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

namespace Platform {

namespace {

const char* const kLastResortFolder = "/tmp";

} // namespace

std::string GetEnvironmentVariable(const char* name)
{
    // An unset variable gives null, from which no std::string may be built.
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

std::string WithoutTrailingSlashes(std::string path)
{
    // Stopping at one character keeps the root: "/a//" becomes "/a", "//" becomes "/".
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

std::string GetUserBaseFolder()
{
    std::string home = GetEnvironmentVariable("HOME");
    if (!home.empty())
        return home;
    if (const struct passwd* entry = ::getpwuid(::getuid()))
        if (entry->pw_dir)
            return entry->pw_dir;
    return kLastResortFolder;
}

} // namespace Platform
