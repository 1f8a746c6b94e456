// Text conversions at the boundary between disk objects and the system's byte paths.
#pragma once

#include "Utils/AnsiString.h"
#include "Utils/KelString.h"

#include <string>

namespace DiskText {

std::string ToUTF8(const Kel::String& text);
Kel::String FromUTF8(const std::string& bytes);
// Code page 0 (Windows-1252), "?" for characters it cannot hold.
AnsiString ToWindows1252(const Kel::String& text);
// Equal when compared case-folded.
bool EqualsIgnoringCase(const Kel::String& left, const Kel::String& right);

} // namespace DiskText
