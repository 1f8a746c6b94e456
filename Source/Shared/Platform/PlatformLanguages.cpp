/*
 * Finds the user's language list in the preference service or, failing that, in the locale's
 * environment variables, and stores a new list. The stored form is one string that
 * SetPreferredLanguages joins and SplitList takes apart, so a code must not contain the separator.
 * Nothing is cached here; each call asks the service again.
 */
#include "Platform/PlatformLanguages.h"

#include "Platform/PreferenceService.h"

#include <cstdlib>

namespace Platform {

// The header's extern declaration gives this constant external linkage; a namespace-level const
// would otherwise be local to this file.
const char kPreferredLanguagesKey[] = "PreferredLanguages";

namespace {

const char kListSeparator = ':';

std::string DomainOrCurrent(const std::string& domain)
{
    return domain.empty() ? PreferenceService::GetInstance().GetCurrentApplicationDomain() : domain;
}

std::vector<std::string> SplitList(const std::string& text)
{
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= text.size())
    {
        size_t end = text.find(kListSeparator, start);
        if (end == std::string::npos)
            end = text.size();
        // Empty pieces are dropped: "en::fr:" gives "en" and "fr".
        if (end > start)
            parts.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

// A locale name without its encoding and modifier ("fr_CA.UTF-8@euro" gives "fr_CA").
std::string LocaleLanguage(const std::string& locale)
{
    std::string name = locale.substr(0, locale.find_first_of(".@"));
    if (name == "C" || name == "POSIX")
        return std::string();
    return name;
}

std::vector<std::string> LocaleLanguages()
{
    const char* language = std::getenv("LANGUAGE");
    if (language && *language)
    {
        std::vector<std::string> result;
        for (const std::string& part : SplitList(language))
        {
            std::string name = LocaleLanguage(part);
            if (!name.empty())
                result.push_back(name);
        }
        // A LANGUAGE naming only "C" or "POSIX" counts as unset, and the locale variables decide.
        if (!result.empty())
            return result;
    }
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"})
    {
        const char* value = std::getenv(variable);
        if (value && *value)
        {
            // The first variable that is set and not empty decides, even when it yields no
            // language: LC_ALL=C with LANG=fr_CA gives an empty list, as LC_ALL overrides LANG.
            std::string name = LocaleLanguage(value);
            if (name.empty())
                return {};
            return {name};
        }
    }
    return {};
}

} // namespace

std::vector<std::string> GetPreferredLanguages(const std::string& domain)
{
    PreferenceService& service = PreferenceService::GetInstance();
    PrefValue value;
    // A stored value that is not a string is treated like a missing one.
    if (service.CopyValue(kPreferredLanguagesKey, DomainOrCurrent(domain), PrefScope::USER, value) && value.IsString())
        return SplitList(value.GetString());
    return LocaleLanguages();
}

bool SetPreferredLanguages(const std::string& domain, const std::vector<std::string>& languages)
{
    std::string joined;
    for (const std::string& language : languages)
    {
        if (!joined.empty())
            joined += kListSeparator;
        joined += language;
    }
    PreferenceService& service = PreferenceService::GetInstance();
    std::string target = DomainOrCurrent(domain);
    // The default-built value stands for removal, so that later reads fall back to the locale.
    PrefValue value = languages.empty() ? PrefValue() : PrefValue::MakeString(joined);
    if (!service.SetValue(kPreferredLanguagesKey, value, target, PrefScope::USER))
        return false;
    return service.Synchronize(target, PrefScope::USER);
}

} // namespace Platform
