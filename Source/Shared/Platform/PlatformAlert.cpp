#include "Platform/PlatformAlert.h"

#include "Platform/PlatformUnicode.h"
#include "Platform/StandardError.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <unistd.h>

namespace Platform {

namespace {

void WriteToStandardError(const std::string& text)
{
    WriteStandardError(text);
}

class StandardErrorPresenter : public AlertPresenter
{
public:
    void ShowMessage(const std::string& title, const std::string& text) override
    {
        WriteToStandardError(title + ": " + text + "\n");
    }

    // Nobody can answer on standard error: go on as "Continue" would.
    AssertionAnswer AskAssertion(const std::string& title, const std::string& text) override
    {
        WriteToStandardError(title + ": " + text + "\n");
        return AssertionAnswer::CONTINUE;
    }
};

StandardErrorPresenter& DefaultPresenter()
{
    static StandardErrorPresenter presenter;
    return presenter;
}

std::atomic<AlertPresenter*> g_Presenter{nullptr};

const char kTracerField[] = "TracerPid:";
const unsigned kMaxCodePoint = 0x10FFFF;
const unsigned kSurrogateFirst = 0xD800;
const unsigned kSurrogateLast = 0xDFFF;

bool IsSurrogateOrTooLarge(unsigned codePoint)
{
    return codePoint > kMaxCodePoint || (codePoint >= kSurrogateFirst && codePoint <= kSurrogateLast);
}

} // namespace

AlertPresenter& GetAlertPresenter()
{
    AlertPresenter* presenter = g_Presenter.load();
    return presenter ? *presenter : DefaultPresenter();
}

AlertPresenter* SetAlertPresenter(AlertPresenter* presenter)
{
    AlertPresenter* previous = g_Presenter.exchange(presenter);
    return previous ? previous : &DefaultPresenter();
}

bool IsDebuggerAttached()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.compare(0, sizeof(kTracerField) - 1, kTracerField) == 0)
            return std::strtol(line.c_str() + sizeof(kTracerField) - 1, nullptr, 10) != 0;
    return false;
}

void BreakIntoDebugger()
{
    if (IsDebuggerAttached())
        std::raise(SIGTRAP);
}

bool IsValidUtf8(const std::string& text)
{
    size_t i = 0;
    const size_t n = text.size();
    while (i < n)
    {
        unsigned char lead = static_cast<unsigned char>(text[i]);
        if (lead < 0x80)
        {
            ++i;
            continue;
        }
        size_t extra;
        unsigned codePoint;
        unsigned minimum;
        if ((lead & 0xE0) == 0xC0)
        {
            extra = 1;
            codePoint = lead & 0x1F;
            minimum = 0x80;
        }
        else if ((lead & 0xF0) == 0xE0)
        {
            extra = 2;
            codePoint = lead & 0x0F;
            minimum = 0x800;
        }
        else if ((lead & 0xF8) == 0xF0)
        {
            extra = 3;
            codePoint = lead & 0x07;
            minimum = 0x10000;
        }
        else
        {
            return false;
        }
        if (n - i <= extra)
            return false;
        for (size_t k = 1; k <= extra; ++k)
        {
            unsigned char next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80)
                return false;
            codePoint = (codePoint << 6) | (next & 0x3F);
        }
        if (codePoint < minimum || IsSurrogateOrTooLarge(codePoint))
            return false;
        i += extra + 1;
    }
    return true;
}

bool WideToUtf8(const wchar_t* text, std::string& utf8)
{
    utf8.clear();
    if (!text)
        return true;
    for (; *text; ++text)
    {
        unsigned c = static_cast<unsigned>(*text);
        if (IsSurrogateOrTooLarge(c))
            return false;
        AppendUTF8CodePoint(c, utf8);
    }
    return true;
}

} // namespace Platform

namespace Platform {

namespace {

const wchar_t kReplacementCharacter = 0xFFFD;

} // namespace

std::string WideToUtf8Lossy(const wchar_t* text)
{
    std::string utf8;
    if (!text)
        return utf8;
    wchar_t one[2] = {0, 0};
    std::string piece;
    for (; *text; ++text)
    {
        one[0] = *text;
        if (WideToUtf8(one, piece))
            utf8 += piece;
        else
            utf8 += '?';
    }
    return utf8;
}

std::wstring Utf8ToWideLossy(const char* text)
{
    std::wstring wide;
    if (!text)
        return wide;
    const std::string bytes(text);
    size_t i = 0;
    while (i < bytes.size())
    {
        unsigned char lead = static_cast<unsigned char>(bytes[i]);
        size_t length = lead < 0x80             ? 1
                        : (lead & 0xE0) == 0xC0 ? 2
                        : (lead & 0xF0) == 0xE0 ? 3
                        : (lead & 0xF8) == 0xF0 ? 4
                                                : 0;
        if (length == 0 || i + length > bytes.size() || !IsValidUtf8(bytes.substr(i, length)))
        {
            wide += kReplacementCharacter;
            ++i;
            continue;
        }
        unsigned codePoint = length == 1 ? lead : lead & (0x7F >> length);
        for (size_t k = 1; k < length; ++k)
            codePoint = (codePoint << 6) | (static_cast<unsigned char>(bytes[i + k]) & 0x3F);
        wide += static_cast<wchar_t>(codePoint);
        i += length;
    }
    return wide;
}

} // namespace Platform
