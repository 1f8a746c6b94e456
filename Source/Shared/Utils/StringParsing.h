// Reading numbers out of texts written by people: configuration values and XML.
#pragma once

#include "Utils/KelString.h"

namespace StringUtils {

// True when the text is an optional "-" followed by one or more digits 0-9, and nothing else.
bool IsInteger(const Kel::String& text);
// Every white-space character removed, then hexadecimal after a leading "0x", else
// decimal; text that holds no number reads as 0. Values keep their low 32 bits.
int ParseInt(const Kel::String& text);

} // namespace StringUtils
