/*
 * Formats diagnostic lines for four sinks: standard error, a file, a debug stream that also ends
 * on standard error, and a composite that forwards to other loggers. Log builds a line from its
 * parts, while Write passes bare text on. The sinks narrow a message differently: the error
 * logger's Log converts it to UTF-8, whereas the file logger's Log and the debug stream put '*'
 * for every character above 127. The display flags steer only the error and file loggers' Log.
 */
#include "Utils/CErrLogger.h"
#include "Utils/CompositeLogger.h"
#include "Utils/DebugStreamLogger.h"
#include "Utils/DiagnosticOutput.h"
#include "Utils/FileLogger.h"

#include "Utils/AnsiString.h"

#include "Platform/PlatformAlert.h"
#include "Platform/StandardError.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

const wchar_t kHiddenCharacter = L'*';
const unsigned kHighestPlainCharacter = 127;
const char kSourceFolder[] = "Source";

// A copy in which every character above 127 is '*'.
std::wstring Masked(const wchar_t* text)
{
    std::wstring copy = text ? text : L"";
    // Where wchar_t is signed, the cast turns a negative value into a large one, so it is masked
    // as well.
    for (wchar_t& c : copy)
        if (static_cast<uint32_t>(c) > kHighestPlainCharacter)
            c = kHiddenCharacter;
    return copy;
}

std::string NarrowAscii(const std::wstring& text)
{
    return std::string(text.begin(), text.end()); // every character is below 128 here
}

const int kFileLoggerCodePage = 0;

void WriteNarrowToErrorStream(const std::string& text)
{
    Platform::WriteStandardError(text);
}

} // namespace

Logger::Logger(bool showCategory, bool showFile, bool showLine) :
    m_ShowCategory(showCategory),
    m_ShowFile(showFile),
    m_ShowLine(showLine)
{
}

Logger::~Logger() = default;

void Logger::Reserved2()
{
}

void Logger::SetDisplay(bool showCategory, bool showFile, bool showLine)
{
    m_ShowCategory = showCategory;
    m_ShowFile = showFile;
    m_ShowLine = showLine;
}

// Standard error

CErrLogger::CErrLogger() : Logger(false, true, true)
{
}

void CErrLogger::Log(const char* category, const char* file, uint32_t line, const wchar_t* message)
{
    std::string prefix;
    if (m_ShowCategory && category)
        prefix += std::string(category) + " : ";
    if (m_ShowFile && file)
        prefix += file;
    if (m_ShowLine)
        prefix += "(" + std::to_string(line) + "): ";
    // one write per line, so that lines of several threads do not interleave
    WriteNarrowToErrorStream(prefix + Platform::WideToUtf8Lossy(message) + "\n");
}

void CErrLogger::Write(const char* text)
{
    if (text)
        WriteNarrowToErrorStream(text);
}

void CErrLogger::Write(const wchar_t* text)
{
    WriteToErrorStream(text);
}

// File

FileLogger::FileLogger(const wchar_t* path, bool append) : Logger(true, true, true)
{
    // Binary mode keeps each '\n' a single byte; without append, trunc asks for an existing file
    // to be emptied.
    m_File.Open(path, static_cast<int>(std::ios::binary | std::ios::out | (append ? std::ios::app : std::ios::trunc)));
}

FileLogger::~FileLogger()
{
    Close();
}

void FileLogger::Log(const char* category, const char* file, uint32_t line, const wchar_t* message)
{
    std::string text;
    if (m_ShowCategory && category && *category)
        text += std::string(category) + " : ";
    if (m_ShowFile && file && *file)
    {
        text += file;
        if (m_ShowLine)
            text += ":" + std::to_string(line);
        text += ": ";
    }
    text += AnsiString(Masked(message).c_str(), kFileLoggerCodePage).c_str();
    text += '\n';
    m_File.Write(text.data(), static_cast<int64_t>(text.size()));
    // Flushed after each message, so that earlier lines do not wait in a buffer if the process
    // ends abruptly.
    m_File.Flush();
}

void FileLogger::Write(const char* text)
{
    if (text)
        m_File.Write(text, static_cast<int64_t>(std::strlen(text)));
}

void FileLogger::Write(const wchar_t* text)
{
    m_File << text; // two bytes per character
}

void FileLogger::Close()
{
    if (m_File.IsOpen())
        m_File.Close();
}

// Debug stream

DebugStreamLogger::DebugStreamLogger() : Logger(true, true, true)
{
}

void DebugStreamLogger::Log(const char*, const char* file, uint32_t line, const wchar_t* message)
{
    std::wstring text;
    if (file)
    {
        std::string path = file;
        // Cuts the path after the first "Source": "/b/Source/Shared/x.cpp" becomes "Shared/x.cpp".
        // The sizeof is 7, six letters and the terminator, which makes up for the separator. A
        // path that ends in "Source" is clipped to nothing and gets no prefix.
        const size_t source = path.find(kSourceFolder);
        if (source != std::string::npos)
            path = path.substr(std::min(path.size(), source + sizeof(kSourceFolder))); // the separator too
        if (!path.empty())
            text += Platform::Utf8ToWideLossy(path.c_str()) + L"(" + std::to_wstring(line) + L") : ";
    }
    if (message)
        text += message;
    WriteLine(text.c_str());
}

void DebugStreamLogger::Write(const char* text)
{
    if (!text)
        return;
    std::wstring wide;
    // Going through unsigned char maps bytes above 127 to 128..255, and WriteLine then shows each
    // such byte as one '*'.
    for (; *text; ++text)
        wide += static_cast<wchar_t>(static_cast<unsigned char>(*text));
    WriteLine(wide.c_str());
}

void DebugStreamLogger::Write(const wchar_t* text)
{
    WriteLine(text);
}

// Write ends up here as well as Log, so on this sink every non-null Write becomes a line of its
// own.
void DebugStreamLogger::WriteLine(const wchar_t* text)
{
    if (!text)
        return;
    WriteNarrowToErrorStream(NarrowAscii(Masked(text)) + "\n");
}

// Composite

CompositeLogger::CompositeLogger() : Logger(true, true, true)
{
}

CompositeLogger::~CompositeLogger()
{
    for (Logger* logger : m_Loggers)
        delete logger;
    m_Loggers.clear();
}

// Takes ownership: the destructor deletes each logger, so pass an object made with new, add it
// once and do not delete it elsewhere. Null is ignored, which lets the loops call through the
// pointers untested.
void CompositeLogger::AddLogger(Logger* logger)
{
    if (logger)
        m_Loggers.push_back(logger);
}

void CompositeLogger::Log(const char* category, const char* file, uint32_t line, const wchar_t* message)
{
    for (Logger* logger : m_Loggers)
        logger->Log(category, file, line, message);
}

void CompositeLogger::Write(const char* text)
{
    for (Logger* logger : m_Loggers)
        logger->Write(text);
}

void CompositeLogger::Write(const wchar_t* text)
{
    for (Logger* logger : m_Loggers)
        logger->Write(text);
}
