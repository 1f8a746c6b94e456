// The registry accessor over this system's preference store (one per process).
// Reads use the key's scope; writes always go to the machine scope (any user, this
// host) and replace the whole top-level value of the path's first part.
#pragma once

#include "Platform/PrefValue.h"
#include "Utils/RegistryAccessor.h"

#include <map>
#include <string>
#include <vector>

class MacRegistryAccessor : public RegistryAccessor
{
public:
    static MacRegistryAccessor& GetInstance();

    bool KeyExists(const RegistryKey& key) override;
    // Sub-keys in the store's order (code-point order of the names).
    Kel::StringList GetSubKeyNames(const RegistryKey& key) override;
    // Value names in CompareText order.
    Kel::StringList GetValueNames(const RegistryKey& key) override;
    RegistryValueType GetValueType(const RegistryKey& key, const Kel::String& name, bool& found) override;
    Kel::String GetString(const RegistryKey& key, const Kel::String& name, bool& found) override;
    int GetInt(const RegistryKey& key, const Kel::String& name, bool& found) override;
    bool GetBool(const RegistryKey& key, const Kel::String& name, bool& found) override;
    // Stores the key's chain of empty dictionaries; returns false in every case.
    bool CreateKey(const RegistryKey& key) override;
    // False when the store could not be written.
    bool SetString(const RegistryKey& key, const Kel::String& name, const Kel::String& text) override;
    // Not offered by the store: does nothing, returns false.
    bool DeleteKey(const RegistryKey& key) override;

    using ValueMap = std::map<std::string, RegistryValue>; // by UTF-8 name
    // Lists the key: its values and (when asked) its sub-key names. False when the
    // path leads nowhere.
    bool ReadKey(const RegistryKey& key, ValueMap& values, std::vector<std::string>* subKeys);
    static bool ClassifyValue(const std::string& name, const Platform::PrefValue& value, ValueMap& values,
                              std::vector<std::string>* subKeys);

private:
    MacRegistryAccessor() = default;
    bool Write(const RegistryKey& key, const Kel::String* name, const Kel::String* text);
};
