// An output stream that owns a file opened by a wide path (UTF-8 on disk).
#pragma once

#include "Utils/COutStream.h"
#include "Utils/KelString.h"

#include <fstream>

class OutFileStream : public COutStream
{
public:
    OutFileStream();
    // Open modes are the standard bits: out 16, truncate 32, append 1, binary 4.
    OutFileStream(const wchar_t* path, int openMode);
    OutFileStream(const Kel::String& path, int openMode);
    ~OutFileStream() override;

    // A null or empty path opens nothing.
    void Open(const wchar_t* path, int openMode);
    void Open(const Kel::String& path, int openMode);
    bool IsOpen() const { return m_File.is_open(); }
    void Close();

private:
    std::ofstream m_File;
};
