/*
 * Presents the platform's preference store as a tree of registry keys. A key's domain selects the
 * preference domain, the first part of its path names a top-level preference, and further parts
 * step into nested dictionaries. Dictionaries count as subkeys, everything else as named values.
 * ReadKey does all the reading: the getters and the enumerations read a whole key afresh and pick
 * from the result. Write builds a chain of dictionaries, stores it through the service and
 * synchronises.
 */
#include "Utils/MacRegistryAccessor.h"

#include "Platform/PreferenceService.h"
#include "Utils/PreferenceText.h"
#include "Utils/StringConversions.h"
#include "Utils/StringSplit.h"

#include <algorithm>

namespace {

// An empty domain stands for the running application's own.
std::string DomainOf(const RegistryKey& key)
{
    if (key.domain.IsEmpty())
        return Platform::PreferenceService::GetInstance().GetCurrentApplicationDomain();
    return PreferenceText::ToUtf8(key.domain);
}

// The path's parts: "\" counts as "/", empty parts dropped.
std::vector<std::string> PathParts(const Kel::String& path)
{
    // For example, "A\B//C" gives A, B and C, and a path made only of separators gives no parts.
    std::vector<Kel::String> parts;
    StringUtils::Split(path.ReplaceChar(L'\\', L'/'), Kel::String(L"/"), parts, true);
    std::vector<std::string> result;
    for (const Kel::String& part : parts)
        result.push_back(PreferenceText::ToUtf8(part));
    return result;
}

// The key's value of that name; the empty (None) value when not found.
RegistryValue FindValue(MacRegistryAccessor& accessor, const RegistryKey& key, const Kel::String& name, bool& found)
{
    MacRegistryAccessor::ValueMap values;
    // Cleared before the read, so that an unreadable key and an absent name both leave it false.
    found = false;
    if (accessor.ReadKey(key, values, nullptr))
    {
        auto it = values.find(PreferenceText::ToUtf8(name));
        if (it != values.end())
        {
            found = true;
            return it->second;
        }
    }
    return RegistryValue();
}

} // namespace

MacRegistryAccessor& MacRegistryAccessor::GetInstance()
{
    // Never deleted, so code that runs during static destruction can still use it. C++ initialises
    // a local static once even when several threads arrive together.
    static MacRegistryAccessor* instance = new MacRegistryAccessor(); // kept to the process's end
    return *instance;
}

bool MacRegistryAccessor::ClassifyValue(const std::string& name, const Platform::PrefValue& value, ValueMap& values,
                                        std::vector<std::string>* subKeys)
{
    using Type = Platform::PrefValue::Type;
    // Values the registry cannot express, such as integers beyond 32 bits and other types, are
    // stored as empty ones: the name is still listed and nothing is truncated.
    switch (value.GetType())
    {
        case Type::STRING: values[name] = RegistryValue(PreferenceText::FromUtf8(value.GetString())); break;
        case Type::INTEGER:
            values[name] = value.FitsInt32() ? RegistryValue(static_cast<int>(value.GetInteger())) : RegistryValue();
            break;
        case Type::BOOL: values[name] = RegistryValue(value.GetBool()); break;
        case Type::DICTIONARY:
            // A null subKeys means that the caller wants values only; dictionaries are then passed
            // over.
            if (subKeys)
                subKeys->push_back(name);
            return true;
        default: values[name] = RegistryValue(); break;
    }
    return true;
}

// Adds to values and subKeys without clearing them, so callers pass fresh containers. False means
// that the key was not found or is not a dictionary.
bool MacRegistryAccessor::ReadKey(const RegistryKey& key, ValueMap& values, std::vector<std::string>* subKeys)
{
    Platform::PreferenceService& service = Platform::PreferenceService::GetInstance();
    const std::string domain = DomainOf(key);
    const Platform::PrefScope scope = key.userScope ? Platform::PrefScope::USER : Platform::PrefScope::MACHINE;

    if (!key.path.IsEmpty())
    {
        std::vector<std::string> parts = PathParts(key.path);
        if (parts.empty())
            return false;
        Platform::PrefValue value;
        if (!service.CopyValue(parts[0], domain, scope, value))
            return false;
        // Walks down from the top-level preference. For A/B/C the service delivers A, and the loop
        // then finds B in A and C in B; a missing part or a plain value on the way ends the
        // search.
        const Platform::PrefValue* current = &value;
        for (size_t i = 1; i < parts.size(); ++i)
        {
            if (!current->IsDictionary())
                return false;
            current = current->Find(parts[i]);
            if (!current)
                return false;
        }
        // The last part must be a dictionary too: a plain value is an entry of its parent and not
        // a key.
        if (!current->IsDictionary())
            return false;
        for (const auto& entry : current->GetEntries())
            ClassifyValue(entry.first, entry.second, values, subKeys);
        return true;
    }

    // With no path the domain itself is the key, and its top-level preferences are the entries.
    std::vector<std::string> names;
    if (!service.CopyKeyList(domain, scope, names))
        return false;
    for (const std::string& name : names)
    {
        Platform::PrefValue value;
        // A name whose value cannot be copied is skipped, and the key still counts as read.
        if (service.CopyValue(name, domain, scope, value))
            ClassifyValue(name, value, values, subKeys);
    }
    return true;
}

