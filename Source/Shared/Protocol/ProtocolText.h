#pragma once

// Text as the protocol carries it: names, messages and file names travel as UTF-8.

#include "Utils/KelString.h"

#include <string>

std::string ToUTF8(const Kel::String& text);
Kel::String FromUTF8(const std::string& utf8);
// The current user's full name in UTF-8; empty when the system has none.
std::string CurrentUserNameUTF8();
