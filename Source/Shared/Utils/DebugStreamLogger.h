#pragma once

#include "Utils/Logger.h"

// The error stream with source paths shortened after "Source/": "path(line) : message".
// Characters above 127 are written as '*'. The category is never written.
class DebugStreamLogger : public Logger
{
public:
    DebugStreamLogger();
    void Log(const char* category, const char* file, uint32_t line, const wchar_t* message) override;
    void Write(const char* text) override;
    void Write(const wchar_t* text) override;
    void WriteLine(const wchar_t* text);
};
