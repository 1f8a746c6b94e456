// An input stream that owns a file opened by a wide path.
#pragma once

#include "Utils/AnsiString.h"
#include "Utils/CInStream.h"
#include "Utils/KelString.h"

#include <fstream>

class InFileStream : public CInStream
{
public:
    // Open modes are the standard bits: in 8, binary 4 (12 = in + binary).
    static constexpr int kDefaultOpenMode = 12;

    // path encoding: a platform encoding, -1 for UTF-8. A null or empty path opens
    // nothing (not good, at end). Whitespace is not skipped by operator>>.
    InFileStream(const wchar_t* path, int openMode = kDefaultOpenMode, int pathEncoding = -1);
    InFileStream(const Kel::String& path, int openMode = kDefaultOpenMode, int pathEncoding = -1);
    ~InFileStream() override;

    bool IsOpen() const { return m_File.is_open(); }
    // The bytes up to the next line end (taken, not stored), cut at a NUL byte.
    InFileStream& ReadLine(AnsiString& line);

private:
    void Open(const Kel::String& path, int openMode, int pathEncoding);

    std::ifstream m_File;
};
