/*
 * Builds related keys from a path and fills in the forms of a registry value. The two key
 * functions are pure: they return a new key in the same domain and scope and leave their argument
 * alone. Each RegistryValue constructor derives text, integer and flag from its one input, while
 * type records which kind was given.
 */
#include "Utils/RegistryKey.h"

#include "Utils/StringSplit.h"

#include <cwchar>
#include <cwctype>
#include <vector>

RegistryKey RegistryKey::MakeSubKey(const RegistryKey& key, const Kel::String& name)
{
    Kel::String path = key.path;
    // The emptiness test guards the index. Path "a" and name "b" give "a/b"; an empty path gives
    // "/b".
    if (path.IsEmpty() || path[path.GetLength() - 1] != L'/')
        path += L'/';
    return RegistryKey(0, key.userScope, key.domain, path + name, key.flags);
}

RegistryKey RegistryKey::MakeParentKey(const RegistryKey& key)
{
    std::vector<Kel::String> parts;
    StringUtils::Split(key.path, Kel::String(L"/"), parts, false);
    // With no parts there is nothing to remove, and the key comes back whole, its root and flags
    // included.
    if (parts.empty())
        return key;
    Kel::String path;
    // Joins all parts but the last: "a/b/c" gives "a/b", and "a" gives an empty path.
    for (size_t i = 0; i + 1 < parts.size(); ++i)
    {
        if (i > 0)
            path += L'/';
        path += parts[i];
    }
    return RegistryKey(0, key.userScope, key.domain, path, 0);
}

RegistryValue::RegistryValue() : intValue(0), boolValue(false), type(RegistryValueType::NONE)
{
}

RegistryValue::RegistryValue(const Kel::String& text) :
    text(text),
    intValue(0),
    boolValue(false),
    type(RegistryValueType::STRING)
{
    // Reads leading decimal digits: "12abc" gives 12 and "abc" gives 0. Where long has 64 bits,
    // the casts keep the low 32, so "4294967297" gives 1.
    intValue = static_cast<int>(static_cast<unsigned long>(std::wcstol(text.c_str(), nullptr, 10)));
    // Lower-cased equals "true": only ASCII letters fold to these four.
    const wchar_t* t = text.c_str();
    // The length test comes first and guards the four indexes. The text "1" gives intValue 1 but
    // boolValue false.
    boolValue = text.GetLength() == 4 && std::towlower(static_cast<wint_t>(t[0])) == L't' &&
                std::towlower(static_cast<wint_t>(t[1])) == L'r' && std::towlower(static_cast<wint_t>(t[2])) == L'u' &&
                std::towlower(static_cast<wint_t>(t[3])) == L'e';
}

RegistryValue::RegistryValue(int value) : intValue(value), boolValue(value != 0), type(RegistryValueType::INT)
{
    // The longest value, "-2147483648", needs 12 characters with its NUL.
    wchar_t buffer[16];
    std::swprintf(buffer, sizeof buffer / sizeof buffer[0], L"%d", value);
    text = Kel::String(buffer);
}

// A bare wide literal would select this constructor, because pointer to bool is a standard
// conversion; wrap text in Kel::String.
RegistryValue::RegistryValue(bool value) :
    text(value ? L"true" : L"false"),
    intValue(value ? 1 : 0),
    boolValue(value),
    type(RegistryValueType::BOOL)
{
}
