#pragma once

#include <string>

namespace Platform {

// True when the processor and kernel run 64-bit code.
bool Is64BitCapable();

// The kernel's release text (uname), empty when it cannot be read.
std::string GetKernelRelease();

// The desktop system's version as a binary-coded-decimal value (0x1068 for 10.6.8).
// Linux has no such version, so this is always 0 ("no version known").
int GetDesktopSystemVersionValue();

} // namespace Platform
