// Texts crossing into the preference store: wide strings to UTF-8 and back.
// Characters that are not Unicode scalar values become U+FFFD on the way out;
// malformed UTF-8 becomes U+FFFD on the way in.
#pragma once

#include "Utils/KelString.h"

#include <string>

namespace PreferenceText {

std::string ToUtf8(const Kel::String& text);
Kel::String FromUtf8(const std::string& utf8);

} // namespace PreferenceText
