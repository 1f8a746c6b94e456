// The control panel's error texts: protocol errors (category 18) become the panel's own
// sentences, each followed by " E" and the code, then the error's reasons on lines of
// their own. The application installs one as the process's translator.
#pragma once

#include "Utils/ErrorTranslator.h"

class QVControlPanelErrorTranslator : public ErrorTranslator
{
public:
    // A protocol code of the panel's table: its sentence (from the installed string
    // tables, so translated and with "%app" replaced), then " E" and the code. When the
    // server said why (the error's message), a reason the panel knows gives the
    // sentence that names what failed, and a refusal it does not know is told as one,
    // never as an unknown error. Anything
    // else (other categories, no error, unlisted codes): " E" and the code alone. Then
    // the error's message and its detail, each on a new line when not empty. Never
    // empty, so the default translator is never asked.
    Kel::String Translate(const Error& error) override;
    // "SYSERR: " and the number.
    Kel::String TranslateSystemError(int systemError) override;
    // A protocol error's text goes to ReportError (standard error and an alert); other
    // categories show nothing.
    void Display(const Error& error) override;
};
