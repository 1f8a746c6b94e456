#pragma once

#include "Utils/Logger.h"

#include "Utils/OutFileStream.h"

// A text file: "category : file:line: message", characters above 127 written as '*',
// flushed after every line.
class FileLogger : public Logger
{
public:
    // Appends to the file when append is true, empties it otherwise.
    FileLogger(const wchar_t* path, bool append);
    ~FileLogger() override;

    void Log(const char* category, const char* file, uint32_t line, const wchar_t* message) override;
    void Write(const char* text) override;
    // Two bytes per character (its low 16 bits, machine byte order).
    void Write(const wchar_t* text) override;

    bool IsOpen() const { return m_File.IsOpen(); }
    void Close();

private:
    OutFileStream m_File;
};
