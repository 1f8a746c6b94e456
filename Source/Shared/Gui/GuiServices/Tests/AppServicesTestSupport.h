// Shared bits of the application-services tests: a description record and file helpers.
#pragma once

#include "Gui/GuiServices/GuiApplication.h"
#include "Utils/TextEncodings.h"

#include <cstdlib>
#include <string>
#include <sys/stat.h>

namespace AppServicesTest {

inline GuiApplicationInfo MakeInfo(const wchar_t* applicationId = L"org.example.QuorvisTest")
{
    return GuiApplicationInfo(L"Vorn", L"QV Test", L"QV Test Product", L"QV Alternate", L"Preferences", applicationId,
                              L"");
}

inline std::string PrefsDir()
{
    return std::getenv("QV_PREFS_DIR");
}

inline std::wstring W(const Kel::String& s)
{
    return std::wstring(s.c_str(), s.GetLength());
}

// UTF-8 paths to wide texts and back.
inline std::string W2S(const Kel::String& s)
{
    return StringToUTF8(s).c_str();
}
inline Kel::String S2W(const std::string& s)
{
    Kel::String out;
    UTF8ToString(AnsiString(s), out);
    return out;
}

inline std::string TempDir()
{
    return std::getenv("TMPDIR");
}

// Makes the folder and the folders on its way.
inline void MakeDirs(const std::string& path)
{
    for (size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1))
    {
        ::mkdir(path.substr(0, slash).c_str(), 0700);
        if (slash == std::string::npos)
            break;
    }
}

inline bool PathExists(const std::string& path)
{
    struct stat info;
    return ::stat(path.c_str(), &info) == 0;
}

} // namespace AppServicesTest
