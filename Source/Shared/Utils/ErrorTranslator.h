#pragma once

#include "Utils/KelString.h"

class Error;

// Turns errors into user text. One translator is installed per process; until an
// application installs its own, the DefaultErrorTranslator is.
class ErrorTranslator
{
public:
    virtual ~ErrorTranslator();
    virtual Kel::String Translate(const Error& error) = 0;
    virtual Kel::String TranslateSystemError(int systemError) = 0;
    // True when the translator shows reported errors itself (Display).
    virtual bool HandlesDisplay();
    virtual void Display(const Error& error);

    // The caller keeps ownership and keeps the translator alive while installed.
    // Null leaves no translator installed: translations then use the default one.
    static void SetTranslator(ErrorTranslator* translator);
    // The installed translator, possibly null.
    static ErrorTranslator* GetInstalledTranslator();
    // The installed translator, or the default one when none is.
    static ErrorTranslator& GetTranslator();
};
