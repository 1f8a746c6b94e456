/*
 * Shows alerts through an exchangeable presenter, detects a debugger and converts between wide
 * text and UTF-8. The presenter is a shared atomic pointer in which null stands for the built-in
 * one that writes to standard error. The strict conversions stop at the first bad character; the
 * lossy ones put a substitute in its place and go on.
 */
#include "Platform/PlatformAlert.h"

#include "Platform/PlatformUnicode.h"
#include "Platform/StandardError.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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

// Built on first use, so an alert raised while other static objects are being constructed already
// finds it.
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
    // Loaded once, so the null test and the use see the same pointer even if another thread swaps
    // it in between.
    AlertPresenter* presenter = g_Presenter.load();
    return presenter ? *presenter : DefaultPresenter();
}

AlertPresenter* SetAlertPresenter(AlertPresenter* presenter)
{
    AlertPresenter* previous = g_Presenter.exchange(presenter);
    // Reports the built-in presenter as an object instead of null, so a caller can pass the result
    // back later to restore the earlier state.
    return previous ? previous : &DefaultPresenter();
}

// Looks for the kernel's tracer line: "TracerPid:" followed by a tab and 1234 gives true, with 0
// it gives false. strtol skips the tab. If the file cannot be read the loop does not run and the
// answer is false.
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

// Goes by the size and not by a terminator, so a zero byte inside the text does not end the check.
// Empty text is valid.
bool IsValidUtf8(const std::string& text)
{
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(text.data());
    for (size_t i = 0; i < text.size();)
    {
        char32_t c = 0;
        size_t used = 0;
        if (!DecodeUTF8Sequence(bytes + i, text.size() - i, c, used))
            return false;
        i += used;
    }
    return true;
}

// A wchar_t holds a whole code point on Linux, so no surrogate pairs are joined. Null gives empty
// text and true; on failure utf8 keeps what came before the bad character.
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
    // A one-character string with its terminator, so that WideToUtf8 judges each character
    // separately: 'a', 0xD800, 'b' becomes "a?b".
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
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(text);
    const size_t length = std::strlen(text);
    for (size_t i = 0; i < length;)
    {
        char32_t c = 0;
        size_t used = 0;
        wide += DecodeUTF8Sequence(bytes + i, length - i, c, used) ? static_cast<wchar_t>(c) : kReplacementCharacter;
        // Advances after a bad sequence too, so the loop relies on the decoder setting used to at
        // least 1 when it fails.
        i += used;
    }
    return wide;
}

} // namespace Platform
