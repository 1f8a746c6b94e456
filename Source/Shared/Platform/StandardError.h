// The one writer of standard error. Everything goes out as narrow (UTF-8) bytes:
// mixing wide and narrow writes on one C stream loses output, so nothing may use
// the wide functions on stderr.
#pragma once

#include <cstddef>
#include <string>

namespace Platform {

// Writes the bytes whole (retrying short writes), serialised between threads.
void WriteStandardError(const char* bytes, size_t count);
void WriteStandardError(const std::string& text);

} // namespace Platform
