#pragma once

// File-system services on POSIX paths (UTF-8 bytes). Nothing here throws: failures
// are false, 0, empty results or the stated failure values.

#include <cstdint>
#include <string>
#include <vector>

namespace Platform {

enum class ItemKind
{
    NONE,
    FILE,
    FOLDER
};

// What is at the path, symbolic links followed (a dangling link is NONE).
ItemKind GetItemKind(const std::string& path);
// lstat reports a symbolic link.
bool IsSymbolicLink(const std::string& path);

// Size that stat reports; false when stat fails.
bool GetFileSize(const std::string& path, int64_t& size);

// Removes the item; a folder with everything in it. Symbolic links are removed
// themselves and never followed, so nothing outside the tree is touched.
bool RemoveItem(const std::string& path);
// rmdir.
bool RemoveEmptyFolder(const std::string& path);
// unlink.
bool Unlink(const std::string& path);
// Creates the folder and every missing folder on the way with the given mode.
bool CreateFolders(const std::string& path, unsigned mode);

// Copies a file, a symbolic link (as a link) or a folder tree to a destination that
// must not exist: nothing is ever overwritten. Files are created exclusively and keep
// their permission bits and modification time.
bool CopyItem(const std::string& source, const std::string& destination);

struct FolderEntry
{
    std::string name;
    bool isFolder; // a real directory; symbolic links (to folders too) count as files
};
// The entries of a folder in the system's order, without "." and ".."; false when the
// folder cannot be opened.
bool ListFolder(const std::string& path, std::vector<FolderEntry>& entries);

// Times in seconds since 1970 (64-bit). Birth time only where the file system keeps one.
bool GetBirthTime(const std::string& path, int64_t& seconds);
bool GetModificationTime(const std::string& path, int64_t& seconds);
bool GetStatusChangeTime(const std::string& path, int64_t& seconds);
// Sets access and modification time (tests, copies).
bool SetModificationTime(const std::string& path, int64_t seconds);

// Permission bits (the low 12 bits of st_mode, links followed).
bool GetPermissions(const std::string& path, unsigned& mode);
bool SetPermissions(const std::string& path, unsigned mode);

// Free bytes for an unprivileged user on the volume holding the path.
bool GetFreeBytes(const std::string& path, uint64_t& bytes);

// Symbolic links.
bool CreateSymbolicLink(const std::string& target, const std::string& linkPath);
// The link's target, at most maxBytes bytes; false when not a link or unreadable.
bool ReadSymbolicLink(const std::string& path, size_t maxBytes, std::string& target);

// The current working directory (at most maxBytes bytes); empty on failure.
std::string GetCurrentFolder(size_t maxBytes = 1024);
bool SetCurrentFolder(const std::string& path);

// Creates a file that must not exist yet (O_EXCL, links never followed), mode 0600.
bool CreateFileExclusively(const std::string& path);

// write(2) until every byte went out (a short write goes on where it stopped); false
// with errno set when a write fails.
bool WriteAll(int fd, const void* data, size_t size);

// Bytes one piece of a file is written from; not owned.
struct BytesToWrite
{
    const void* data;
    size_t size;
};
// Writes the pieces in order into a new file made beside the path, then renames it into
// the path's place, so that a failure leaves what was there as it was and nothing
// beside it. A file replaced keeps its permission bits; a new one gets 0666 less the
// umask. False with the system's words for the failed step in reason.
bool WriteFileReplacing(const std::string& path, const std::vector<BytesToWrite>& pieces, std::string& reason);

} // namespace Platform
