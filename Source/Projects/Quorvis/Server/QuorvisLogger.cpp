#include "Projects/Quorvis/Server/QuorvisLogger.h"

#include "Gui/GuiServices/DiskFile.h"
#include "Gui/GuiServices/DiskFolder.h"
#include "Platform/PlatformLogsFolder.h"
#include "Platform/StandardError.h"
#include "Utils/AnsiString.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

const wchar_t QuorvisLogger::kFileName[] = L"QuorvisV7.log";
const char QuorvisLogger::kRotatedSuffix[] = ".1";

namespace {
const char kNarrowFileName[] = "QuorvisV7.log";

std::string SystemWords(int error)
{
    return std::strerror(error);
}

// What a failed write is called in the log: a disk that is full (or a file size
// limit, which looks the same to the log) in the words the log has always used.
std::string LossReason(int error)
{
    return error == ENOSPC || error == EDQUOT || error == EFBIG ? std::string("disk full") : SystemWords(error);
}

const char kLinkRefused[] = "it is a symbolic link, which the log never follows";

// Why the file cannot be opened, from the open's errno.
std::string OpenFailure(int error)
{
    return error == ELOOP ? std::string(kLinkRefused) : SystemWords(error);
}

// Why the folder cannot be opened: a link in its place reads as "not a folder"
// to an open that follows none.
std::string FolderOpenFailure(const std::string& path, int error)
{
    struct stat info = {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode) ? std::string(kLinkRefused) : SystemWords(error);
}
} // namespace

QuorvisLogger::QuorvisLogger(const std::string& header, uint64_t maxBytes, PrefixSource prefix, int keptFiles) :
    m_Header(header),
    m_MaxBytes(maxBytes > 0 ? maxBytes : kMaxFileBytes),
    m_KeptFiles(keptFiles > 0 ? keptFiles : kKeptFiles),
    m_Prefix(std::move(prefix))
{
    Open();
}

QuorvisLogger::~QuorvisLogger()
{
    Flush();
}

