/*
 * Reserves a file on disk for one log download at construction, reads it back on request and
 * unlinks it at destruction. The path doubles as the success flag: it is set only once creation
 * has succeeded, so an object without a file neither reads nor deletes anything.
 */
#include "Projects/ControlPanel/QVLogDownloadFile.h"

#include "Platform/PlatformFileSystem.h"
#include "Platform/PlatformSpecialFolders.h"

#include <fstream>
#include <iterator>
#include <unistd.h>

namespace {

// Shared by every download of the process, so consecutive files never share a name.
int g_NextNumber = 0;

} // namespace

QVLogDownloadFile::QVLogDownloadFile()
{
    const std::string folder = Platform::GetPrivateTemporaryFolder();
    if (folder.empty())
        return;
    const std::string stem = folder + "/" + kNamePrefix + std::to_string(::getpid()) + "-";
    for (int attempt = 0; attempt < kMaxNameAttempts; ++attempt)
    {
        // The counter moves on even when creation fails, so no number is tried twice: if process
        // 812 finds qv-log-812-0.txt taken, it goes on to qv-log-812-1.txt.
        const std::string candidate = stem + std::to_string(g_NextNumber++) + ".txt";
        if (Platform::CreateFileExclusively(candidate))
        {
            m_Path = candidate;
            return;
        }
    }
}

QVLogDownloadFile::~QVLogDownloadFile()
{
    if (IsMade())
        Platform::Unlink(m_Path);
}

std::string QVLogDownloadFile::ReadBytes() const
{
    if (!IsMade())
        return std::string();
    std::ifstream in(m_Path, std::ios::in | std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
