#pragma once

// Texts that come from peers: what the server keeps of them and how they reach
// the log and the console.

#include <cstddef>
#include <string>

// The longest peer text the server keeps, in bytes.
constexpr size_t kMaxPeerTextBytes = 255;

// At most maxBytes bytes, cut so that no UTF-8 sequence is split.
std::string CutAtUtf8Boundary(const std::string& text, size_t maxBytes = kMaxPeerTextBytes);
// Control characters (below 0x20, and 0x7F) written as "\xNN"; with keepLineEnds
// a "\n" stays as it is.
std::string EscapeControlCharacters(const std::string& text, bool keepLineEnds = false);
