/*
 * Wraps POSIX file calls so that failures come back as return values. Questions about size, times
 * and permissions go through stat and follow links, while removing and copying look with lstat and
 * open folders with O_NOFOLLOW, so they act on a link itself. Both walk a tree by recursion,
 * reading a folder's whole list before they touch its entries. Copying a file and replacing one
 * share WriteAll, and both write to a name they created exclusively, which lets them delete it
 * again after a failure.
 */
#include "Platform/PlatformFileSystem.h"

#include "Platform/PlatformFileDescriptor.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/time.h>
#include <unistd.h>

namespace Platform {

namespace {

const size_t kCopyBufferSize = 64 * 1024;
const unsigned kPermissionBits = 07777;
// A file written beside its target: the target's name, this, the process id and a count.
const char kReplacingSuffix[] = ".part-";
// Names tried before giving up; a leftover of an earlier run takes one.
const int kReplacingNameAttempts = 64;
// The umask takes from it what the user wants kept from others.
const unsigned kNewFileMode = 0666;

bool StatFollowing(const std::string& path, struct stat& info)
{
    return !path.empty() && ::stat(path.c_str(), &info) == 0;
}

// Takes over folderFd: closedir closes it together with the stream, and the failure path closes it
// by hand, so a caller must not use or close it afterwards. Entries are appended; what the vector
// already held stays.
bool ListOpenFolder(int folderFd, std::vector<FolderEntry>& entries)
{
    DIR* dir = ::fdopendir(folderFd);
    if (!dir)
    {
        ::close(folderFd);
        return false;
    }
    while (struct dirent* entry = ::readdir(dir))
    {
        const std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        bool isFolder = false;
        if (entry->d_type == DT_DIR)
        {
            isFolder = true;
        }
        else if (entry->d_type == DT_UNKNOWN)
        {
            // Some file systems do not fill in d_type. The inode is asked then, without following
            // links, so that a link to a folder still counts as a file.
            struct stat info;
            isFolder = ::fstatat(::dirfd(dir), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(info.st_mode);
        }
        entries.push_back(FolderEntry{name, isFolder});
    }
    ::closedir(dir);
    return true;
}

// Removes what a folder holds, relative to its open descriptor, never leaving it.
bool RemoveFolderContents(int folderFd)
{
    // ListOpenFolder closes the descriptor it gets, but folderFd is needed below for fstatat and
    // unlinkat, so it is given a duplicate. Both share one read position, which is why folderFd
    // must be freshly opened, as both callers do.
    int listFd = ::dup(folderFd);
    if (listFd < 0)
        return false;
    // Listing comes first because POSIX leaves open what readdir returns for entries removed while
    // it runs.
    std::vector<FolderEntry> entries;
    if (!ListOpenFolder(listFd, entries))
        return false;
    bool ok = true;
    for (const FolderEntry& entry : entries)
    {
        struct stat info;
        // The kind is asked again instead of relying on isFolder, as the entry may have changed
        // since it was listed. A failure on one entry is noted and the others are still removed.
        if (::fstatat(folderFd, entry.name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        {
            ok = false;
            continue;
        }
        if (S_ISDIR(info.st_mode))
        {
            // If a link has taken the folder's place since the check, O_NOFOLLOW makes this open
            // fail, and the recursion stays inside the tree.
            int childFd = ::openat(folderFd, entry.name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (childFd < 0)
            {
                ok = false;
                continue;
            }
            FileDescriptor child(childFd);
            if (!RemoveFolderContents(child.Get()))
                ok = false;
            if (::unlinkat(folderFd, entry.name.c_str(), AT_REMOVEDIR) != 0)
                ok = false;
        }
        else if (::unlinkat(folderFd, entry.name.c_str(), 0) != 0)
        {
            ok = false;
        }
    }
    return ok;
}

// Expects in info the lstat result of the source, from which the mode and the times come. O_EXCL
// guarantees that the destination was made here, so deleting it after a failure cannot remove
// somebody else's file.
bool CopyFileContents(const std::string& source, const struct stat& info, const std::string& destination)
{
    FileDescriptor in(::open(source.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (in.Get() < 0)
        return false;
    FileDescriptor out(::open(destination.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                              info.st_mode & kPermissionBits));
    if (out.Get() < 0)
        return false;
    std::vector<char> buffer(kCopyBufferSize);
    bool ok = true;
    for (;;)
    {
        ssize_t got = ::read(in.Get(), buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
        {
            ok = false;
            break;
        }
        if (got == 0)
            break;
        if (!WriteAll(out.Get(), buffer.data(), static_cast<size_t>(got)))
        {
            ok = false;
            break;
        }
    }
    if (ok)
    {
        // Set after the last write, since every write would move the modification time again.
        const struct timespec times[2] = {info.st_atim, info.st_mtim};
        ::futimens(out.Get(), times);
    }
    // Closed by hand because some file systems report a failed write only at close. Release keeps
    // the destructor from closing the same number a second time.
    if (::close(out.Release()) != 0)
        ok = false;
    if (!ok)
        ::unlink(destination.c_str());
    return ok;
}

} // namespace

ItemKind GetItemKind(const std::string& path)
{
    struct stat info;
    if (!StatFollowing(path, info))
        return ItemKind::NONE;
    return S_ISDIR(info.st_mode) ? ItemKind::FOLDER : ItemKind::FILE;
}

bool IsSymbolicLink(const std::string& path)
{
    struct stat info;
    return !path.empty() && ::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

bool GetFileSize(const std::string& path, int64_t& size)
{
    struct stat info;
    if (!StatFollowing(path, info))
        return false;
    size = static_cast<int64_t>(info.st_size);
    return true;
}

bool RemoveItem(const std::string& path)
{
    struct stat info;
    if (path.empty() || ::lstat(path.c_str(), &info) != 0)
        return false;
    // Links take this way too, as lstat does not report them as directories, so their targets
    // stay.
    if (!S_ISDIR(info.st_mode))
        return ::unlink(path.c_str()) == 0;
    int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    FileDescriptor folder(fd);
    // The result can be ignored: rmdir fails on a folder that still holds something, so its answer
    // covers both steps.
    RemoveFolderContents(folder.Get());
    return ::rmdir(path.c_str()) == 0;
}

bool RemoveEmptyFolder(const std::string& path)
{
    return !path.empty() && ::rmdir(path.c_str()) == 0;
}

bool Unlink(const std::string& path)
{
    return !path.empty() && ::unlink(path.c_str()) == 0;
}

// Tries each prefix in turn: "/a/b" gives "/a", then "/a/b". Doubled or trailing slashes produce
// prefixes ending in "/", which are skipped, so "/" alone succeeds without a mkdir. The umask
// applies to mode, and folders made before a failure remain.
bool CreateFolders(const std::string& path, unsigned mode)
{
    if (path.empty() || path[0] != '/')
        return false;
    size_t position = 1;
    for (;;)
    {
        size_t slash = path.find('/', position);
        const std::string prefix = path.substr(0, slash);
        if (!prefix.empty() && prefix.back() != '/')
        {
            // EEXIST is no failure, also when another process makes the folder at the same moment.
            // The check after it rejects a file of that name but lets a link to a folder pass.
            if (::mkdir(prefix.c_str(), mode) != 0 && errno != EEXIST)
                return false;
            if (GetItemKind(prefix) != ItemKind::FOLDER)
                return false;
        }
        if (slash == std::string::npos)
            return true;
        position = slash + 1;
    }
}

bool CopyItem(const std::string& source, const std::string& destination)
{
    struct stat info;
    if (source.empty() || destination.empty() || ::lstat(source.c_str(), &info) != 0)
        return false;
    struct stat existing;
    // With lstat even a dangling link counts as an existing destination.
    if (::lstat(destination.c_str(), &existing) == 0)
        return false;
    if (S_ISLNK(info.st_mode))
    {
        // The link's text is copied unchanged, so a relative target is resolved from the new
        // place.
        std::string target;
        return ReadSymbolicLink(source, static_cast<size_t>(info.st_size) + 1, target) &&
               ::symlink(target.c_str(), destination.c_str()) == 0;
    }
    if (S_ISREG(info.st_mode))
        return CopyFileContents(source, info, destination);
    // Sockets, pipes and devices are refused. Inside a tree this makes the result false, while the
    // remaining entries are still copied.
    if (!S_ISDIR(info.st_mode))
        return false;
    // The owner gets full access while the folder is filled; a source mode of 0555 would otherwise
    // stop an ordinary user from creating entries in it. The chmod at the end sets the real bits.
    if (::mkdir(destination.c_str(), (info.st_mode & kPermissionBits) | S_IRWXU) != 0)
        return false;
    std::vector<FolderEntry> entries;
    int fd = ::open(source.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    bool ok = fd >= 0 && ListOpenFolder(fd, entries);
    for (const FolderEntry& entry : entries)
        if (!CopyItem(source + "/" + entry.name, destination + "/" + entry.name))
            ok = false;
    ::chmod(destination.c_str(), info.st_mode & kPermissionBits);
    return ok;
}

bool ListFolder(const std::string& path, std::vector<FolderEntry>& entries)
{
    if (path.empty())
        return false;
    // Without O_NOFOLLOW here, a link to a folder is listed like the folder itself.
    int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    return ListOpenFolder(fd, entries);
}

bool GetBirthTime(const std::string& path, int64_t& seconds)
{
    struct statx info;
    if (path.empty() || ::statx(AT_FDCWD, path.c_str(), 0, STATX_BTIME, &info) != 0)
        return false;
    // statx can succeed without knowing the birth time; the mask tells whether the field was
    // filled.
    if (!(info.stx_mask & STATX_BTIME))
        return false;
    seconds = static_cast<int64_t>(info.stx_btime.tv_sec);
    return true;
}

bool GetModificationTime(const std::string& path, int64_t& seconds)
{
    struct stat info;
    if (!StatFollowing(path, info))
        return false;
    seconds = static_cast<int64_t>(info.st_mtime);
    return true;
}

bool GetStatusChangeTime(const std::string& path, int64_t& seconds)
{
    struct stat info;
    if (!StatFollowing(path, info))
        return false;
    seconds = static_cast<int64_t>(info.st_ctime);
    return true;
}

bool SetModificationTime(const std::string& path, int64_t seconds)
{
    struct timespec times[2];
    times[0].tv_sec = static_cast<time_t>(seconds);
    times[0].tv_nsec = 0;
    times[1] = times[0];
    return !path.empty() && ::utimensat(AT_FDCWD, path.c_str(), times, 0) == 0;
}

bool GetPermissions(const std::string& path, unsigned& mode)
{
    struct stat info;
    if (!StatFollowing(path, info))
        return false;
    mode = info.st_mode & kPermissionBits;
    return true;
}

bool SetPermissions(const std::string& path, unsigned mode)
{
    return !path.empty() && ::chmod(path.c_str(), mode & kPermissionBits) == 0;
}

bool GetFreeBytes(const std::string& path, uint64_t& bytes)
{
    struct statvfs info;
    if (path.empty() || ::statvfs(path.c_str(), &info) != 0)
        return false;
    // f_bavail leaves out blocks reserved for the superuser and counts in units of f_frsize. Both
    // factors are widened first: 2,000,000 blocks of 4096 bytes are 8,192,000,000 bytes, too many
    // for 32 bits.
    bytes = static_cast<uint64_t>(info.f_bavail) * static_cast<uint64_t>(info.f_frsize);
    return true;
}

bool CreateSymbolicLink(const std::string& target, const std::string& linkPath)
{
    return !target.empty() && !linkPath.empty() && ::symlink(target.c_str(), linkPath.c_str()) == 0;
}

bool ReadSymbolicLink(const std::string& path, size_t maxBytes, std::string& target)
{
    if (path.empty() || maxBytes == 0)
        return false;
    std::vector<char> buffer(maxBytes);
    ssize_t length = ::readlink(path.c_str(), buffer.data(), buffer.size());
    if (length < 0)
        return false;
    // readlink adds no terminating NUL, so the length must come from its result. A target longer
    // than the buffer is cut without an error.
    target.assign(buffer.data(), static_cast<size_t>(length));
    return true;
}

std::string GetCurrentFolder(size_t maxBytes)
{
    // The extra byte holds the NUL getcwd writes, so a path of exactly maxBytes bytes still fits;
    // a longer one gives an empty string.
    std::vector<char> buffer(maxBytes + 1, '\0');
    if (!::getcwd(buffer.data(), buffer.size()))
        return std::string();
    return std::string(buffer.data());
}

bool SetCurrentFolder(const std::string& path)
{
    return !path.empty() && ::chdir(path.c_str()) == 0;
}

bool CreateFileExclusively(const std::string& path)
{
    if (path.empty())
        return false;
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

bool WriteAll(int fd, const void* data, size_t size)
{
    const char* bytes = static_cast<const char*>(data);
    while (size > 0)
    {
        const ssize_t wrote = ::write(fd, bytes, size);
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote < 0)
            return false;
        // If 60 of 100 bytes went out, the next round writes the remaining 40 from offset 60.
        bytes += wrote;
        size -= static_cast<size_t>(wrote);
    }
    return true;
}

// Every step runs on the temporary file, and only the final rename touches the path. The order
// matters: permissions, data, fsync, close, rename.
bool WriteFileReplacing(const std::string& path, const std::vector<BytesToWrite>& pieces, std::string& reason)
{
    if (path.empty())
    {
        reason = std::strerror(ENOENT);
        return false;
    }
    // A fresh name beside the path; one left by an earlier run is passed over.
    std::string temporary;
    int fd = -1;
    for (int attempt = 0; fd < 0 && attempt < kReplacingNameAttempts; ++attempt)
    {
        // For "/d/a" in process 42 the names are "/d/a.part-42-0", "/d/a.part-42-1" and so on. The
        // file must be in the same folder, since rename does not work across file systems.
        temporary = path + kReplacingSuffix + std::to_string(::getpid()) + "-" + std::to_string(attempt);
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kNewFileMode);
        // Only a taken name is worth another try; a missing folder or a lack of rights would fail
        // for every name.
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0)
    {
        reason = std::strerror(errno);
        return false;
    }
    FileDescriptor file(fd);
    // The first failing step's error; 0 while every step works.
    int failure = 0;
    // The argument is evaluated before the call, so errno still belongs to the step just done.
    // Later errors do not replace the first.
    auto step = [&failure](bool done) {
        if (!done && failure == 0)
            failure = errno;
    };
    struct stat replaced;
    if (StatFollowing(path, replaced))
        step(::fchmod(file.Get(), replaced.st_mode & kPermissionBits) == 0);
    for (size_t i = 0; failure == 0 && i < pieces.size(); ++i)
        step(WriteAll(file.Get(), pieces[i].data, pieces[i].size));
    // Data must reach the disk before the rename, or a crash could leave the path naming an
    // incomplete file.
    if (failure == 0)
        step(::fsync(file.Get()) == 0);
    step(::close(file.Release()) == 0);
    // rename swaps the file in atomically: a reader opening the path finds either the old content
    // or the new.
    if (failure == 0)
        step(::rename(temporary.c_str(), path.c_str()) == 0);
    if (failure == 0)
        return true;
    // Uses the saved error, as errno may have changed since the failing step.
    reason = std::strerror(failure);
    ::unlink(temporary.c_str());
    return false;
}

} // namespace Platform
