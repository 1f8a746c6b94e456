#pragma once

// Texts that come from peers: what the server keeps of them and how they reach
// the log and the console.

#include "Utils/EscapedText.h"

#include <cstddef>
#include <string>

// The longest peer text the server keeps, in bytes.
constexpr size_t kMaxPeerTextBytes = 255;

// At most maxBytes bytes, cut so that no UTF-8 sequence is split.
std::string CutAtUtf8Boundary(const std::string& text, size_t maxBytes = kMaxPeerTextBytes);
// A peer's text as the server keeps and passes it on: valid UTF-8, each bad
// sequence replaced by U+FFFD, then cut to kMaxPeerTextBytes.
std::string KeptPeerText(const std::string& text);
