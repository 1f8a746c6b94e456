#pragma once

#include <string>

namespace Platform {

// The variable's value, or an empty string when it is not set.
std::string GetEnvironmentVariable(const char* name);

// The path without the slashes at its end; "/" stays "/".
std::string WithoutTrailingSlashes(std::string path);

// A folder to put per-user settings and logs under: $HOME when set and not
// empty, else the account's home folder, else /tmp so that there is always one.
std::string GetUserBaseFolder();

} // namespace Platform
