#pragma once

// Unicode normalisation of UTF-8 text (QtCore).

#include <string>

namespace Platform {

// Normalisation form C (composed).
std::string ComposeUTF8(const std::string& text);
// Normalisation form D (decomposed).
std::string DecomposeUTF8(const std::string& text);

} // namespace Platform
