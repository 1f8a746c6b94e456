#pragma once

#include "Utils/KelString.h"

#include <exception>
#include <string>

// The last line of error handling: showing error texts, writing diagnostics to the
// assertion logger, reporting system error numbers and escaped exceptions.

// Writes the text to standard error and shows it in the alert "Message"; nothing while suppressed.
void ReportError(const Kel::String& text);
void ReportException(const std::exception& e);
void SetErrorOutputSuppressed(bool suppressed);
bool IsErrorOutputSuppressed();

// Where the debug, error and start-up logs ("debug.log", "error.log", "Startup.log") would
// go: the user's logs folder until a folder is set. A folder whose paths would not fit
// kLogFilePathCapacity characters is refused (false) and the paths stay as they were.
const size_t kLogFilePathCapacity = 1024;
bool SetLogFileFolder(const wchar_t* folder);
Kel::String GetDebugLogPath();
Kel::String GetErrorLogPath();
Kel::String GetStartupLogPath();

// To the assertion logger, with no category, when LogAsserts is on and the slot holds one.
void LogDebugText(const char* file, unsigned line, const std::wstring& text);
void DebugLog(const Kel::String& text);
// Logs "OSError: <code>[ at <file>:<line>]"; nothing for code 0.
void ReportOSError(int code, const char* file, int line);
