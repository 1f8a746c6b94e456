/*
 * Converts text between the program's string class and the UTF-8 bytes held in a std::string.
 */
#include "Protocol/ProtocolText.h"

#include "Gui/GuiServices/GuiApplication.h"
#include "Utils/AnsiString.h"
#include "Utils/TextEncodings.h"

std::string ToUTF8(const Kel::String& text)
{
    AnsiString utf8 = StringToUTF8(text);
    // The length is passed along, so the copy does not stop at a zero byte inside the text.
    return std::string(utf8.c_str(), utf8.GetLength());
}

Kel::String FromUTF8(const std::string& utf8)
{
    Kel::String text;
    DecodeUTF8ToString(utf8.data(), utf8.size(), text);
    return text;
}

std::string CurrentUserNameUTF8()
{
    Kel::String name;
    GuiApplication::GetCurrentUserName(name);
    return ToUTF8(name);
}
