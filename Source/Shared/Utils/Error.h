#pragma once

#include "Utils/KelString.h"

#include <cstdint>

// The result of an operation: a failure exactly when the category is not 0.
class Error
{
public:
    Error();
    Error(int32_t category, int32_t code, const Kel::String& message = Kel::String(),
          const Kel::String& detail = Kel::String());
    Error(const Error& other) = default;
    Error& operator=(const Error& other) = default;

    int32_t GetCategory() const { return m_Category; }
    int32_t GetCode() const { return m_Code; }
    const Kel::String& GetMessage() const { return m_Message; }
    const Kel::String& GetDetail() const { return m_Detail; }
    bool WasReported() const { return m_Reported; }
    bool IsError() const { return m_Category != 0; }
    // A request that got no answer within its wait: over a datagram protocol it may
    // still have arrived and been carried out, so it is no refusal. Whoever shows it
    // says "no answer" and reads the outcome again rather than calling it failed.
    bool IsNoAnswer() const { return m_NoAnswer; }
    Error& SetNoAnswer(bool noAnswer = true)
    {
        m_NoAnswer = noAnswer;
        return *this;
    }

    void SetMessage(const Kel::String& message) { m_Message = message; }
    void SetDetail(const Kel::String& detail) { m_Detail = detail; }

    // The registry key: category * 10000 + code, in 32-bit arithmetic.
    int32_t GetKey() const;

    // Shows the translated text once: nothing for category 0 or an error already
    // reported. Copies made after a report carry the flag; earlier ones do not.
    void Report(bool quiet = false);

    // Message empty, detail the installed translator's text of the system error number.
    static Error FromSystemError(int32_t category, int32_t code, int systemError);

private:
    int32_t m_Category;
    int32_t m_Code;
    Kel::String m_Message;
    Kel::String m_Detail;
    bool m_Reported;
    bool m_NoAnswer = false;
};

// The no-error value that succeeding operations return.
extern const Error kNoError;

const int32_t kErrorKeyFactor = 10000;

// Registers a name for (category, code); the first registration of a key stays.
// The name must have static storage duration; null is ignored.
void RegisterErrorName(int32_t category, int32_t code, const char* name);
// The registered name of the error's key, or the empty string.
Kel::String GetErrorName(const Error& error);
// The installed translator's text; the default translator's when that is empty.
Kel::String TranslateError(const Error& error);
