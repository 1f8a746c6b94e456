/*
 * Builds the plain technical text of an error from its key, registered name, message and detail;
 * TranslateError falls back on it when the installed translator returns an empty text.
 */
#include "Utils/DefaultErrorTranslator.h"

#include "Utils/Error.h"

#include <string>

namespace {

// Made during static initialisation, as the installed translator's first value.
[[maybe_unused]] DefaultErrorTranslator& g_Instance = DefaultErrorTranslator::Get();

} // namespace

DefaultErrorTranslator& DefaultErrorTranslator::Get()
{
    static DefaultErrorTranslator instance;
    return instance;
}

Kel::String DefaultErrorTranslator::Translate(const Error& error)
{
    if (error.GetCategory() == 0)
        return Kel::String(L"SUCCESS");
    // Category 3 with code 7 has the key 30007, so the text opens with "Error: 30007"; a
    // registered name follows in brackets.
    std::wstring text = L"Error: " + std::to_wstring(error.GetKey());
    const Kel::String name = GetErrorName(error);
    if (!name.IsEmpty())
        text += L" (" + std::wstring(name.c_str()) + L")";
    text += L"\n";
    text += error.GetMessage().c_str();
    if (!error.GetDetail().IsEmpty())
    {
        text += L"\n";
        text += error.GetDetail().c_str();
    }
    return Kel::String(text);
}

Kel::String DefaultErrorTranslator::TranslateSystemError(int systemError)
{
    return Kel::String(L"SYSERR " + std::to_wstring(systemError));
}
