/*
 * Opens a file by a wide path and lets the base stream class read from it. Both constructors share
 * one open routine, which attaches the file only for a non-empty path.
 */
#include "Utils/InFileStream.h"

#include "Utils/PlatformStrings.h"

#include <string>
#include <vector>

InFileStream::InFileStream(const wchar_t* path, int openMode, int pathEncoding)
{
    Open(Kel::String(path), openMode, pathEncoding);
}

InFileStream::InFileStream(const Kel::String& path, int openMode, int pathEncoding)
{
    Open(path, openMode, pathEncoding);
}

InFileStream::~InFileStream()
{
    if (m_File.is_open())
        m_File.close();
}

void InFileStream::Open(const Kel::String& path, int openMode, int pathEncoding)
{
    if (path.IsEmpty())
        return; // no stream: not good, at end
    // Attached before opening, so a file that cannot be opened shows as a failed stream and not as
    // a missing one.
    SetIStream(&m_File);
    const std::vector<uint8_t> bytes = StringUtils::EncodeToBytes(path, nullptr, pathEncoding);
    m_File.open(reinterpret_cast<const char*>(bytes.data()), static_cast<std::ios_base::openmode>(openMode));
    m_File.unsetf(std::ios_base::skipws);
}

InFileStream& InFileStream::ReadLine(AnsiString& line)
{
    std::istream* stream = GetIStream();
    if (stream == nullptr)
        return *this;
    std::string text;
    // At the end of the file this fails and the line comes back empty, so only the stream state
    // tells that from a blank line.
    std::getline(*stream, text);
    line = AnsiString(text.c_str()); // as a NUL-terminated text: up to the first NUL
    return *this;
}
