/*
 * Writes to the standard stream in m_OStream in two ways. Numbers and narrow text go through the
 * stream's own formatting, while characters and wide text go through Write as raw bytes. Without a
 * stream the output calls do nothing and still return the object, so chains keep working.
 */
#include "Utils/COutStream.h"

#include <cwchar>

namespace {
constexpr size_t kBytesPerWideChar = 2;
} // namespace

// Writes two bytes for each wchar_t and no terminator. On a little-endian host L"A" becomes the
// bytes 41 00 in hexadecimal.
OutStream& COutStream::operator<<(const wchar_t* text)
{
    if (text == nullptr || m_OStream == nullptr)
        return *this;
    const size_t length = std::wcslen(text);
    for (size_t i = 0; i < length; ++i)
    {
        // Low 16 bits in host order.
        const uint16_t unit = static_cast<uint16_t>(static_cast<uint32_t>(text[i]) & 0xFFFF);
        Write(&unit, kBytesPerWideChar);
    }
    return *this;
}

OutStream& COutStream::operator<<(const char* text)
{
    if (text != nullptr && m_OStream != nullptr)
        *m_OStream << text;
    return *this;
}

// Raw output, so a field width set on the stream neither pads the character nor is used up by it.
// The signed and unsigned overloads do the same.
OutStream& COutStream::operator<<(char c)
{
    return Write(&c, 1);
}

OutStream& COutStream::operator<<(signed char c)
{
    return Write(&c, 1);
}

OutStream& COutStream::operator<<(unsigned char c)
{
    return Write(&c, 1);
}

OutStream& COutStream::operator<<(short value)
{
    if (m_OStream != nullptr)
        *m_OStream << value;
    return *this;
}

// Widening keeps the value, so the digits are those of the original number; 65535 stays 65535.
OutStream& COutStream::operator<<(unsigned short value)
{
    return *this << static_cast<unsigned long>(value);
}

OutStream& COutStream::operator<<(int value)
{
    if (m_OStream != nullptr)
        *m_OStream << value;
    return *this;
}

OutStream& COutStream::operator<<(unsigned int value)
{
    return *this << static_cast<unsigned long>(value);
}

OutStream& COutStream::operator<<(long long value)
{
    if (m_OStream != nullptr)
        *m_OStream << value;
    return *this;
}

OutStream& COutStream::operator<<(unsigned long long value)
{
    if (m_OStream != nullptr)
        *m_OStream << value;
    return *this;
}

OutStream& COutStream::operator<<(long value)
{
    if (m_OStream != nullptr)
        *m_OStream << value;
    return *this;
}

OutStream& COutStream::operator<<(unsigned long value)
{
    if (m_OStream != nullptr)
        *m_OStream << value;
    return *this;
}

// The number of digits follows the stream's precision setting, so a value read back from the text
// may differ from the one written.
OutStream& COutStream::operator<<(float value)
{
    if (m_OStream != nullptr)
        *m_OStream << static_cast<double>(value);
    return *this;
}

OutStream& COutStream::SeekTo(int64_t position)
{
    if (m_OStream != nullptr)
        m_OStream->seekp(static_cast<std::streamoff>(position), std::ios_base::beg);
    return *this;
}

OutStream& COutStream::SeekFrom(int64_t offset, std::ios_base::seekdir direction)
{
    if (m_OStream != nullptr)
        m_OStream->seekp(static_cast<std::streamoff>(offset), direction);
    return *this;
}

// Null bytes or a count of 0 or less write nothing and leave the stream state alone.
OutStream& COutStream::Write(const void* bytes, int64_t count)
{
    if (m_OStream != nullptr && bytes != nullptr && count > 0)
        m_OStream->write(static_cast<const char*>(bytes), static_cast<std::streamsize>(count));
    return *this;
}

// -1 stands both for no stream and for a stream in a failed state.
int64_t COutStream::Tell()
{
    return m_OStream != nullptr ? static_cast<int64_t>(m_OStream->tellp()) : -1;
}

OutStream& COutStream::Flush()
{
    if (m_OStream != nullptr)
        m_OStream->flush();
    return *this;
}
