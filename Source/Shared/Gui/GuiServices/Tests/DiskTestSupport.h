// Helpers shared by the disk-object tests.
#pragma once

#include "Gui/GuiServices/DiskFile.h"
#include "Gui/GuiServices/DiskFolder.h"
#include "TestSupport/TempEnv.h"

#include <cstdlib>
#include <string>
#include <sys/stat.h>

namespace DiskTest {

// TMPDIR must be set, since a null result cannot become a string.
inline std::string Tmp()
{
    return std::getenv("TMPDIR");
}

// Widens byte by byte without decoding, so pass ASCII only; other characters need a wide literal.
inline Kel::String W(const std::string& utf8)
{
    return Kel::String(std::wstring(utf8.begin(), utf8.end()));
}

inline std::string N(const Kel::String& text)
{
    std::string out;
    for (size_t i = 0; i < text.GetLength(); ++i)
        out += static_cast<char>(text[i]);
    return out;
}

// Uses lstat, so a link counts as present by itself, whatever its target.
inline bool OnDisk(const std::string& path)
{
    struct stat info;
    return ::lstat(path.c_str(), &info) == 0;
}

inline DiskFolder MakeFolder(const std::string& path)
{
    DiskFolder folder(W(path));
    folder.Create();
    return folder;
}

} // namespace DiskTest
