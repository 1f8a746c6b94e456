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
    if (offset > m_Bytes.size() || count > m_Bytes.size() - offset)
        return false;
    if (count > 0)
        std::memcpy(bytes, m_Bytes.data() + offset, count);
    return true;
}

std::unique_ptr<FileFrameSource> FileFrameSource::Open(const std::string& path)
{
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (descriptor < 0)
        return nullptr;
    struct stat info = {};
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

bool FileFrameSource::Read(uint64_t offset, unsigned char* bytes, size_t count)
{
    while (count > 0)
    {
        const bool inBlock = offset >= m_BlockOffset && offset < m_BlockOffset + m_Block.size();
        if (!inBlock)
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
                if (got <= 0)
                {
                    m_Block.clear();
                    return false;
                }
                filled += static_cast<size_t>(got);
            }
            m_BlockOffset = offset;
        }
        const size_t at = static_cast<size_t>(offset - m_BlockOffset);
        const size_t take = std::min(count, m_Block.size() - at);
        std::memcpy(bytes, m_Block.data() + at, take);
        bytes += take;
        offset += take;
        count -= take;
    }
    return true;
}
