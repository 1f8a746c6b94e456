/*
 * Converts text between the program's wide strings and UTF-8, passing explicit lengths both ways
 * instead of relying on a terminator.
 */
#include "Utils/PreferenceText.h"

#include "Utils/TextEncodings.h"

namespace PreferenceText {

std::string ToUtf8(const Kel::String& text)
{
    return WStringToUTF8(std::wstring(text.c_str(), text.GetLength()));
}

Kel::String FromUtf8(const std::string& utf8)
{
    Kel::String text;
    DecodeUTF8ToStringReplacing(utf8.data(), utf8.size(), text);
    return text;
}

} // namespace PreferenceText
