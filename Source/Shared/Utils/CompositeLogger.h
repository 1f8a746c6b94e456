#pragma once

#include "Utils/Logger.h"

#include <list>

// Passes every line to the loggers it owns, in the order they were added.
class CompositeLogger : public Logger
{
public:
    CompositeLogger();
    ~CompositeLogger() override;

    // The composite owns the logger from now on.
    void AddLogger(Logger* logger);

    void Log(const char* category, const char* file, uint32_t line, const wchar_t* message) override;
    void Write(const char* text) override;
    void Write(const wchar_t* text) override;

private:
    std::list<Logger*> m_Loggers;
};
