// A registry-style key: a slash-separated path inside a preference domain.
#pragma once

#include "Utils/KelString.h"

class RegistryKey
{
public:
    RegistryKey() : root(0), userScope(0), flags(0) {}
    RegistryKey(int root, int userScope, const Kel::String& domain, const Kel::String& path, int flags) :
        root(root),
        userScope(userScope),
        domain(domain),
        path(path),
        flags(flags)
    {
    }

    // The path with "/" appended unless it ends with one, then the name.
    static RegistryKey MakeSubKey(const RegistryKey& key, const Kel::String& name);
    // The path without its last "/"-separated part; flags 0.
    static RegistryKey MakeParentKey(const RegistryKey& key);

    int root;      // 0 for every key of this system
    int userScope; // reads: this user on any host when set, else any user on this host
    Kel::String domain;
    Kel::String path; // "\" counts as "/"; empty parts are ignored
    int flags;
};

enum class RegistryValueType
{
    STRING = 0,
    INT = 1,
    BOOL = 2,
    NONE = 3
};

class RegistryValue
{
public:
    RegistryValue();                                 // None
    explicit RegistryValue(const Kel::String& text); // String
    explicit RegistryValue(int value);               // Int
    explicit RegistryValue(bool value);              // Bool

    Kel::String text;
    int intValue;
    bool boolValue;
    RegistryValueType type;
};
