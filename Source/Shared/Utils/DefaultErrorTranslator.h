#pragma once

#include "Utils/ErrorTranslator.h"

// The plain technical text: "Error: <key> (<name>)\n<message>[\n<detail>]", "SUCCESS" for category 0.
class DefaultErrorTranslator : public ErrorTranslator
{
public:
    Kel::String Translate(const Error& error) override;
    Kel::String TranslateSystemError(int systemError) override;

    // The single instance.
    static DefaultErrorTranslator& Get();
};
