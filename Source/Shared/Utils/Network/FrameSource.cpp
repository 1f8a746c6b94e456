/*
 * Serves payload bytes either straight from memory or from a file through one block of read-ahead.
 * For files, View decides whether the current block will do and calls Load when it won't, and Read
 * is a copy loop over View. The pointer a file's View returns therefore holds only until a later
 * View or Read loads another block.
 */
#include "Utils/Network/FrameSource.h"

#include "Utils/Network/FrameFormat.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

bool BytesFrameSource::Read(uint64_t offset, unsigned char* bytes, size_t count)
{
    // Subtracting after the first test avoids the overflow that offset + count could have.
    if (offset > m_Bytes.size() || count > m_Bytes.size() - offset)
        return false;
    if (count > 0)
        std::memcpy(bytes, m_Bytes.data() + offset, count);
    return true;
}

const unsigned char* FrameSource::View(uint64_t, size_t& count)
{
    count = 0;
    return nullptr;
}

const unsigned char* BytesFrameSource::View(uint64_t offset, size_t& count)
{
    if (offset >= m_Bytes.size())
    {
        count = 0;
        return nullptr;
    }
    count = static_cast<size_t>(std::min<uint64_t>(count, m_Bytes.size() - offset));
    return m_Bytes.data() + offset;
}

std::unique_ptr<FileFrameSource> FileFrameSource::Open(const std::string& path)
{
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (descriptor < 0)
        return nullptr;
    struct stat info = {};
    // Checks the descriptor already open, so the file examined is the one that will be read. The
    // limit also makes the size fit the 32-bit length.
    if (::fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size < 0 ||
        static_cast<uint64_t>(info.st_size) > FrameFormat::kMaxPayload)
    {
        ::close(descriptor);
        return nullptr;
    }
    return std::unique_ptr<FileFrameSource>(new FileFrameSource(descriptor, static_cast<uint32_t>(info.st_size)));
}

FileFrameSource::FileFrameSource(int descriptor, uint32_t length) : m_Descriptor(descriptor), m_Length(length)
{
}

FileFrameSource::~FileFrameSource()
{
    ::close(m_Descriptor);
}

bool FileFrameSource::Load(uint64_t offset)
{
    if (offset >= m_Length)
        return false;
    m_Block.resize(static_cast<size_t>(std::min<uint64_t>(kReadAheadBytes, m_Length - offset)));
    size_t filled = 0;
    while (filled < m_Block.size())
    {
        const ssize_t got = ::pread(m_Descriptor, m_Block.data() + filled, m_Block.size() - filled,
                                    static_cast<off_t>(offset + filled));
        if (got < 0 && errno == EINTR)
            continue;
        // Zero means the file now ends before the length taken at opening. The block is emptied so
        // that no half-filled data counts as held.
        if (got <= 0)
        {
            m_Block.clear();
            return false;
        }
        filled += static_cast<size_t>(got);
    }
    m_BlockOffset = offset;
    return true;
}

bool FileFrameSource::Read(uint64_t offset, unsigned char* bytes, size_t count)
{
    // A request longer than a block takes several rounds: 300000 bytes from the start of a file
    // that long come as 131072, 131072 and 37856.
    while (count > 0)
    {
        size_t take = count;
        const unsigned char* from = View(offset, take);
        if (!from)
            return false;
        std::memcpy(bytes, from, take);
        bytes += take;
        offset += take;
        count -= take;
    }
    return true;
}

const unsigned char* FileFrameSource::View(uint64_t offset, size_t& count)
{
    // The block is read again from offset when it does not hold offset, or holds
    // fewer bytes from there than a block could: a view never ends a few bytes
    // short of what was asked for only because a block ended there.
    const uint64_t blockEnd = m_BlockOffset + m_Block.size();
    // With a block covering 0 to 131072, asking for 4096 bytes at 131000 finds only 72 there, so a
    // longer file is read again from 131000. At the file's end wanted shrinks to what remains,
    // which avoids pointless reloads.
    const uint64_t wanted = std::min<uint64_t>({count, kReadAheadBytes, m_Length > offset ? m_Length - offset : 0});
    const bool held = offset >= m_BlockOffset && offset < blockEnd && blockEnd - offset >= wanted;
    if (count == 0 || (!held && !Load(offset)))
    {
        count = 0;
        return nullptr;
    }
    const size_t at = static_cast<size_t>(offset - m_BlockOffset);
    count = std::min(count, m_Block.size() - at);
    return m_Block.data() + at;
}
