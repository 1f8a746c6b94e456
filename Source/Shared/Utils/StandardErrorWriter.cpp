/*
 * Hands narrow bytes with an explicit length to the platform's standard error; wide text becomes
 * UTF-8 first and then takes the AnsiString overload.
 */
#include "Utils/StandardErrorWriter.h"

#include "Platform/StandardError.h"
#include "Utils/TextEncodings.h"

#include <cstring>

void WriteToStandardError(const char* utf8)
{
    if (utf8 != nullptr)
        Platform::WriteStandardError(utf8, std::strlen(utf8));
}

void WriteToStandardError(const AnsiString& utf8)
{
    Platform::WriteStandardError(utf8.c_str(), utf8.GetLength());
}

void WriteToStandardError(const Kel::String& text)
{
    WriteToStandardError(StringToUTF8(text));
}
