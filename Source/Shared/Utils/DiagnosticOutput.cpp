/*
 * Routes diagnostic texts to the logger slots or to standard error, and converts and joins wide
 * text. The two logging calls consult the process-wide switches and their slot, and drop the text
 * silently when the switch is off or the slot is empty. The stream operators and text converters
 * go character by character, while the number and copy helpers at the end build on one another and
 * write into the caller's buffers.
 */
#include "Utils/DiagnosticOutput.h"

#include "Utils/DiagnosticSwitches.h"
#include "Utils/Logger.h"

#include "Platform/PlatformAlert.h"
#include "Platform/StandardError.h"

#include <locale>

namespace {

const char kNoNarrowForm = '#';

} // namespace

void LogDiagnostic(const char* file, unsigned line, const wchar_t* text)
{
    if (!GetErrorHandlingFlags().LogAsserts)
        return;
    if (Logger* logger = GetLogger(LoggerSlot::ASSERTION))
        logger->Log("", file, line, text);
}

void LogToCategory(int category, const char* file, unsigned line, const wchar_t* text)
{
    Logger* logger = GetLogger(LoggerSlot::CATEGORY);
    // The name passed on is never null here, because an out-of-range category counts as off.
    if (logger && IsCategoryEnabled(category))
        logger->Log(GetLogCategoryName(category), file, line, text);
}

void WriteToErrorStream(const wchar_t* text)
{
    if (!text)
        return;
    // Narrow UTF-8 bytes: wide and narrow writes must never mix on standard error.
    Platform::WriteStandardError(Platform::WideToUtf8Lossy(text));
}

std::wostream& operator<<(std::wostream& stream, const Kel::String& text)
{
    return stream << text.c_str();
}

std::wostream& operator<<(std::wostream& stream, const AnsiString& text)
{
    return stream << WidenText(text.c_str());
}

std::string NarrowText(const std::wstring& text)
{
    const auto& facet = std::use_facet<std::ctype<wchar_t>>(std::locale());
    std::string narrow(text.size(), kNoNarrowForm);
    for (size_t i = 0; i < text.size(); ++i)
        narrow[i] = facet.narrow(text[i], kNoNarrowForm);
    return narrow;
}

std::wstring WidenText(const std::string& text)
{
    const auto& facet = std::use_facet<std::ctype<wchar_t>>(std::locale());
    std::wstring wide(text.size(), L'\0');
    for (size_t i = 0; i < text.size(); ++i)
        wide[i] = facet.widen(text[i]);
    return wide;
}

void IntToWideText(int value, wchar_t* buffer)
{
    // unsigned magnitude, so the most negative int works too
    unsigned magnitude = value < 0 ? 0u - static_cast<unsigned>(value) : static_cast<unsigned>(value);
    wchar_t digits[16];
    int count = 0;
    do
    {
        // Digits come out lowest first: -305 is held as 5, 0, 3 and written backwards after the
        // sign. Testing at the end of the loop gives 0 its one digit.
        digits[count++] = static_cast<wchar_t>(L'0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (value < 0)
        *buffer++ = L'-';
    while (count > 0)
        *buffer++ = digits[--count];
    *buffer = 0;
}

void CopyWideText(wchar_t* destination, const wchar_t* source, int limit)
{
    int i = 0;
    // The limit does not count the terminator, so a full copy touches limit + 1 characters of the
    // destination.
    for (; i < limit && source[i]; ++i)
        destination[i] = source[i];
    destination[i] = 0;
}

void AppendWideText(wchar_t* destination, const wchar_t* source, int limit)
{
    int end = 0;
    while (end < limit && destination[end])
        ++end;
    // The limit covers the joined text: with 126 of 128 characters used, two more fit and the rest
    // is cut off.
    CopyWideText(destination + end, source, limit - end);
}

void AppendWideNumber(wchar_t* destination, const wchar_t* source, int value)
{
    wchar_t digits[16];
    IntToWideText(value, digits);
    CopyWideText(destination, source, kWideNumberLimit);
    AppendWideText(destination, digits, kWideNumberLimit);
}