// An empty dictionary counts as an existing key, since only ReadKey's success matters.
bool MacRegistryAccessor::KeyExists(const RegistryKey& key)
{
    ValueMap values;
    return ReadKey(key, values, nullptr);
}

Kel::StringList MacRegistryAccessor::GetSubKeyNames(const RegistryKey& key)
{
    ValueMap values;
    std::vector<std::string> subKeys;
    Kel::StringList names;
    if (ReadKey(key, values, &subKeys))
        for (const std::string& name : subKeys)
            names.Append(PreferenceText::FromUtf8(name));
    return names;
}

Kel::StringList MacRegistryAccessor::GetValueNames(const RegistryKey& key)
{
    ValueMap values;
    Kel::StringList names;
    if (!ReadKey(key, values, nullptr))
        return names;
    std::vector<Kel::String> sorted;
    for (const auto& entry : values)
        sorted.push_back(PreferenceText::FromUtf8(entry.first));
    // Orders the names by CompareText in place of the map's order; names that compare equal keep
    // the order they had in the map.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const Kel::String& a, const Kel::String& b) { return CompareText(a.c_str(), b.c_str()) < 0; });
    for (const Kel::String& name : sorted)
        names.Append(name);
    return names;
}

RegistryValueType MacRegistryAccessor::GetValueType(const RegistryKey& key, const Kel::String& name, bool& found)
{
    return FindValue(*this, key, name, found).type;
}

// No conversion takes place: this is the text field of whatever was stored, so ask GetValueType
// when the type matters. The found flag tells a missing value from an empty one; the same holds
// for the two getters below.
Kel::String MacRegistryAccessor::GetString(const RegistryKey& key, const Kel::String& name, bool& found)
{
    return FindValue(*this, key, name, found).text;
}

int MacRegistryAccessor::GetInt(const RegistryKey& key, const Kel::String& name, bool& found)
{
    return FindValue(*this, key, name, found).intValue;
}

bool MacRegistryAccessor::GetBool(const RegistryKey& key, const Kel::String& name, bool& found)
{
    return FindValue(*this, key, name, found).boolValue;
}

// A null name writes only the key. When name is given, text must be non-null, as it is
// dereferenced untested.
bool MacRegistryAccessor::Write(const RegistryKey& key, const Kel::String* name, const Kel::String* text)
{
    Platform::PreferenceService& service = Platform::PreferenceService::GetInstance();
    const std::string domain = DomainOf(key);
    const Platform::PrefScope scope = Platform::PrefScope::MACHINE; // writes ignore the key's scope
    std::vector<std::string> parts = PathParts(key.path);
    if (parts.empty())
    {
        // Without a path the key is the domain itself, which needs no creating; a named value
        // becomes a top-level preference.
        if (!name)
            return true; // nothing to store
        if (!service.SetValue(PreferenceText::ToUtf8(*name),
                              Platform::PrefValue::MakeString(PreferenceText::ToUtf8(*text)), domain, scope))
            return false;
        return service.Synchronize(domain, scope);
    }
    // Build the chain from the innermost dictionary outwards.
    Platform::PrefValue chain = Platform::PrefValue::MakeDictionary();
    if (name)
        chain.AddValue(PreferenceText::ToUtf8(*name), Platform::PrefValue::MakeString(PreferenceText::ToUtf8(*text)));
    // The test runs before the decrement, so i goes from the last part down to 1, and parts[0] is
    // left to name the preference. For A/B/C and name n, the chain {n: text} is wrapped as C, then
    // as B, and is stored under A.
    for (size_t i = parts.size(); i-- > 1;)
    {
        Platform::PrefValue outer = Platform::PrefValue::MakeDictionary();
        outer.AddValue(parts[i], chain);
        chain = outer;
    }
    if (!service.SetValue(parts[0], chain, domain, scope))
        return false;
    // True needs both steps to succeed: the value is set and the domain is synchronised.
    return service.Synchronize(domain, scope);
}

bool MacRegistryAccessor::CreateKey(const RegistryKey& key)
{
    Write(key, nullptr, nullptr);
    return false;
}

bool MacRegistryAccessor::SetString(const RegistryKey& key, const Kel::String& name, const Kel::String& text)
{
    return Write(key, &name, &text);
}

bool MacRegistryAccessor::DeleteKey(const RegistryKey&)
{
    return false;
}
