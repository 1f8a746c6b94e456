#pragma once

#include <cstdint>

// The sink of diagnostic output: each logger formats (category, source file, line,
// message) for its destination. Null texts are allowed everywhere.
class Logger
{
public:
    Logger(bool showCategory, bool showFile, bool showLine);
    virtual ~Logger();
    Logger(const Logger&) = delete;
    Logger& operator=(const Logger&) = delete;

    virtual void Reserved2();
    virtual void Log(const char* category, const char* file, uint32_t line, const wchar_t* message) = 0;
    // Writes the text unchanged.
    virtual void Write(const char* text) = 0;
    virtual void Write(const wchar_t* text) = 0;

    void SetDisplay(bool showCategory, bool showFile, bool showLine);

protected:
    bool m_ShowCategory;
    bool m_ShowFile;
    bool m_ShowLine;
};
