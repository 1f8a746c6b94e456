// Opens the stored settings of another program of the system by a selector:
// 0..2 the notation program's versions 5..7, 3 and 4 the server's versions 6 and 7.
#pragma once

#include "Utils/Preferences.h"

#include <memory>

class PreferencesProvider
{
public:
    PreferencesProvider() {}

    // A new store (loaded) for the selector's program under the key "Preferences";
    // empty for any other selector.
    std::shared_ptr<Preferences> GetPreferences(int selector, bool userScope) const;
    std::shared_ptr<Preferences> GetUserPreferences(int selector) const { return GetPreferences(selector, true); }
    std::shared_ptr<Preferences> GetMachinePreferences(int selector) const { return GetPreferences(selector, false); }

    // The product name and application id of a selector; false for an unknown one.
    static bool GetSelectorRow(int selector, Kel::String& product, Kel::String& applicationId);
};
