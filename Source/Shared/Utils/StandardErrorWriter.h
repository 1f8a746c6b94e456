// The foundation's one way to standard error: narrow UTF-8 bytes only. Wide output
// on the same C stream would lose text, so wide texts are converted here first.
#pragma once

#include "Utils/AnsiString.h"
#include "Utils/KelString.h"

void WriteToStandardError(const char* utf8); // null writes nothing
void WriteToStandardError(const AnsiString& utf8);
void WriteToStandardError(const Kel::String& text);
