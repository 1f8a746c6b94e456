// Texts crossing into the preference store: wide strings to UTF-8 and back, as
// TextEncodings.h does it. Values that are no character become U+FFFD on the way out;
// each bad UTF-8 sequence becomes U+FFFD on the way in, and a NUL ends the text.
#pragma once

#include "Utils/KelString.h"

#include <string>

namespace PreferenceText {

std::string ToUtf8(const Kel::String& text);
Kel::String FromUtf8(const std::string& utf8);

} // namespace PreferenceText
