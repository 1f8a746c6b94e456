/*
 * Sources are tried in order of preference, an empty result moving on to the next, and trailing
 * slashes are trimmed once at the end.
 */
#include "Platform/PlatformLogsFolder.h"

#include "Platform/PlatformEnvironment.h"

namespace Platform {

std::string GetUserLogsFolder()
{
    std::string folder = GetEnvironmentVariable("QV_LOG_DIR");
    if (folder.empty())
        folder = GetEnvironmentVariable("XDG_STATE_HOME");
    if (folder.empty())
        folder = GetUserBaseFolder() + "/.local/state";
    return WithoutTrailingSlashes(folder);
}

} // namespace Platform
