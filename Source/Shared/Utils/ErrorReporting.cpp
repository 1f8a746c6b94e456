/*
 * Sends error text to its outlets: user-facing errors go to standard error and then to an alert,
 * while diagnostics go to the assertion logger if that is switched on. Exceptions and system error
 * codes are first turned into text and then join one of these two paths. The suppression flag
 * gates only the user-facing path, so diagnostics are still logged while it is set. The log paths
 * live in one shared object, which the folder setter changes and the path getters read.
 */
#include "Utils/ErrorReporting.h"

#include "Utils/AlertDialogs.h"
#include "Utils/AnsiString.h"
#include "Utils/DiagnosticSwitches.h"
#include "Utils/Exception.h"
#include "Utils/Logger.h"

#include "Platform/PlatformAlert.h"
#include "Platform/PlatformLogsFolder.h"
#include "Platform/StandardError.h"

#include <cwchar>

namespace {

const int kSystemCodePage = -1;
const wchar_t kDebugLogName[] = L"debug.log";
const wchar_t kErrorLogName[] = L"error.log";
const wchar_t kStartupLogName[] = L"Startup.log";

struct LogFilePaths
{
    // The arrays start zeroed, so a logs folder too long to fit leaves empty paths behind, not
    // undefined characters.
    wchar_t debugLog[kLogFilePathCapacity] = {};
    wchar_t errorLog[kLogFilePathCapacity] = {};
    wchar_t startupLog[kLogFilePathCapacity] = {};

    LogFilePaths()
    {
        const std::wstring folder = Platform::Utf8ToWideLossy(Platform::GetUserLogsFolder().c_str());
        Set(folder.c_str());
    }

    // Checks all the lengths before copying anything, so a refusal cannot leave the paths pointing
    // into different folders. The terminator needs a slot too: a folder of 1011 characters plus
    // "/" and "Startup.log" makes 1023 and fits, while one of 1012 makes 1024 and is refused.
    bool Set(const wchar_t* folder)
    {
        const std::wstring base = std::wstring(folder) + L"/";
        const std::wstring debug = base + kDebugLogName;
        const std::wstring error = base + kErrorLogName;
        const std::wstring startup = base + kStartupLogName;
        for (const std::wstring* path : {&debug, &error, &startup})
            if (path->size() >= kLogFilePathCapacity)
                return false;
        std::wcscpy(debugLog, debug.c_str());
        std::wcscpy(errorLog, error.c_str());
        std::wcscpy(startupLog, startup.c_str());
        return true;
    }
};

// Built on first use, so the platform is not asked for its logs folder until a path is read or
// set.
LogFilePaths& Paths()
{
    static LogFilePaths paths;
    return paths;
}

bool g_OutputSuppressed = false;

} // namespace

void ReportError(const Kel::String& text)
{
    if (g_OutputSuppressed)
        return;
    Platform::WriteStandardError(std::string(AnsiString(text.c_str(), kSystemCodePage).c_str()) + "\n");
    ShowMessageBox(text);
}

void ReportException(const std::exception& e)
{
    ReportError(Kel::String(Platform::Utf8ToWideLossy(e.what())));
}

void SetErrorOutputSuppressed(bool suppressed)
{
    g_OutputSuppressed = suppressed;
}

bool IsErrorOutputSuppressed()
{
    return g_OutputSuppressed;
}

bool SetLogFileFolder(const wchar_t* folder)
{
    // Null is stopped here because Set builds a std::wstring from the pointer, which must not be
    // null.
    return folder && Paths().Set(folder);
}

Kel::String GetDebugLogPath()
{
    return Kel::String(Paths().debugLog);
}

Kel::String GetErrorLogPath()
{
    return Kel::String(Paths().errorLog);
}

Kel::String GetStartupLogPath()
{
    return Kel::String(Paths().startupLog);
}

void LogDebugText(const char* file, unsigned line, const std::wstring& text)
{
    if (!GetErrorHandlingFlags().LogAsserts)
        return;
    if (Logger* logger = GetLogger(LoggerSlot::ASSERTION))
        logger->Log(nullptr, file, line, text.c_str());
}

void DebugLog(const Kel::String& text)
{
    LogDebugText(nullptr, 0, text.c_str());
}

void ReportOSError(int code, const char* file, int line)
{
    if (code == 0)
        return;
    std::wstring text = L"OSError: " + std::to_wstring(code);
    if (file && *file)
        text += L" at " + Platform::Utf8ToWideLossy(file) + L":" + std::to_wstring(line);
    LogDebugText(file, static_cast<unsigned>(line), text);
    // The exception is built only to be logged, not thrown. Its Log also records this place as the
    // latest throw location and sends the text to the logger again under it.
    Exception(Kel::String(text)).Log(__FILE__, __LINE__);
}
