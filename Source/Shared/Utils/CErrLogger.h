#pragma once

#include "Utils/Logger.h"

// Standard error: "[category : ]file(line): message". The category is off by default.
class CErrLogger : public Logger
{
public:
    CErrLogger();
    void Log(const char* category, const char* file, uint32_t line, const wchar_t* message) override;
    void Write(const char* text) override;
    void Write(const wchar_t* text) override;
};
