/*
 * Keeps a folder made by mkdtemp and a list of the stream files created in it. CreateStream adds
 * each file it opens to the list, and Remove, Shrink and the destructor unlink only files on that
 * list. An empty m_Path means there is no folder, because it could not be made or Shrink has
 * removed it, and CreateStream then returns a descriptor that is not open.
 */
#include "Projects/Quorvis/Server/QuorvisRelayFolder.h"

#include "Gui/GuiServices/DiskFolder.h"
#include "Protocol/ProtocolText.h"

#include <algorithm>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
const char kRelayFolderPattern[] = "QuorvisRelay-XXXXXX";
const char kDefaultTemporaryRoot[] = "/tmp";
} // namespace

QuorvisRelayFolder::QuorvisRelayFolder()
{
    bool exists = false;
    std::string root = ToUTF8(DiskFolder::GetTemporaryFolder(exists).GetPath());
    if (!exists || root.empty())
        root = kDefaultTemporaryRoot;
    const std::string pattern = root + "/" + kRelayFolderPattern;
    std::vector<char> buffer(pattern.begin(), pattern.end());
    // mkdtemp writes the name it chose into the buffer, which must be writable and
    // null-terminated; on failure m_Path stays empty.
    buffer.push_back('\0');
    if (::mkdtemp(buffer.data()))
        m_Path = buffer.data();
}

QuorvisRelayFolder::~QuorvisRelayFolder()
{
    for (const std::string& file : m_Files)
        ::unlink(file.c_str());
    if (!m_Path.empty())
        ::rmdir(m_Path.c_str());
}

OwnedDescriptor QuorvisRelayFolder::CreateStream(std::string& path)
{
    path.clear();
    if (m_Path.empty())
        return OwnedDescriptor();
    const std::string candidate = m_Path + "/stream-" + std::to_string(++m_Made);
    OwnedDescriptor file(
        ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR));
    if (file.IsOpen())
    {
        m_Files.push_back(candidate);
        path = candidate;
    }
    return file;
}

void QuorvisRelayFolder::Remove(const std::string& path)
{
    const auto found = std::find(m_Files.begin(), m_Files.end(), path);
    // An empty path is not on the list, so an upload may pass one when it made no file.
    if (found == m_Files.end())
        return;
    ::unlink(path.c_str());
    m_Files.erase(found);
}

// With files of 10 and 4 bytes, Shrink(6) unlinks the last, cuts the first to 8 with the 2 bytes
// left over, and returns false. A file that cannot be cut is unlinked whole.
bool QuorvisRelayFolder::Shrink(uint64_t bytes)
{
    while (!m_Files.empty())
    {
        const std::string& last = m_Files.back();
        struct stat info = {};
        const uint64_t size = ::stat(last.c_str(), &info) == 0 && info.st_size > 0 ? info.st_size : 0;
        if (size > bytes && ::truncate(last.c_str(), static_cast<off_t>(size - bytes)) == 0)
            return false;
        ::unlink(last.c_str());
        m_Files.pop_back();
        bytes -= std::min(bytes, size);
    }
    if (!m_Path.empty())
        ::rmdir(m_Path.c_str());
    m_Path.clear();
    return true;
}
