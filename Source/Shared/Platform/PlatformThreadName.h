#pragma once

#include <cstddef>

// Linux keeps at most this many characters of a thread's name.
constexpr size_t kPlatformThreadNameMax = 15;

// Names the calling thread (shown by debuggers and process viewers). Longer names
// are cut to kPlatformThreadNameMax bytes; false when the system refused the name.
bool PlatformSetCurrentThreadName(const char* name);
