#pragma once

#include <string>

namespace Platform {

// The answer to an assertion alert.
enum class AssertionAnswer
{
    SUPPRESS,
    DEBUG,
    CONTINUE
};

// Shows the foundation library's alerts. The default presenter writes them to
// standard error and returns at once; a GUI installs one that shows a message box,
// tests install one that answers for the user. Texts are UTF-8.
class AlertPresenter
{
public:
    virtual ~AlertPresenter() = default;
    // A plain alert with one button.
    virtual void ShowMessage(const std::string& title, const std::string& text) = 0;
    // A caution alert with the buttons "Suppress" (default), "Debug" and "Continue".
    virtual AssertionAnswer AskAssertion(const std::string& title, const std::string& text) = 0;
};

// The presenter in use; never null.
AlertPresenter& GetAlertPresenter();
// Installs a presenter (the caller keeps ownership and keeps it alive while installed);
// null puts the standard-error presenter back. Returns the one installed before.
AlertPresenter* SetAlertPresenter(AlertPresenter* presenter);

// Breaks into the debugger when one is attached; does nothing otherwise, so a
// program without a debugger is never stopped by a trap.
void BreakIntoDebugger();
bool IsDebuggerAttached();

// Strict UTF-8 checks and encoding: no overlong forms, surrogates or values above U+10FFFF.
bool IsValidUtf8(const std::string& text);
bool WideToUtf8(const wchar_t* text, std::string& utf8);

} // namespace Platform

namespace Platform {

// Lenient conversions for diagnostic texts: invalid characters become '?' (to UTF-8)
// or U+FFFD (from UTF-8), so a report is never lost to a bad character.
std::string WideToUtf8Lossy(const wchar_t* text);
std::wstring Utf8ToWideLossy(const char* text);

} // namespace Platform