void QuorvisLogger::Open()
{
    ++*m_Emptyings;
    m_File.Reset();
    m_Moved.clear();
    m_Folder.Reset();
    m_Pending.clear();
    m_PendingLines = 0;
    m_Bytes = 0;
    m_FirstLine = 1;
    m_Lines = 0;
    m_LostLines = 0;

    bool found = false;
    const DiskFolder folder = DiskFolder::GetLogsFolder(found);
    if (!folder.IsSet())
    {
        m_Path = Kel::String();
        m_FileSystemPath.clear();
        Fail("no logs folder could be made in " + Platform::GetUserLogsFolder() + " or in the documents folder");
        WriteLine(m_Header);
        return;
    }
    const DiskFile file(folder, Kel::String(kFileName));
    m_Path = file.GetPath();
    m_FileSystemPath = file.GetFileSystemPathUTF8().c_str();
    const std::string folderPath = folder.GetFileSystemPathUTF8().c_str();

    // The folder is opened once and the file always found in it, so that no link
    // met on the way later can send the writes elsewhere.
    Platform::FileDescriptor opened(::open(folderPath.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat info = {};
    std::string reason;
    if (!opened.IsOpen())
        reason = folderPath + ": " + FolderOpenFailure(folderPath, errno);
    else if (::fstat(opened.Get(), &info) != 0)
        reason = folderPath + ": " + SystemWords(errno);
    else if (info.st_uid != ::geteuid())
        reason = folderPath + ": the folder belongs to another user";
    else if ((info.st_mode & S_IWOTH) != 0)
        reason = folderPath + ": other users may write in the folder";
    if (reason.empty())
    {
        const int fd = OpenFileIn(opened.Get(), reason);
        if (fd >= 0)
        {
            m_Folder = std::move(opened);
            m_File.Reset(fd);
            if (!m_Failure.empty())
                Platform::WriteStandardError("The log file is written again\n" + m_FileSystemPath + "\n");
            m_Failure.clear();
            WriteLine(m_Header);
            Flush();
            return;
        }
        reason = m_FileSystemPath + ": " + reason;
    }
    Fail(reason);
    WriteLine(m_Header);
}

int QuorvisLogger::OpenFileIn(int folder, std::string& reason) const
{
    // Non-blocking, so that a pipe planted in its place cannot hold the server.
    int fd = ::openat(folder, kNarrowFileName, O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT)
        fd = ::openat(folder, kNarrowFileName, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kFileMode);
    if (fd < 0)
    {
        reason = OpenFailure(errno);
        return -1;
    }
    Platform::FileDescriptor file(fd);
    struct stat info = {};
    if (::fstat(fd, &info) != 0)
        reason = SystemWords(errno);
    else if (!S_ISREG(info.st_mode))
        reason = "it is not a plain file";
    else if (info.st_uid != ::geteuid())
        reason = "it belongs to another user";
    else if (info.st_nlink != 1)
        reason = "it has another name (a hard link), which the log never writes through";
    // Emptied only once it is known to be the log's own file.
    else if (::ftruncate(fd, 0) != 0)
        reason = SystemWords(errno);
    if (!reason.empty())
        return -1;
    if ((info.st_mode & 07777 & ~kFileMode) != 0)
        ::fchmod(fd, info.st_mode & kFileMode);
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return file.Release();
}

void QuorvisLogger::Fail(const std::string& reason)
{
    m_File.Reset();
    m_Moved.clear();
    const bool said = !m_Failure.empty();
    m_Failure = reason;
    if (!said)
        Platform::WriteStandardError("The log file cannot be written: the log goes to standard error only\n" + reason +
                                     "\n");
}

void QuorvisLogger::WriteLine(const std::string& text)
{
    if (!m_File.IsOpen())
    {
        Platform::WriteStandardError(text + "\n");
        return;
    }
    if (m_Bytes + m_Pending.size() + text.size() + 1 > m_MaxBytes)
    {
        Flush();
        // The cap counts what the file holds: lines a full disk did not take do not count.
        if (m_Bytes + text.size() + 1 > m_MaxBytes && m_Bytes > 0)
            Rotate();
        if (!m_File.IsOpen())
        {
            Platform::WriteStandardError(text + "\n");
            return;
        }
    }
    m_Pending += text;
    m_Pending += '\n';
    ++m_PendingLines;
}

void QuorvisLogger::Flush()
{
    if (!m_File.IsOpen() || (m_Pending.empty() && m_LostLines == 0))
        return;
    std::string bytes;
    bytes.swap(m_Pending);
    const int lines = m_PendingLines;
    m_PendingLines = 0;

    if (m_LostLines > 0)
    {
        const std::string count = (m_Prefix ? m_Prefix() : std::string()) + std::to_string(m_LostLines) +
                                  " log lines lost: " + m_LostReason + "\n";
        int error = 0;
        if (WriteWholeLines(count, 1, error) < 1)
        {
            // Still no room: these lines go the same way, and are counted with the others.
            m_LostLines += static_cast<unsigned long long>(lines);
            return;
        }
        Platform::WriteStandardError("The log file is written again: " + std::to_string(m_LostLines) +
                                     " log lines were lost\n" + m_FileSystemPath + "\n");
        m_LostLines = 0;
    }
    int error = 0;
    const int written = WriteWholeLines(bytes, lines, error);
    if (written == lines)
        return;
    m_LostLines += static_cast<unsigned long long>(lines - written);
    m_LostReason = LossReason(error);
    Platform::WriteStandardError("Writing the log file failed: its lines are counted until it can be written again\n" +
                                 m_FileSystemPath + ": " + SystemWords(error) + "\n");
}

int QuorvisLogger::WriteWholeLines(const std::string& bytes, int lines, int& error)
{
    const int fd = m_File.Get();
    size_t done = 0;
    while (done < bytes.size())
    {
        const ssize_t count =
            ::pwrite(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(m_Bytes + done));
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
        {
            error = count < 0 ? errno : ENOSPC;
            break;
        }
        done += static_cast<size_t>(count);
    }
    if (done == bytes.size())
    {
        m_Bytes += done;
        m_Lines += lines;
        return lines;
    }
    // The file ends with the last whole line the disk took: no line is ever cut.
    size_t whole = 0;
    int count = 0;
    for (size_t end = bytes.find('\n'); end != std::string::npos && end < done; end = bytes.find('\n', end + 1))
    {
        whole = end + 1;
        ++count;
    }
    // Making a file shorter needs no room on the disk.
    if (::ftruncate(fd, static_cast<off_t>(m_Bytes + whole)) != 0)
        error = errno;
    m_Bytes += whole;
    m_Lines += count;
    return count;
}

std::string QuorvisLogger::MovedName(int n)
{
    return n == 1 ? std::string(kNarrowFileName) + kRotatedSuffix
                  : std::string(kNarrowFileName) + "." + std::to_string(n);
}

void QuorvisLogger::Rotate()
{
    const int folder = m_Folder.Get();
    // Oldest first, each one name on; the oldest kept is replaced.
    for (int n = m_KeptFiles - 1; n >= 1; --n)
        ::renameat(folder, MovedName(n).c_str(), folder, MovedName(n + 1).c_str());
    const bool moved = ::renameat(folder, kNarrowFileName, folder, MovedName(1).c_str()) == 0;
    const int firstLine = m_FirstLine;
    m_FirstLine += m_Lines;
    m_Lines = 0;
    m_Bytes = 0;
    if (moved)
    {
        // The moved file stays open: a download may still want its lines.
        m_Moved.push_front(Moved{std::move(m_File), firstLine});
        while (static_cast<int>(m_Moved.size()) > m_KeptFiles)
            m_Moved.pop_back();
        std::string reason;
        const int fd = OpenFileIn(folder, reason);
        if (fd < 0)
        {
            Fail(m_FileSystemPath + ": " + reason);
            return;
        }
        m_File.Reset(fd);
    }
    else
    {
        // A file that cannot be moved is emptied all the same: the cap holds. The
        // files moved before no longer follow on from it.
        m_Moved.clear();
        ++*m_Emptyings;
        if (::ftruncate(m_File.Get(), 0) != 0)
        {
            Fail(m_FileSystemPath + ": " + SystemWords(errno));
            return;
        }
    }
    m_Pending = m_Header + "\n";
    m_PendingLines = 1;
}

bool QuorvisLogger::GetKeptFiles(std::vector<KeptFile>& files, std::string& reason)
{
    files.clear();
    if (!m_File.IsOpen())
    {
        reason = m_Failure;
        return false;
    }
    Flush();
    auto keep = [&](int fd, int firstLine, int lines, uint64_t bytes) {
        KeptFile file;
        file.file.Reset(::fcntl(fd, F_DUPFD_CLOEXEC, 0));
        if (!file.file.IsOpen())
            return false;
        file.firstLine = firstLine;
        file.lines = lines;
        file.bytes = bytes;
        files.push_back(std::move(file));
        return true;
    };
    // A moved file's lines end where the next newer file's begin.
    bool whole = true;
    for (auto moved = m_Moved.rbegin(); moved != m_Moved.rend() && whole; ++moved)
    {
        const int nextFirst = moved + 1 == m_Moved.rend() ? m_FirstLine : (moved + 1)->firstLine;
        struct stat info = {};
        whole = ::fstat(moved->file.Get(), &info) == 0 &&
                keep(moved->file.Get(), moved->firstLine, nextFirst - moved->firstLine,
                     static_cast<uint64_t>(info.st_size));
    }
    if (whole && keep(m_File.Get(), m_FirstLine, m_Lines, m_Bytes))
        return true;
    reason = m_FileSystemPath + ": " + SystemWords(errno);
    files.clear();
    return false;
}
