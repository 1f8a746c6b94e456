#include "Projects/Quorvis/Server/QuorvisTexts.h"

#include "Gui/GuiServices/GuiApplication.h"
#include "Utils/PreferenceText.h"

#include <cstdlib>
#include <cwchar>

namespace {
// The product's major version, which names the product and its preference domain.
const int kMajorVersion = 7;
// The formatted names are at most this many characters.
const size_t kMaxNameLength = 100;
// The reverse-domain prefix of the maker, in front of every bundle identifier.
const wchar_t kMakerPrefix[] = L"com.vorn";
// Fewer characters after the colon are not a port.
const size_t kMinPortTextLength = 2;

Kel::String FormatName(const wchar_t* format, int number)
{
    wchar_t buffer[kMaxNameLength + 1];
    std::swprintf(buffer, kMaxNameLength + 1, format, number);
    return Kel::String(buffer);
}
} // namespace

namespace QuorvisNames {
const wchar_t kCompany[] = L"Vorn";
const wchar_t kPreferencesKey[] = L"Preferences";

Kel::String ProductName()
{
    return FormatName(L"Marovant %d Quorvis", kMajorVersion);
}

Kel::String BundleIdentifier()
{
    return Kel::String(kMakerPrefix) + L"." + FormatName(L"MarovantQuorvis%d", kMajorVersion);
}
} // namespace QuorvisNames

std::string GetLogHeader()
{
    return "Marovant Quorvis " + PreferenceText::ToUtf8(GuiApplication::GetBuiltInVersionString(true));
}

std::string GetVersionText()
{
    return PreferenceText::ToUtf8(GuiApplication::GetBuiltInVersionString(true)) + " For use with Marovant 7 only\n";
}

void SplitHostAndPort(const std::string& text, uint16_t defaultPort, std::string& host, uint16_t& port)
{
    host = text;
    port = defaultPort;
    const size_t colon = text.find(':');
    if (colon == std::string::npos)
        return;
    if (text.size() - colon - 1 >= kMinPortTextLength)
        port = static_cast<uint16_t>(std::atoi(text.c_str() + colon + 1));
    host = text.substr(0, colon);
}
