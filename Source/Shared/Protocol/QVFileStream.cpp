/*
 * Pairs files with the names they are shown under, and loads whole files into memory within the
 * limit of one frame.
 */
#include "Protocol/QVFileStream.h"

#include "Utils/Network/SimpleTCPSocket.h"

#include <fstream>

QVFileStream::QVFileStream(const DiskObject& file, const Kel::String& name) :
    m_File(DiskFile::FromURLText(file.GetURLText())),
    m_Name(name.IsEmpty() ? file.GetNameWithoutExtension() : name)
{
}

QVFileStream* AddFileStream(QVFileStreamList& list, const DiskFile& file, const Kel::String& name)
{
    if (!file.Exists())
        return nullptr;
    list.emplace_back(file, name);
    // The list owns the entry, so the pointer holds only until that entry is erased or the list is
    // destroyed.
    return &list.back();
}

bool ReadFileIntoBuffer(const DiskFile& file, std::vector<unsigned char>& buffer)
{
    if (!file.Exists())
        return false;
    const AnsiString path = file.GetFileSystemPathUTF8();
    std::ifstream in(std::string(path.c_str(), path.GetLength()), std::ios::binary);
    if (!in.is_open() || !in.seekg(0, std::ios::end))
        return false;
    // The position at the end is the size, which is checked before the buffer is resized.
    const std::streamoff size = in.tellg();
    // A file no frame can carry is not read at all.
    if (size < 0 || static_cast<unsigned long long>(size) > SimpleTCPSocket::kMaxFramePayload ||
        !in.seekg(0, std::ios::beg))
        return false;
    buffer.resize(static_cast<size_t>(size));
    // An empty file succeeds with an empty buffer; a short read fails and drops the partial bytes.
    if (size > 0 && !in.read(reinterpret_cast<char*>(buffer.data()), size))
    {
        buffer.clear();
        return false;
    }
    return true;
}
