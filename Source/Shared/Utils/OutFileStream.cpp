/*
 * Opens, replaces and closes the file behind an output stream; both constructors and the
 * wide-pointer Open lead to the string overload of Open, which closes any earlier file first.
 */
#include "Utils/OutFileStream.h"

#include "Utils/PlatformStrings.h"

#include <vector>

OutFileStream::OutFileStream()
{
}

OutFileStream::OutFileStream(const wchar_t* path, int openMode)
{
    Open(path, openMode);
}

OutFileStream::OutFileStream(const Kel::String& path, int openMode)
{
    Open(path, openMode);
}

OutFileStream::~OutFileStream()
{
    Close();
}

void OutFileStream::Open(const wchar_t* path, int openMode)
{
    Open(Kel::String(path), openMode);
}

void OutFileStream::Open(const Kel::String& path, int openMode)
{
    // Returning before Close leaves a file that is already open untouched.
    if (path.IsEmpty())
        return;
    Close();
    SetOStream(&m_File);
    m_File.clear();
    // The vector ends in a 0 byte, so its data can serve as the file name.
    const std::vector<uint8_t> bytes = StringUtils::EncodeToBytes(path, nullptr, -1);
    m_File.open(reinterpret_cast<const char*>(bytes.data()), static_cast<std::ios_base::openmode>(openMode));
}

void OutFileStream::Close()
{
    if (m_File.is_open())
        m_File.close();
}
