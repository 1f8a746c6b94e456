// Dates in the user's locale (the locale named by LC_ALL, LC_TIME or LANG), in the
// locale's short and long date styles, and its month names. Texts are UTF-8.
#pragma once

#include <string>

namespace Platform {

// The date (full year, month 1..12, day 1..31) in the locale's short or long date style.
std::string FormatLocaleDate(int year, int month, int day, bool longStyle);
// The locale's full ("January") or abbreviated month name; empty outside 1..12.
std::string LocaleMonthName(int month, bool full);

} // namespace Platform
