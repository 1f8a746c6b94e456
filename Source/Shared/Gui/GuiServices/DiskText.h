// Text conversions at the boundary between disk objects and the system's byte paths.
// Paths must come back byte for byte, characters above U+FFFF included, so these
// convert whole code points (the foundation's UTF-8 decoder skips four-byte sequences).
#pragma once

#include "Utils/KelString.h"

#include <string>

namespace DiskText {

std::string ToUTF8(const Kel::String& text);
Kel::String FromUTF8(const std::string& bytes);

} // namespace DiskText
