// The per-application list of preferred user-interface languages (first preferred),
// kept as one value in the application's own preference domain (user scope); without
// it the user's locale stands in.
#pragma once

#include <string>
#include <vector>

namespace Platform {

// The preference key of the list; the codes are stored joined by ':'.
extern const char kPreferredLanguagesKey[];

// The stored list of the domain (empty domain: the running application's own); when
// nothing is stored, the languages of the locale (LANGUAGE, then LC_ALL, LC_MESSAGES,
// LANG), leaving out the "C" and "POSIX" locales. May be empty.
std::vector<std::string> GetPreferredLanguages(const std::string& domain);
// Stores the list (an empty list removes the value) and writes it out.
bool SetPreferredLanguages(const std::string& domain, const std::vector<std::string>& languages);

} // namespace Platform
