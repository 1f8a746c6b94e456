/*
 * Carries an operation's result as category, code and texts, and turns it into something to show.
 * A mutex-guarded registry maps the combined key of category and code to a name, which the default
 * translator puts into its text. Report translates the error, marks it as reported and then hands
 * it either to the translator's own display or to ReportError.
 */
#include "Utils/Error.h"

#include "Utils/DefaultErrorTranslator.h"
#include "Utils/ErrorReporting.h"

#include "Platform/PlatformAlert.h"

#include <map>
#include <mutex>
#include <string>

namespace {

struct ErrorNameRegistry
{
    std::mutex mutex;
    std::map<int32_t, const char*> names;
};

ErrorNameRegistry& Registry()
{
    static ErrorNameRegistry registry;
    return registry;
}

// Category 2 with code 15 gives 20015. Keys stay distinct only for codes from 0 to 9999: category
// 1 with code 10000 would share 20000 with category 2, code 0.
int32_t KeyOf(int32_t category, int32_t code)
{
    // 32-bit wrap-around without signed overflow
    return static_cast<int32_t>(static_cast<uint32_t>(category) * static_cast<uint32_t>(kErrorKeyFactor) +
                                static_cast<uint32_t>(code));
}

} // namespace

const Error kNoError;

Error::Error() : m_Category(0), m_Code(0), m_Reported(false)
{
}

Error::Error(int32_t category, int32_t code, const Kel::String& message, const Kel::String& detail) :
    m_Category(category),
    m_Code(code),
    m_Message(message),
    m_Detail(detail),
    m_Reported(false)
{
}

int32_t Error::GetKey() const
{
    return KeyOf(m_Category, m_Code);
}

void Error::Report(bool quiet)
{
    if (m_Category == 0 || m_Reported)
        return;
    // Copied before the flag is set, so the translator sees the error as not yet reported.
    const Error copy(*this);
    const Kel::String text = TranslateError(copy);
    // Set before anything is displayed, so a nested Report on this same object returns at once.
    m_Reported = true;
    ErrorTranslator& translator = ErrorTranslator::GetTranslator();
    // A translator that displays errors itself is called even when quiet is set; quiet only holds
    // back ReportError.
    if (translator.HandlesDisplay())
        translator.Display(*this);
    else if (!quiet)
        ReportError(text);
}

Error Error::FromSystemError(int32_t category, int32_t code, int systemError)
{
    Kel::String detail;
    if (ErrorTranslator* translator = ErrorTranslator::GetInstalledTranslator())
        detail = translator->TranslateSystemError(systemError);
    else
        detail = Kel::String(L"SYSERR: " + std::to_wstring(systemError));
    return Error(category, code, Kel::String(), detail);
}

void RegisterErrorName(int32_t category, int32_t code, const char* name)
{
    if (!name)
        return;
    ErrorNameRegistry& registry = Registry();
    std::lock_guard<std::mutex> guard(registry.mutex);
    // Only the pointer is stored, hence the need for a name that lives as long as the process.
    registry.names.emplace(KeyOf(category, code), name); // an existing key keeps its first name
}

Kel::String GetErrorName(const Error& error)
{
    ErrorNameRegistry& registry = Registry();
    std::lock_guard<std::mutex> guard(registry.mutex);
    auto found = registry.names.find(error.GetKey());
    if (found == registry.names.end() || !found->second)
        return Kel::String();
    return Kel::String(Platform::Utf8ToWideLossy(found->second));
}

Kel::String TranslateError(const Error& error)
{
    Kel::String text = ErrorTranslator::GetTranslator().Translate(error);
    if (text.IsEmpty())
        text = DefaultErrorTranslator::Get().Translate(error);
    return text;
}
