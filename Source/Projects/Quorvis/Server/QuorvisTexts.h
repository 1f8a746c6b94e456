#pragma once

// The small program-level texts and names of the server program, shared by its
// parts and its tests.

#include "Utils/KelString.h"

#include <cstdint>
#include <string>

namespace QuorvisNames {
// The application description of the server program; its bundle identifier is
// also the preference domain of the server's settings.
extern const wchar_t kCompany[];
extern const wchar_t kPreferencesKey[];
// "Marovant 7 Quorvis".
Kel::String ProductName();
// "<maker prefix>.MarovantQuorvis7".
Kel::String BundleIdentifier();
} // namespace QuorvisNames

// "Marovant Quorvis 7.1.0 build 54": the first line of the log.
std::string GetLogHeader();
// "7.1.0 build 54 For use with Marovant 7 only\n".
std::string GetVersionText();
// "host" or "host:port"; a port is taken only when at least two characters follow
// the colon.
void SplitHostAndPort(const std::string& text, uint16_t defaultPort, std::string& host, uint16_t& port);
