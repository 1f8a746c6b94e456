#pragma once

// Desktop services on Linux: opening an item with its default application, the user's
// full name and the measurement system.

#include <cstdint>
#include <string>

namespace Platform {

// Starts "xdg-open <path>" through posix_spawnp (no shell; the path is one argument)
// and reaps it in the background. False when the program could not be started.
bool OpenWithDefaultApplication(const std::string& path);

// The full name of the current user from the password database (the GECOS field up to
// its first comma); false when there is none.
bool GetUserFullName(std::string& name);

// The locale's measurement system is metric.
bool UsesMetricUnits();

// A time (seconds since 1970) as the locale's date and time text, in local time.
std::string FormatDateTime(int64_t seconds);

} // namespace Platform
