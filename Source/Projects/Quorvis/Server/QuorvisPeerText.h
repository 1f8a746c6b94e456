#pragma once

// Texts that come from peers: what the server keeps of them and how they reach
// the log and the console.

#include <cstddef>
#include <string>

// The longest peer text the server keeps, in bytes.
constexpr size_t kMaxPeerTextBytes = 255;

// At most maxBytes bytes, cut so that no UTF-8 sequence is split.
std::string CutAtUtf8Boundary(const std::string& text, size_t maxBytes = kMaxPeerTextBytes);
// A peer's text as the server keeps and passes it on: valid UTF-8, each bad
// sequence replaced by U+FFFD, then cut to kMaxPeerTextBytes.
std::string KeptPeerText(const std::string& text);
// What could disguise or forge a line of the log or the console, written out:
// control characters (below 0x20, and 0x7F) and each byte of a bad UTF-8 sequence
// as "\xNN"; C1 controls (U+0080-U+009F) and the bidirectional controls
// (U+202A-U+202E, U+2066-U+2069) as "\uNNNN". With keepLineEnds a "\n" stays.
std::string EscapeControlCharacters(const std::string& text, bool keepLineEnds = false);
