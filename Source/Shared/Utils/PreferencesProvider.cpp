/*
 * Maps a small selector number to a product name and application id, then opens that program's
 * preferences. GetSelectorRow does the mapping without touching the store; GetPreferences passes
 * the row to a new Preferences object, which loads itself. The provider keeps no state, so two
 * calls with the same selector give separate trees, and edits to one are not seen in the other.
 */
#include "Utils/PreferencesProvider.h"

#include "Utils/StringReplace.h"

namespace {
const wchar_t kCompany[] = L"Marovant Software";
const wchar_t kKey[] = L"Preferences";
const wchar_t kPlaceholder[] = L"%1";
const wchar_t kProductFormat[] = L"Marovant %1";
const wchar_t kNotationIdFormat[] = L".marovant%1";
const wchar_t* const kNotationVersions[] = {L"5", L"6", L"7"};
// Must equal the number of entries in kNotationVersions, since it bounds the index into that
// array.
const int kNotationSelectorCount = 3;
const int kLegacyServerSelector = 3;
const int kServerSelector = 4;
} // namespace

bool PreferencesProvider::GetSelectorRow(int selector, Kel::String& product, Kel::String& applicationId)
{
    if (selector >= 0 && selector < kNotationSelectorCount)
    {
        const Kel::String version(kNotationVersions[selector]);
        product = StringUtils::ReplaceAll(Kel::String(kProductFormat), Kel::String(kPlaceholder), version);
        // The id format starts with the dot that the prefix lacks. Selector 1, for example, picks
        // version "6", which replaces %1 here and in the product name.
        applicationId = StringUtils::ReplaceAll(Kel::String(PreferenceDomains::MAKER_PREFIX) + kNotationIdFormat,
                                                Kel::String(kPlaceholder), version);
        return true;
    }
    if (selector == kLegacyServerSelector)
    {
        product = Kel::String(L"Marovant 6 Quorvis");
        applicationId = Kel::String(PreferenceDomains::LEGACY_PREFIX) + L".Quorvis6";
        return true;
    }
    if (selector == kServerSelector)
    {
        product = Kel::String(L"Marovant 7 Quorvis");
        applicationId = Kel::String(PreferenceDomains::MAKER_PREFIX) + L".Quorvis7";
        return true;
    }
    // Both output strings are left as they were.
    return false;
}

std::shared_ptr<Preferences> PreferencesProvider::GetPreferences(int selector, bool userScope) const
{
    Kel::String product;
    Kel::String applicationId;
    if (!GetSelectorRow(selector, product, applicationId))
        return std::shared_ptr<Preferences>();
    return std::make_shared<Preferences>(Kel::String(kCompany), product, Kel::String(kKey), userScope, applicationId);
}
