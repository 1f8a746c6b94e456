// Texts from peers written so that they cannot pass for something else where they are
// shown: in the server's log and console, and in the control panel's tables.
#pragma once

#include "Utils/KelString.h"

#include <string>

// What could disguise or forge a line of the log or the console, written out:
// control characters (below 0x20, and 0x7F) and each byte of a bad UTF-8 sequence
// as "\xNN"; C1 controls (U+0080-U+009F) and the bidirectional controls
// (U+202A-U+202E, U+2066-U+2069) as "\uNNNN". With keepLineEnds a "\n" stays.
std::string EscapeControlCharacters(const std::string& text, bool keepLineEnds = false);
// The same for a decoded text, as its UTF-8 form would be written (no line end
// kept); the text itself, shared, when it holds nothing to write out.
Kel::String EscapeControlCharacters(const Kel::String& text);
