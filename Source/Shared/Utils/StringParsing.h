// Reading numbers out of texts written by people: configuration values and XML.
#pragma once

#include "Utils/KelString.h"

namespace StringUtils {

// True when the text is an optional "-" followed by one or more digits 0-9, and nothing else.
bool IsInteger(const Kel::String& text);
// Every white-space character removed, then hexadecimal after a leading "0x", else
// decimal (an optional sign, then digits up to the first other character); text that
// holds no number reads as 0. Values of any size keep their low 32 bits: 4294967297
// reads as 1, as does 18446744073709551617.
int ParseInt(const Kel::String& text);

} // namespace StringUtils
