/*
 * Turns a typed password into its Windows-1252 bytes and those into the MD5 text that stands for
 * it. Digest takes its bytes from ToCodePage1252 alone, so a password refused there gets no
 * digest.
 */
#include "Projects/ControlPanel/TeacherPasswordText.h"

#include "Utils/MD5.h"
#include "Utils/PlatformStrings.h"
#include "Utils/StdStringFunctions.h"

#include <string>

namespace TeacherPasswordText {

bool ToCodePage1252(const Kel::String& password, AnsiString& bytes)
{
    bytes = AnsiString();
    const std::wstring typed(password.c_str(), password.GetLength());
    // Encoded and decoded again: a euro sign survives the round trip, a Greek omega does not and
    // is refused.
    const std::string encoded = StringFromWString(typed, StringUtils::kCodePageWindows1252);
    // A character without a form comes back as '?' (or not at all): the text changes.
    if (WStringFromString(encoded, StringUtils::kCodePageWindows1252) != typed)
        return false;
    bytes = AnsiString(encoded);
    return true;
}

bool Digest(const Kel::String& password, AnsiString& digest)
{
    digest = AnsiString();
    AnsiString bytes;
    if (!ToCodePage1252(password, bytes))
        return false;
    digest = MD5Hex(bytes);
    return true;
}

Kel::String UnrepresentableMessage()
{
    return Kel::String(L"The password contains characters that cannot be used in a teacher password. Please use "
                       L"letters, digits and the usual punctuation only.");
}

} // namespace TeacherPasswordText
