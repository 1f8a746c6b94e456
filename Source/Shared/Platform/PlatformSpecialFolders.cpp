/*
 * Works out folder paths from environment variables, with fixed defaults when a variable is empty
 * or not absolute. The lookups build on each other: the fonts folders extend the data folders, and
 * the per-user defaults hang below the home folder. Only the private temporary folder touches the
 * disk to create or change something. No result is cached, so a changed environment shows at the
 * next call.
 */
#include "Platform/PlatformSpecialFolders.h"

#include "Platform/PlatformEnvironment.h"
#include "Platform/PlatformFileSystem.h"

#include <cerrno>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Platform {

namespace {

const unsigned kPrivateFolderMode = 0700;
const size_t kMaxExecutablePath = 4096;
const char kTemporaryFolderPrefix[] = "qv-";

// An XDG variable counts only when it holds an absolute path.
std::string AbsoluteVariable(const char* name)
{
    std::string value = GetEnvironmentVariable(name);
    return (!value.empty() && value[0] == '/') ? WithoutTrailingSlashes(value) : std::string();
}

// The root is handled apart because it already ends in a slash: "/" gives "/Desktop", not
// "//Desktop".
std::string HomeChild(const char* name)
{
    std::string home = GetHomeFolder();
    return home == "/" ? home + name : home + "/" + name;
}

} // namespace

std::string GetHomeFolder()
{
    std::string home = AbsoluteVariable("HOME");
    if (!home.empty())
        return home;
    if (const struct passwd* entry = ::getpwuid(::getuid()))
        if (entry->pw_dir && entry->pw_dir[0] == '/')
            return WithoutTrailingSlashes(entry->pw_dir);
    return "/";
}

std::string GetDesktopFolder()
{
    std::string folder = AbsoluteVariable("XDG_DESKTOP_DIR");
    return folder.empty() ? HomeChild("Desktop") : folder;
}

std::string GetDocumentsFolder()
{
    std::string folder = AbsoluteVariable("XDG_DOCUMENTS_DIR");
    return folder.empty() ? HomeChild("Documents") : folder;
}

std::string GetUserDataFolder()
{
    std::string folder = AbsoluteVariable("XDG_DATA_HOME");
    return folder.empty() ? HomeChild(".local/share") : folder;
}

std::string GetLocalDataFolder()
{
    const std::string dirs = GetEnvironmentVariable("XDG_DATA_DIRS");
    // Without a colon, find returns npos and substr takes the whole text. Only the first entry is
    // looked at: "share:/opt/share" gives the default, not /opt/share.
    const std::string first = WithoutTrailingSlashes(dirs.substr(0, dirs.find(':')));
    return (!first.empty() && first[0] == '/') ? first : std::string("/usr/local/share");
}

std::string GetUserFontsFolder()
{
    return GetUserDataFolder() + "/fonts";
}

std::string GetLocalFontsFolder()
{
    return GetLocalDataFolder() + "/fonts";
}

std::string GetApplicationsFolder()
{
    return "/usr/share/applications";
}

std::string GetPrivateTemporaryFolder()
{
    std::string base = AbsoluteVariable("TMPDIR");
    if (base.empty())
        base = "/tmp";
    const uid_t user = ::geteuid();
    // For user 1000 with no usable TMPDIR this is /tmp/qv-1000.
    const std::string folder =
        (base == "/" ? base : base + "/") + kTemporaryFolderPrefix + std::to_string(static_cast<unsigned long>(user));
    // EEXIST is no failure here, as the folder usually remains from an earlier run; the checks
    // below then decide whether it may be used.
    if (::mkdir(folder.c_str(), kPrivateFolderMode) != 0 && errno != EEXIST)
        return std::string();
    struct stat info;
    // lstat looks at the entry itself, so a symbolic link fails S_ISDIR even when it points to a
    // directory. This must come before chmod, which follows links.
    if (::lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != user)
        return std::string();
    // The mask 07777 takes in the set-id and sticky bits too, so the mode must match 0700 exactly
    // or is reset.
    if ((info.st_mode & 07777) != kPrivateFolderMode && ::chmod(folder.c_str(), kPrivateFolderMode) != 0)
        return std::string();
    return folder;
}

std::string GetExecutablePath()
{
    std::string path;
    if (!ReadSymbolicLink("/proc/self/exe", kMaxExecutablePath, path))
        return std::string();
    return path;
}

} // namespace Platform
