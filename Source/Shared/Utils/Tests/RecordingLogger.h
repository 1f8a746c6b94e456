#pragma once

#include "Utils/Logger.h"

#include <string>
#include <vector>

// Keeps every line it is given as "category|file|line|message", in a list the test owns,
// so the lines stay readable after a slot or a composite has deleted the logger.
class RecordingLogger : public Logger
{
public:
    RecordingLogger(std::vector<std::wstring>& lines, bool* deleted = nullptr) :
        Logger(true, true, true),
        m_Lines(lines),
        m_Deleted(deleted)
    {
    }
    ~RecordingLogger() override
    {
        if (m_Deleted)
            *m_Deleted = true;
    }
    void Log(const char* category, const char* file, uint32_t line, const wchar_t* message) override
    {
        m_Lines.push_back(Widen(category ? category : "(null)") + L"|" + Widen(file ? file : "(null)") + L"|" +
                          std::to_wstring(line) + L"|" + (message ? message : L"(null)"));
    }
    void Write(const char* text) override { m_Lines.push_back(L"write:" + Widen(text ? text : "")); }
    void Write(const wchar_t* text) override { m_Lines.push_back(std::wstring(L"write:") + (text ? text : L"")); }

private:
    static std::wstring Widen(const std::string& s) { return std::wstring(s.begin(), s.end()); }
    std::vector<std::wstring>& m_Lines;
    bool* m_Deleted;
};
