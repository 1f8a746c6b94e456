// Resource identifiers, the installable providers that turn them into texts and bytes,
// and the "%app" substitution of the application's name.
#pragma once

#include "Utils/AnsiString.h"
#include "Utils/KelString.h"

#include <cstdint>

class ByteBuffer;

// The resource file a resource belongs to; 0 is the current one.
typedef int64_t ResFileRef;
// A resource type: four characters, the first in the most significant byte.
typedef uint32_t ResType;
constexpr ResType MakeResType(const char (&code)[5])
{
    return (uint32_t(uint8_t(code[0])) << 24) | (uint32_t(uint8_t(code[1])) << 16) | (uint32_t(uint8_t(code[2])) << 8) |
           uint32_t(uint8_t(code[3]));
}

class ResId
{
public:
    ResId();
    ResId(int id);
    ResId(ResFileRef file, int id);
    ResId(const Kel::String& name);
    ResId(ResFileRef file, const Kel::String& name);

    Kel::String GetName() const { return m_Name; }
    int GetId() const { return m_Id; }
    ResFileRef GetResourceFile() const { return m_ResourceFile; }
    void SetId(int id) { m_Id = id; }
    void SetResourceFile(ResFileRef file) { m_ResourceFile = file; }

    // By id, then by name.
    bool operator<(const ResId& other) const;

private:
    Kel::String m_Name;
    int32_t m_Id;
    ResFileRef m_ResourceFile;
};

class ResIdStringProvider
{
public:
    virtual ~ResIdStringProvider() {}
    virtual Kel::String GetString(const ResId& id) = 0;
};

class ResIdDataProvider
{
public:
    virtual ~ResIdDataProvider() {}
    // Sets data and length; the bytes may go to buffer instead, data staying null.
    virtual bool GetData(const ResId& id, ResType type, const void*& data, int& length, ByteBuffer& buffer) = 0;
};

// Installed providers are not owned; null uninstalls.
void SetResIdStringProvider(ResIdStringProvider* provider);
ResIdStringProvider* GetResIdStringProvider();
void SetResIdDataProvider(ResIdDataProvider* provider);
ResIdDataProvider* GetResIdDataProvider();

// The installed provider's text; empty without a provider.
Kel::String LoadResIdString(const ResId& id);
// That text as a new[] NUL-terminated array the caller owns.
wchar_t* NewResIdWideText(const ResId& id);
// Both outputs are zeroed first; false without a data provider.
bool LoadResIdData(const ResId& id, ResType type, const void*& data, int& length, ByteBuffer& buffer);
// The bytes of the resource read as text in the system encoding; empty when missing.
Kel::String LoadResIdText(const ResId& id, ResType type);

// Replaces every "%<n>" (n in decimal) by the argument.
Kel::String SubstituteArgument(const Kel::String& text, int n, const Kel::String& argument);

// The application name that replaces "%app".
void SetApplicationName(const Kel::String& name);
Kel::String GetApplicationName();
Kel::String ReplaceAppName(const Kel::String& text);
// Uses the name as it was at the first call of this narrow form.
AnsiString ReplaceAppName(const AnsiString& text);

// Texts of the application's localized string tables, keyed by the decimal id.
void SetUseBundleIdentifier(bool use);
void SetBundleIdentifier(const Kel::String& identifier);
Kel::String LoadBundleString(const ResId& id);

// Resource-file switching around resource reads.
void SetCurrentResourceFile(ResFileRef file);
ResFileRef GetCurrentResourceFile();
void SetResourceFileSwitching(bool on);
void SwitchToResourceFile(const ResId& id);
void RestoreResourceFile();
