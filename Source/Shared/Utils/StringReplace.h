// Replacing every occurrence of a text in a string.
#pragma once

#include "Utils/AnsiString.h"
#include "Utils/KelString.h"

namespace StringUtils {

// Non-overlapping occurrences, left to right. No occurrence (or an empty search text)
// gives the text's own representation; a result of length 0 is the empty string.
// A result too long to represent throws std::bad_alloc and builds nothing.
Kel::String ReplaceAll(const Kel::String& text, const Kel::String& search, const Kel::String& replacement);
AnsiString ReplaceAll(const AnsiString& text, const AnsiString& search, const AnsiString& replacement);

} // namespace StringUtils
