// Registry-style access to settings: keys named by slash-separated paths inside an
// application domain, holding named values (text, integer, flag) and sub-keys. The
// first part of a path is a top-level key of the domain's store, each further part a
// key of the dictionary stored there.
#pragma once

#include "Utils/KelString.h"
#include "Utils/KelStringList.h"
#include "Utils/RegistryKey.h"

class RegistryAccessor
{
public:
    virtual ~RegistryAccessor() {}
    virtual bool KeyExists(const RegistryKey& key) = 0;
    virtual Kel::StringList GetSubKeyNames(const RegistryKey& key) = 0;
    virtual Kel::StringList GetValueNames(const RegistryKey& key) = 0;
    virtual RegistryValueType GetValueType(const RegistryKey& key, const Kel::String& name, bool& found) = 0;
    virtual Kel::String GetString(const RegistryKey& key, const Kel::String& name, bool& found) = 0;
    virtual int GetInt(const RegistryKey& key, const Kel::String& name, bool& found) = 0;
    virtual bool GetBool(const RegistryKey& key, const Kel::String& name, bool& found) = 0;
    virtual bool CreateKey(const RegistryKey& key) = 0;
    virtual bool SetString(const RegistryKey& key, const Kel::String& name, const Kel::String& text) = 0;
    virtual bool DeleteKey(const RegistryKey& key) = 0;
};
