/*
 * Forwards each call to the standard stream in m_IStream. Without a stream the reads leave their
 * targets untouched, while Tell gives -1 and Get and Peek give EOF.
 */
#include "Utils/CInStream.h"

#include <cstdio>

// Skips leading white space under the stream's default flags, unlike GetChar, which takes the next
// character whatever it is.
InStream& CInStream::operator>>(char& c)
{
    if (m_IStream != nullptr)
        *m_IStream >> c;
    return *this;
}

InStream& CInStream::operator>>(unsigned long& value)
{
    if (m_IStream != nullptr)
        *m_IStream >> value;
    return *this;
}

int64_t CInStream::Tell()
{
    return m_IStream != nullptr ? static_cast<int64_t>(m_IStream->tellg()) : -1;
}

InStream& CInStream::SeekTo(int64_t position)
{
    if (m_IStream != nullptr)
        m_IStream->seekg(static_cast<std::streamoff>(position), std::ios_base::beg);
    return *this;
}

InStream& CInStream::SeekFrom(int64_t offset, std::ios_base::seekdir direction)
{
    if (m_IStream != nullptr)
        m_IStream->seekg(static_cast<std::streamoff>(offset), direction);
    return *this;
}

InStream& CInStream::Read(void* buffer, int64_t count)
{
    if (m_IStream != nullptr && count > 0)
        m_IStream->read(static_cast<char*>(buffer), static_cast<std::streamsize>(count));
    return *this;
}

InStream& CInStream::GetChar(char& c)
{
    if (m_IStream != nullptr)
        m_IStream->get(c);
    return *this;
}

// Refers to the last unformatted read. A Read with a count of 0 or less is not passed on, so the
// earlier number stays.
int64_t CInStream::GetLastReadCount() const
{
    return m_IStream != nullptr ? static_cast<int64_t>(m_IStream->gcount()) : 0;
}

int CInStream::Get()
{
    return m_IStream != nullptr ? m_IStream->get() : EOF;
}

int CInStream::Peek()
{
    return m_IStream != nullptr ? m_IStream->peek() : EOF;
}
